#include "app/viewer/widok_stron_ekran.h"

#include "app/viewer/mysz_punkt.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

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

WidokStron::WidokStron(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->grabGesture(Qt::PinchGesture);
    setFocusPolicy(Qt::StrongFocus);
    zamowZaChwile_.setSingleShot(true);
    zamowZaChwile_.setInterval(60);
    connect(&zamowZaChwile_, &QTimer::timeout, this, &WidokStron::zamowKafle);
    dlugie_.setSingleShot(true);
    dlugie_.setInterval(kDlugieNacisniecieMs);
    connect(&dlugie_, &QTimer::timeout, this, [this] {
        if (!wcisniety_ || przesunieto_)
            return;
        dlugieWyslane_ = true;
        const QPoint gdzie = *wcisniety_;
        emit dlugieNacisniecie(zWidokuDoUkladu(gdzie));
        // A press the screen did not turn into anything else selects the word under it.
        zaznaczanieDlugie(gdzie);
    });
    connect(&renderer_, &RendererKafli::wczytany, this, &WidokStron::poWczytaniu);
    connect(&renderer_, &RendererKafli::kafelGotowy, this, [this](quint64 k, KafelId id, QImage img) {
        if (k != klucz_)
            return;
        pamiec_.wstawKafel(id, img);
        viewport()->update();
        emit narysowano();
    });
    connect(&renderer_, &RendererKafli::podgladGotowy, this, [this](quint64 k, int s, QImage img) {
        if (k != klucz_)
            return;
        pamiec_.wstawPodglad(s, img);
        viewport()->update();
        emit narysowano();
    });
    connect(&renderer_, &RendererKafli::tekstGotowy, this, &WidokStron::poTekscie);
    connect(&renderer_, &RendererKafli::mapaTekstuGotowa, this, [this](quint64 k, int s, QVector<QRectF> m) {
        if (k == klucz_)
            mapyTekstu_.insert(s, std::move(m));
    });
}

WidokStron::~WidokStron() = default;

void WidokStron::wczytaj(const QByteArray& bajty, quint64 klucz)
{
    klucz_ = klucz;
    gotowy_ = false;
    pamiec_.wyczysc();
    wyczyscTekst();
    renderer_.wczytaj(bajty, klucz);
}

void WidokStron::poWczytaniu(quint64 klucz, QVector<StronaPdf> strony, QString blad)
{
    if (klucz != klucz_)
        return;
    if (!blad.isEmpty()) {
        gotowy_ = false;
        strony_.clear();
        uklad_.ustaw({}, uklad_.skala());
        przeliczPaski();
        viewport()->update();
        emit bladWczytania(blad);
        return;
    }
    strony_ = std::move(strony);
    QVector<QSizeF> rozmiary;
    for (const StronaPdf& s : strony_)
        rozmiary.push_back(s.rozmiar());
    uklad_.ustaw(rozmiary, uklad_.skala());
    if (doSzerokosci_)
        uklad_.ustawSkale(uklad_.skalaDoSzerokosci(0, viewport()->width()));
    poprzedniaSkala_ = 0;
    przeliczPaski();
    gotowy_ = true;
    zamowKafle();
    viewport()->update();
    emit wczytano(static_cast<int>(strony_.size()));
}

void WidokStron::przeliczPaski()
{
    const QSizeF c = uklad_.rozmiarCalosci();
    const QSize v = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(c.width())) - v.width()));
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(c.height())) - v.height()));
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setPageStep(v.height());
    horizontalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setSingleStep(40);
}

QRectF WidokStron::widocznyUklad() const
{
    const QSizeF c = uklad_.rozmiarCalosci();
    const QSize v = viewport()->size();
    // A document narrower than the view sits in its middle.
    const double x = c.width() < v.width() ? -(v.width() - c.width()) / 2.0 : horizontalScrollBar()->value();
    return QRectF(x, verticalScrollBar()->value(), v.width(), v.height());
}

QPointF WidokStron::zWidokuDoUkladu(QPointF p) const
{
    return p + widocznyUklad().topLeft();
}

QPointF WidokStron::doUkladu(QPoint globalny) const
{
    return zWidokuDoUkladu(viewport()->mapFromGlobal(globalny));
}

QPointF WidokStron::pozycja() const
{
    return widocznyUklad().topLeft();
}

QVector<QRectF> WidokStron::prostokatyStron() const
{
    QVector<QRectF> w;
    for (int i = 0; i < uklad_.liczbaStron(); ++i)
        w.push_back(uklad_.prostokat(i));
    return w;
}

