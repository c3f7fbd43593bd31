// The page view's tiles: which ones the view needs, in what order the worker draws them, and the
// frame painted from them with the tools' layers on top.

#include "app/viewer/widok_stron_ekran.h"

#include <QPainter>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {
const QColor kTlo(0x8A, 0x8A, 0x8A);

struct Zakres {
    int x0, x1, y0, y1;  // tile indices, inclusive
};

// Tiles of a page image of size `calosc` that meet `obszar` (page pixels).
Zakres zakresKafli(QSize calosc, const QRectF& obszar)
{
    const int nx = (calosc.width() + kRozmiarKafla - 1) / kRozmiarKafla;
    const int ny = (calosc.height() + kRozmiarKafla - 1) / kRozmiarKafla;
    auto przytnij = [](double v, int n) { return std::clamp(static_cast<int>(std::floor(v / kRozmiarKafla)), 0, n - 1); };
    return {przytnij(obszar.left(), nx), przytnij(obszar.right() - 0.001, nx), przytnij(obszar.top(), ny),
            przytnij(obszar.bottom() - 0.001, ny)};
}

} // namespace

bool WidokStron::wszystkoNarysowane() const
{
    if (!gotowy_)
        return false;
    const QRectF w = widocznyUklad();
    const double s = uklad_.skala();
    const int poz = RendererKafli::poziom(s);
    for (int i : uklad_.widoczne(w)) {
        const QRectF r = uklad_.prostokat(i);
        const QSize calosc = RendererKafli::rozmiarPikseli(uklad_.rozmiarPt(i), s);
        const Zakres z = zakresKafli(calosc, w.intersected(r).translated(-r.topLeft()));
        for (int ky = z.y0; ky <= z.y1; ++ky)
            for (int kx = z.x0; kx <= z.x1; ++kx)
                if (!pamiec_.maKafel({i, poz, kx, ky}))
                    return false;
    }
    return true;
}

void WidokStron::zamowKafle()
{
    if (!gotowy_)
        return;
    const QRectF w = widocznyUklad();
    const QPointF srodek = w.center();
    const double s = uklad_.skala();
    const int poz = RendererKafli::poziom(s);
    QVector<ZadanieKafla> kafle;
    QVector<int> podglady;
    QVector<int> strony = uklad_.widoczne(w);
    // The page in the middle first, then the others.
    std::sort(strony.begin(), strony.end(), [&](int a, int b) {
        return std::abs(uklad_.prostokat(a).center().y() - srodek.y()) <
               std::abs(uklad_.prostokat(b).center().y() - srodek.y());
    });
    for (int i : strony) {
        const QRectF r = uklad_.prostokat(i);
        const QSize calosc = RendererKafli::rozmiarPikseli(uklad_.rozmiarPt(i), s);
        const bool caly = qint64(calosc.width()) * calosc.height() <= RendererKafli::kMaksPikseliPartii;
        if (!caly && !pamiec_.podglad(i))
            podglady.push_back(i);
        // A small page comes whole in one pass; a large one by the visible tiles and one ring more.
        QRectF obszar = caly ? QRectF(QPointF(0, 0), calosc)
                             : w.intersected(r).translated(-r.topLeft()).adjusted(-kRozmiarKafla, -kRozmiarKafla,
                                                                                   kRozmiarKafla, kRozmiarKafla);
        const Zakres z = zakresKafli(calosc, obszar.intersected(QRectF(QPointF(0, 0), calosc)));
        const QPointF srodekStrony = srodek - r.topLeft();
        QVector<ZadanieKafla> tej;
        for (int ky = z.y0; ky <= z.y1; ++ky)
            for (int kx = z.x0; kx <= z.x1; ++kx)
                if (!pamiec_.maKafel({i, poz, kx, ky}))
                    tej.push_back({i, s, kx, ky});
        std::sort(tej.begin(), tej.end(), [&](const ZadanieKafla& a, const ZadanieKafla& b) {
            auto d = [&](const ZadanieKafla& k) {
                return QLineF(RendererKafli::obszarKafla(calosc, k.kx, k.ky).center(), srodekStrony).length();
            };
            return d(a) < d(b);
        });
        kafle += tej;
    }
    renderer_.zamow(kafle, podglady);
    // The text lines of the pages in view, for the hit test of the selection.
    QVector<int> numery;
    for (int i : strony)
        numery.push_back(i + 1);
    zaznaczanie_.zamowMapy(numery);
}