int WidokStron::biezacaStrona() const
{
    if (!gotowy_)
        return 0;
    return uklad_.najbardziejWidoczna(widocznyUklad()) + 1;
}

const StronaPdf* WidokStron::strona(int s) const
{
    return (s >= 1 && s <= strony_.size()) ? &strony_[s - 1] : nullptr;
}

UkladStrony WidokStron::ukladStrony(int s) const
{
    const StronaPdf* st = strona(s);
    if (!st)
        return {};
    const double szer = st->rozmiar().width();
    return st->uklad(szer > 0 ? uklad_.prostokat(s - 1).width() / szer : 1.0);
}

std::optional<TrafienieStrony> WidokStron::trafienie(QPoint punktWidoku) const
{
    if (!gotowy_)
        return std::nullopt;
    const QPointF l = zWidokuDoUkladu(punktWidoku);
    const auto i = uklad_.stronaW(l);
    if (!i)
        return std::nullopt;
    TrafienieStrony t;
    t.strona = *i + 1;
    t.punkt = ukladStrony(t.strona).doPdf(l - uklad_.prostokat(*i).topLeft());
    const bool zaznaczony = zaznaczenie_ && zaznaczenie_->strona == t.strona && zaznaczenie_->zawiera(t.punkt);
    t.naNiezaznaczonymTekscie = !zaznaczony && naTekscie(mapyTekstu_.value(t.strona), t.punkt);
    return t;
}

double WidokStron::zoomDoSzerokosci(int s) const
{
    return uklad_.skalaDoSzerokosci(std::max(0, s - 1), viewport()->width());
}

void WidokStron::ustawZoom(double zoom, QPointF kotwica)
{
    zoom = std::clamp(zoom, kZoomMin, kZoomMax);
    const double stara = uklad_.skala();
    if (std::abs(zoom - stara) < 1e-9)
        return;
    const QPointF l = zWidokuDoUkladu(kotwica);
    const auto i = uklad_.stronaW(l);
    QPointF punktPt;
    QPointF nowyL;
    if (i)
        punktPt = (l - uklad_.prostokat(*i).topLeft()) / stara;
    poprzedniaSkala_ = stara;
    uklad_.ustawSkale(zoom);
    nowyL = i ? uklad_.prostokat(*i).topLeft() + punktPt * zoom : l * (zoom / stara);
    przeliczPaski();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(nowyL.x() - kotwica.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(nowyL.y() - kotwica.y())));
    viewport()->update();
    zamowZaChwile_.start();
    emit widokZmieniony();
}

void WidokStron::przejdzDo(QPointF lewyGorny, double zoom)
{
    doSzerokosci_ = false;
    poprzedniaSkala_ = uklad_.skala();
    uklad_.ustawSkale(std::clamp(zoom, kZoomMin, kZoomMax));
    przeliczPaski();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(lewyGorny.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(lewyGorny.y())));
    viewport()->update();
    zamowKafle();
    emit widokZmieniony();
}

void WidokStron::przejdzDoStrony(int s)
{
    if (s < 1 || s > uklad_.liczbaStron())
        return;
    verticalScrollBar()->setValue(
        static_cast<int>(std::lround(uklad_.prostokat(s - 1).top() - UkladDokumentu::kMargines)));
    zamowKafle();
}

void WidokStron::ustawWarstwy(std::function<QVector<WarstwaStrony*>(int)> dostawca)
{
    warstwy_ = std::move(dostawca);
    viewport()->update();
}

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
    zamowMapyWidocznych(strony);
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
    rysujZaznaczenie(p, i + 1, r.topLeft());

    skale_.insert(i + 1, r.width() / std::max(1e-9, strony_[i].rozmiar().width()));
    if (!warstwy_)
        return;
    const UkladStrony u = ukladStrony(i + 1);
    for (WarstwaStrony* w : warstwy_(i + 1)) {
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

void WidokStron::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    if (gotowy_ && doSzerokosci_) {
        poprzedniaSkala_ = uklad_.skala();
        uklad_.ustawSkale(uklad_.skalaDoSzerokosci(0, viewport()->width()));
    }
    przeliczPaski();
    zamowZaChwile_.start();
}

void WidokStron::scrollContentsBy(int, int)
{
    viewport()->update();
    zamowKafle();
    emit widokZmieniony();
}

void WidokStron::wheelEvent(QWheelEvent* e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        doSzerokosci_ = false;
        const double kroki = e->angleDelta().y() / 120.0;
        ustawZoom(uklad_.skala() * std::pow(1.15, kroki), e->position());
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

const LinkPdf* WidokStron::linkW(QPointF l, int* stronaOut) const
{
    const auto i = uklad_.stronaW(l);
    if (!i)
        return nullptr;
    const QPointF pdf = ukladStrony(*i + 1).doPdf(l - uklad_.prostokat(*i).topLeft());
    for (const LinkPdf& link : strony_[*i].linki)
        if (link.obszar.contains(pdf)) {
            if (stronaOut)
                *stronaOut = *i + 1;
            return &link;
        }
    return nullptr;
}

void WidokStron::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        srodkowy_ = e->position();
        return;
    }
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    wcisniety_ = e->position().toPoint();
    ostatni_ = *wcisniety_;
    przesunieto_ = false;
    dlugieWyslane_ = false;
    dlugie_.start();
    zaznaczanieWcisniete(e->position());
}

void WidokStron::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (wcisniety_ && (e->buttons() & Qt::LeftButton)) {
        if ((pos - *wcisniety_).manhattanLength() > 4)
            przesunieto_ = true;
        if (przesunieto_) {
            dlugie_.stop();
            if (zaznaczaniePrzesuniete(e->position())) {
                ostatni_ = pos;
                return;
            }
            if (przesuwanie_) {
                const QPoint d = pos - ostatni_;
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
                verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
            }
        }
        ostatni_ = pos;
        return;
    }
    viewport()->setCursor(linkW(zWidokuDoUkladu(pos)) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void WidokStron::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        const auto start = srodkowy_;
        srodkowy_.reset();
        emit puszczenie();
        if (start && czySrodkowyKlik(*start, e->position()))
            emit punktZMyszy(zWidokuDoUkladu(e->position()));
        return;
    }
    if (e->button() != Qt::LeftButton || !wcisniety_) {
        QAbstractScrollArea::mouseReleaseEvent(e);
        return;
    }
    dlugie_.stop();
    const bool tap = !przesunieto_ && !dlugieWyslane_;
    wcisniety_.reset();
    // Pressed on text and let go in place: a tap, not a selection.
    if (tap)
        kotwica_.reset();
    emit puszczenie();
    if (zaznaczaniePuszczone(e->globalPosition().toPoint()))
        return;
    if (!tap)
        return;
    // A tap beside the selection lets it go.
    if (const auto ps = punktStrony(e->position()); zaznaczenie_ && !(ps && zaznaczenie_->strona == ps->first &&
                                                                      zaznaczenie_->zawiera(ps->second)))
        wyczyscZaznaczenie();
    const QPointF l = zWidokuDoUkladu(e->position());
    if (const LinkPdf* link = linkW(l)) {
        emit linkAktywowany(link->uri);
        return;
    }
    emit stukniecie(l);
}

void WidokStron::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy) && zaznaczenie_) {
        kopiujZaznaczenie();
        return;
    }
    if (e->key() == Qt::Key_Escape && zaznaczenie_) {
        wyczyscZaznaczenie();
        return;
    }
    const QPointF srodek(viewport()->width() / 2.0, viewport()->height() / 2.0);
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal) {
            doSzerokosci_ = false;
            ustawZoom(uklad_.skala() * 1.25, srodek);
            return;
        }
        if (e->key() == Qt::Key_Minus) {
            doSzerokosci_ = false;
            ustawZoom(uklad_.skala() / 1.25, srodek);
            return;
        }
        if (e->key() == Qt::Key_0) {
            doSzerokosci_ = true;
            ustawZoom(zoomDoSzerokosci(std::max(1, biezacaStrona())), srodek);
            return;
        }
    }
    if (e->key() == Qt::Key_Home) {
        verticalScrollBar()->setValue(0);
        return;
    }
    if (e->key() == Qt::Key_End) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

bool WidokStron::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::Gesture) {
        auto* g = static_cast<QGestureEvent*>(e);
        if (auto* pinch = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted)
                pinchStart_ = uklad_.skala();
            doSzerokosci_ = false;
            ustawZoom(pinchStart_ * pinch->totalScaleFactor(), viewport()->mapFromGlobal(pinch->centerPoint().toPoint()));
            // A pinch is not a tap or a long press.
            dlugie_.stop();
            przesunieto_ = true;
            g->accept(pinch);
            return true;
        }
    }
    if (e->type() == QEvent::NativeGesture) {
        auto* n = static_cast<QNativeGestureEvent*>(e);
        if (n->gestureType() == Qt::ZoomNativeGesture) {
            doSzerokosci_ = false;
            ustawZoom(uklad_.skala() * (1.0 + n->value()), n->position());
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(e);
}