void WidokStron::rysujStrone(QPainter& p, int i, const QRectF& rUkladu)
{
    const QPointF poczatek = widocznyUklad().topLeft();
    const QRectF r(QPointF(std::round(rUkladu.left() - poczatek.x()), std::round(rUkladu.top() - poczatek.y())),
                   rUkladu.size());
    // Drop shadow: only its strips right of and below the page show, so only they are blended.
    for (const auto& [dx, dy, alfa] : {std::tuple{3.0, 4.0, 40}, std::tuple{1.0, 2.0, 60}}) {
        const QColor cien(0, 0, 0, alfa);
        p.fillRect(QRectF(r.right(), r.top() + dy, dx, r.height() - dy), cien);
        p.fillRect(QRectF(r.left() + dx, r.bottom(), r.width(), dy), cien);
    }
    const QRectF widoczny = r.intersected(QRectF(QPointF(0, 0), viewport()->size()));
    const double s = uklad_.skala();
    struct Poziom {
        QSize calosc;
        double f;
        Zakres z;
        int poz;
    };
    auto poziom = [&](double skala) {
        const QSize calosc = RendererKafli::rozmiarPikseli(uklad_.rozmiarPt(i), skala);
        const double f = s / skala;
        return Poziom{calosc, f,
                      zakresKafli(calosc, QRectF((widoczny.topLeft() - r.topLeft()) / f, widoczny.size() / f)),
                      RendererKafli::poziom(skala)};
    };
    auto pelny = [&](const Poziom& l) {
        for (int ky = l.z.y0; ky <= l.z.y1; ++ky)
            for (int kx = l.z.x0; kx <= l.z.x1; ++kx)
                if (!pamiec_.maKafel({i, l.poz, kx, ky}))
                    return false;
        return true;
    };
    auto rysujPoziom = [&](const Poziom& l) {
        for (int ky = l.z.y0; ky <= l.z.y1; ++ky)
            for (int kx = l.z.x0; kx <= l.z.x1; ++kx)
                if (const QImage* k = pamiec_.kafel({i, l.poz, kx, ky})) {
                    const QRect o = RendererKafli::obszarKafla(l.calosc, kx, ky);
                    if (l.f == 1.0)
                        p.drawImage(r.topLeft() + o.topLeft(), *k);
                    else
                        p.drawImage(QRectF(r.topLeft() + QPointF(o.topLeft()) * l.f, QSizeF(o.size()) * l.f), *k);
                }
    };
    // What lies under the sharp tiles is drawn only where they are missing: paper, the preview,
    // the tiles of the zoom the view comes from.
    const Poziom biezacy = poziom(s);
    if (!pelny(biezacy)) {
        const bool zmiana = poprzedniaSkala_ > 0 && std::abs(poprzedniaSkala_ - s) > 1e-9;
        const std::optional<Poziom> poprzedni = zmiana ? std::optional<Poziom>(poziom(poprzedniaSkala_)) : std::nullopt;
        if (poprzedni && pelny(*poprzedni)) {
            // Scaled tiles of another zoom may fall a pixel short of the page's edges.
            p.fillRect(QRectF(widoczny.right() - 2, widoczny.top(), 2, widoczny.height()), Qt::white);
            p.fillRect(QRectF(widoczny.left(), widoczny.bottom() - 2, widoczny.width(), 2), Qt::white);
        } else {
            p.fillRect(widoczny, Qt::white);
            if (const QImage* pg = pamiec_.podglad(i)) {
                const double k = pg->width() / std::max(1.0, r.width());
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                p.drawImage(widoczny, *pg, QRectF((widoczny.topLeft() - r.topLeft()) * k, widoczny.size() * k));
            }
        }
        if (poprzedni)
            rysujPoziom(*poprzedni);
    }
    rysujPoziom(biezacy);

    skale_.insert(i + 1, r.width() / std::max(1e-9, strony_[i].rozmiar().width()));
    const QVector<WarstwaStrony*> warstwy = narzedzia_.warstwy(i + 1);
    if (warstwy.isEmpty())
        return;
    const UkladStrony u = ukladStrony(i + 1);
    for (WarstwaStrony* w : warstwy) {
        p.save();
        p.translate(r.topLeft());
        p.setClipRect(QRectF(QPointF(0, 0), r.size()));
        w->rysuj(p, i + 1, u);
        p.restore();
    }
}

void WidokStron::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    if (!gotowy_) {
        p.fillRect(viewport()->rect(), kTlo);
        return;
    }
    // Grey only around the pages: every pixel of a page is painted by the page itself.
    const QVector<int> widoczne = uklad_.widoczne(widocznyUklad());
    const QPointF poczatek = widocznyUklad().topLeft();
    QRegion tlo(viewport()->rect());
    for (int i : widoczne) {
        const QRectF r = uklad_.prostokat(i);
        tlo -= QRect(QPoint(static_cast<int>(std::round(r.left() - poczatek.x())),
                            static_cast<int>(std::round(r.top() - poczatek.y()))),
                     RendererKafli::rozmiarPikseli(uklad_.rozmiarPt(i), uklad_.skala()));
    }
    for (const QRect& r : tlo)
        p.fillRect(r, kTlo);
    for (int i : widoczne)
        rysujStrone(p, i, uklad_.prostokat(i));
}
