#include "app/viewer/pisak/ink_painter.h"

#include "app/viewer/celownik.h"

#include <QFontMetricsF>
#include <QMutexLocker>
#include <QRegion>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <limits>

QColor kolorArgb(qint64 argb)
{
    return QColor::fromRgba(static_cast<QRgb>(static_cast<quint32>(argb)));
}

QTransform przeksztalcenie(const UkladStrony& u)
{
    const QPointF o = u.naEkran({0, 0});
    const QPointF ex = u.naEkran({1, 0}) - o;
    const QPointF ey = u.naEkran({0, 1}) - o;
    return QTransform(ex.x(), ex.y(), ey.x(), ey.y(), o.x(), o.y());
}

double InkPainter::szerokoscPx(double szerokosc, double skala)
{
    const double w = szerokosc * skala;
    return std::isfinite(w) ? std::clamp(w, 0.4, 40.0) : 0.4;
}

QVector<QLineF> InkPainter::kreskiGumki(QPointF a, QPointF b)
{
    QVector<QLineF> w;
    const QPointF d = b - a;
    const double dl = std::hypot(d.x(), d.y());
    if (!(dl >= 0.5) || !std::isfinite(dl))
        return w;
    const QPointF j = d / dl;
    for (double t = 0; t < dl && w.size() < 100000; t += 9)
        w.append(QLineF(a + j * t, a + j * std::min(t + 5, dl)));
    return w;
}

QRectF InkPainter::pudelkoEtykiety(QSizeF tekst, QPointF punkt, QSizeF obszar)
{
    const double szer = tekst.width() + 8;
    const double wys = tekst.height() + 4;
    double x = punkt.x() - szer / 2;
    x = std::max(0.0, std::min(x, obszar.width() - szer));
    double y = punkt.y() - 6 - wys;
    if (y < 0)
        y = punkt.y() + 6;
    return {x, y, szer, wys};
}

QRectF InkPainter::pudelkoDymka(QSizeF tekst, QPointF punkt, QSizeF obszar)
{
    const double szer = tekst.width() + 14;
    const double wys = tekst.height() + 8;
    double x = punkt.x() + 14;
    if (x + szer > obszar.width())
        x = punkt.x() - 14 - szer;
    x = std::max(0.0, x);
    double y = punkt.y() - 12 - wys;
    if (y < 0)
        y = punkt.y() + 14;
    y = std::min(y, obszar.height() - wys);
    return {x, y, szer, wys};
}

namespace {

// What one stroke is painted with at a page layout.
struct Pedzel {
    const UkladStrony& uklad;
    QTransform t;
    double skala;
    QSizeF obszar;
    QFont fEtykiety;
    QFontMetricsF mEtykiety;
    GeometrieKresek& geometrie;

    Pedzel(const UkladStrony& u, const QFont& czcionka, GeometrieKresek& g)
        : uklad(u), t(przeksztalcenie(u)), skala(u.skala > 0 ? u.skala : 1), obszar(u.szer * skala, u.wys * skala),
          fEtykiety(etykietowa(czcionka)), mEtykiety(fEtykiety), geometrie(g)
    {
    }
    static QFont etykietowa(QFont f)
    {
        f.setPixelSize(11);
        f.setBold(true);
        return f;
    }
};

struct KreskaNaStronie {
    GeometrieKresek::Wynik g;
    QRectF zasieg;  // what the stroke, its glow and its label may paint, in page pixels
    QRectF etykieta;
    QString tekst;
};

KreskaNaStronie polozenie(const Stroke& s, const PunktyKreski& pts, bool podswietlona, Pedzel& d)
{
    KreskaNaStronie r;
    r.g = d.geometrie.dla(s.id, pts, d.skala);
    const double w = InkPainter::szerokoscPx(s.width, d.skala);
    const double blask = podswietlona ? std::clamp(s.width * d.skala * 3, 3.0, 26.0) : 0.0;
    const double z = std::max(w, blask) / 2 + 1.5;
    r.zasieg = d.t.mapRect(r.g.granice).adjusted(-z, -z, z, z);
    const QString nazwa = s.nazwa.trimmed();
    if (liczbaPunktow(pts) >= 2 && !nazwa.isEmpty()) {
        const auto sr = srodekLamanej(pts);
        r.tekst = d.mEtykiety.elidedText(nazwa, Qt::ElideRight, 180);
        r.etykieta = InkPainter::pudelkoEtykiety(d.mEtykiety.size(Qt::TextSingleLine, r.tekst), d.t.map(*sr), d.obszar);
        r.zasieg = r.zasieg.united(r.etykieta.adjusted(-1, -1, 1, 1));
    }
    return r;
}

void malujKreske(QPainter& p, const Stroke& s, const KreskaNaStronie& r, bool podswietlona, const Pedzel& d)
{
    const PunktyKreski& l = *r.g.linia;
    const int n = liczbaPunktow(l);
    const double w = InkPainter::szerokoscPx(s.width, d.skala);
    const QColor kolor = kolorArgb(s.color);
    if (n == 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(kolor);
        p.drawEllipse(d.t.map(punktKreski(l, 0)), w / 2, w / 2);
    } else if (n >= 2) {
        QPolygonF linia(n);
        for (int i = 0; i < n; ++i)
            linia[i] = d.t.map(punktKreski(l, i));
        p.setBrush(Qt::NoBrush);
        if (podswietlona) {
            const double g = std::clamp(s.width * d.skala * 3, 3.0, 26.0);
            p.setPen(QPen(QColor::fromRgba(0x662196F3), g, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(linia);
        }
        p.setPen(QPen(kolor, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(linia);
    }
    if (!r.tekst.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 224));
        p.drawRoundedRect(r.etykieta, 4, 4);
        p.setFont(d.fEtykiety);
        p.setPen(kolor);
        p.drawText(QPointF(r.etykieta.left() + 4, r.etykieta.top() + 2 + d.mEtykiety.ascent()), r.tekst);
    }
}

bool doObrazu(const Stroke& s, int strona, const QSet<int64_t>& pominiete)
{
    return s.page == strona && !pominiete.contains(s.id) && punktyPoprawne(s.pts);
}

bool takaSama(const Stroke& a, const Stroke& b)
{
    return a.page == b.page && a.color == b.color && a.width == b.width && a.nazwa == b.nazwa && a.pts == b.pts;
}

// A rectangle of page pixels as device pixels of a picture whose window starts at `poczatek`.
QRect wObrazie(const QRectF& r, double dpr, QPoint poczatek)
{
    return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect().translated(-poczatek);
}

// A painter on the picture with page pixels for its units.
void naStronie(QPainter& q, QRect okno, double dpr, const QFont& czcionka)
{
    q.translate(-okno.x() / dpr, -okno.y() / dpr);
    q.setRenderHint(QPainter::Antialiasing);
    q.setFont(czcionka);
}

// The window drawn first at a new zoom or place: what is on screen with an eighth of it around
// (a zoom step out of it still finds it covering the screen), when the picture wanted is more than
// twice as large; the rest follows.
QRect najpierwEkran(QRect okno, QRect widac)
{
    const int mx = widac.width() / 8, my = widac.height() / 8;
    const QRect ekran = widac.adjusted(-mx, -my, mx, my).intersected(okno);
    return !ekran.isEmpty() && 2 * qint64(ekran.width()) * ekran.height() < qint64(okno.width()) * okno.height() ? ekran : okno;
}

} // namespace

// ---- geometry of strokes ----

GeometrieKresek::Wynik GeometrieKresek::dla(int64_t id, const PunktyKreski& pts, double skala)
{
    // Within a third of a pixel, in steps of two so that a zoom reuses the step it is in.
    const double tolerancja = 0.33 / std::max(skala, 1e-6);
    const int poziom = static_cast<int>(std::floor(std::log2(tolerancja)));
    QMutexLocker blokada(&mutex_);
    std::shared_ptr<Wpis>& w = wpisy_[id];
    if (!w || w->zrodlo.size() != pts.size()
        || (!pts.empty() && std::memcmp(w->zrodlo.data(), pts.data(), pts.size() * sizeof(double)) != 0)) {
        w = std::make_shared<Wpis>();
        w->zrodlo = pts;
        const int n = liczbaPunktow(pts);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (int i = 0; i < n; ++i) {
            const double x = pts[2 * size_t(i)], y = pts[2 * size_t(i) + 1];
            x0 = i ? std::min(x0, x) : x;
            x1 = i ? std::max(x1, x) : x;
            y0 = i ? std::min(y0, y) : y;
            y1 = i ? std::max(y1, y) : y;
        }
        w->granice = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
    std::shared_ptr<const PunktyKreski>& u = w->poziomy[poziom];
    if (!u)
        u = std::make_shared<const PunktyKreski>(uproscObrys(pts, std::ldexp(1.0, poziom)));
    return {w->granice, u};
}

void GeometrieKresek::przytnij(qsizetype ile)
{
    QMutexLocker blokada(&mutex_);
    if (wpisy_.size() > 2 * ile + 64)
        wpisy_.clear();  // strokes gone since; the rest come back on demand
}

// ---- the picture of a page ----

bool UstawieniaObrazuKresek::rowneProczSkali(const UstawieniaObrazuKresek& u) const
{
    return strona == u.strona && uklad.szer == u.uklad.szer && uklad.wys == u.uklad.wys && uklad.cwierc == u.uklad.cwierc &&
           uklad.x0 == u.uklad.x0 && uklad.y0 == u.uklad.y0 && dpr == u.dpr && czcionka == u.czcionka;
}

ObrazKresek ObrazKresek::narysuj(const QList<Stroke>& kreski, const QSet<int64_t>& pominiete, const UstawieniaObrazuKresek& u,
                                 QRect okno, GeometrieKresek& geometrie, const std::atomic<bool>* porzuc)
{
    ObrazKresek o;
    o.u_ = u;
    o.okno_ = okno;
    o.kreski_ = kreski;
    o.pominiete_ = pominiete;
    o.rysujWszystko(geometrie, porzuc);
    return o;
}

QRectF ObrazKresek::miejsce(double skala) const
{
    const double k = skala / u_.uklad.skala / u_.dpr;
    return QRectF(okno_.x() * k, okno_.y() * k, okno_.width() * k, okno_.height() * k);
}

void ObrazKresek::rysujWszystko(GeometrieKresek& geometrie, const std::atomic<bool>* porzuc)
{
    obraz_ = QImage(okno_.size(), QImage::Format_ARGB32_Premultiplied);
    obraz_.setDevicePixelRatio(u_.dpr);
    obraz_.fill(Qt::transparent);
    wpisy_.clear();
    QPainter q(&obraz_);
    naStronie(q, okno_, u_.dpr, u_.czcionka);
    const QRect cale(QPoint(0, 0), okno_.size());
    Pedzel d(u_.uklad, u_.czcionka, geometrie);
    for (int i = 0; i < kreski_.size(); ++i) {
        const Stroke& s = std::as_const(kreski_)[i];
        if (!doObrazu(s, u_.strona, pominiete_))
            continue;
        if (porzuc && porzuc->load(std::memory_order_relaxed)) {
            przerwany_ = true;
            return;
        }
        const KreskaNaStronie r = polozenie(s, s.pts, false, d);
        if (wObrazie(r.zasieg, u_.dpr, okno_.topLeft()).intersects(cale))
            malujKreske(q, s, r, false, d);
        wpisy_.push_back({s.id, i, r.zasieg});
    }
}

bool ObrazKresek::uaktualnij(const QList<Stroke>& kreski, const QSet<int64_t>& pominiete, GeometrieKresek& geometrie)
{
    if (kreski.constData() == kreski_.constData() && kreski.size() == kreski_.size() && pominiete == pominiete_)
        return false;
    QHash<int64_t, int> stare;  // id -> index into wpisy_
    stare.reserve(int(wpisy_.size()));
    for (int k = 0; k < int(wpisy_.size()); ++k)
        stare.insert(wpisy_[size_t(k)].id, k);

    Pedzel d(u_.uklad, u_.czcionka, geometrie);
    std::vector<Wpis> nowe;
    std::vector<char> zostal(wpisy_.size(), 0);
    QList<QRectF> obszary;
    int zmian = 0;
    int poprzedni = -1;
    bool calosc = false;
    for (int i = 0; i < kreski.size() && !calosc; ++i) {
        const Stroke& s = kreski[i];
        if (!doObrazu(s, u_.strona, pominiete))
            continue;
        const auto it = stare.constFind(s.id);
        if (it != stare.cend()) {
            const int k = *it;
            // Strokes kept must keep their stacking; one met twice is no longer one stroke.
            if (k < poprzedni || zostal[size_t(k)]) {
                calosc = true;
                break;
            }
            poprzedni = k;
            zostal[size_t(k)] = 1;
            const Wpis& w = wpisy_[size_t(k)];
            if (takaSama(std::as_const(kreski_)[w.indeks], s)) {
                nowe.push_back({s.id, i, w.zasieg});
                continue;
            }
            obszary.append(w.zasieg);
        }
        if (++zmian > kMaksZmian) {
            calosc = true;
            break;
        }
        const KreskaNaStronie r = polozenie(s, s.pts, false, d);
        nowe.push_back({s.id, i, r.zasieg});
        obszary.append(r.zasieg);
    }
    for (size_t k = 0; k < wpisy_.size() && !calosc; ++k)
        if (!zostal[k])
            obszary.append(wpisy_[k].zasieg);

    kreski_ = kreski;
    pominiete_ = pominiete;
    if (calosc) {
        rysujWszystko(geometrie);
        return true;
    }
    wpisy_ = std::move(nowe);
    // The areas in whole pixels of the picture; large ones are drawn anew as a whole.
    QRegion region;
    const QRect cale(QPoint(0, 0), okno_.size());
    for (const QRectF& r : obszary)
        region += wObrazie(r, u_.dpr, okno_.topLeft()).adjusted(-1, -1, 1, 1).intersected(cale);
    if (region.isEmpty())
        return false;
    qint64 pole = 0;
    for (const QRect& r : region)
        pole += qint64(r.width()) * r.height();
    if (double(pole) > kMaksUdzial * double(cale.width()) * cale.height()) {
        rysujWszystko(geometrie);
        return true;
    }

    // Cleared, then every stroke that meets the area painted again in its place in the stack.
    QPainter q(&obraz_);
    q.setClipRegion(QTransform::fromScale(1 / u_.dpr, 1 / u_.dpr).map(region));
    q.setCompositionMode(QPainter::CompositionMode_Source);
    q.fillRect(QRectF(QPointF(0, 0), obraz_.deviceIndependentSize()), Qt::transparent);
    q.setCompositionMode(QPainter::CompositionMode_SourceOver);
    naStronie(q, okno_, u_.dpr, u_.czcionka);
    for (const Wpis& w : wpisy_) {
        if (!region.intersects(wObrazie(w.zasieg, u_.dpr, okno_.topLeft())))
            continue;
        const Stroke& s = std::as_const(kreski_)[w.indeks];
        malujKreske(q, s, polozenie(s, s.pts, false, d), false, d);
    }
    return true;
}

// ---- the layer ----

InkPainter::Pokrycie InkPainter::rysujZObrazu(QPainter& p, const QList<Stroke>& kreski, const QSet<int64_t>& pominiete,
                                              UstawieniaObrazuKresek u, const QRectF& widoczne)
{
    const std::optional<MiejsceObrazu> miejsce =
        bezObrazow ? std::nullopt : miejsceObrazu(p, u.uklad, u.dpr, widoczne, kMaksPikseliObrazu, kMaksPikseliOkna);
    if (!miejsce)
        return {};
    const auto [strona, widac, okno] = *miejsce;
    u.piksele = strona;
    const bool calaStrona = okno.size() == strona;
    QHash<int, Obraz>& moje = calaStrona ? obrazy_ : okna_;
    chciane_.insert(u.strona, {u.uklad.skala, widac});

    auto it = moje.find(u.strona);
    if (it != moje.end() && it->obraz.ustawienia() == u && it->obraz.okno().contains(widac)) {
        it->obraz.uaktualnij(kreski, pominiete, *geometrie_);
        const QRectF pokryte = it->obraz.miejsce(u.uklad.skala);
        p.drawImage(pokryte.topLeft(), it->obraz.obraz());
        // Panned towards the window's edge: the next window is drawn meanwhile.
        if (!gleboko(it->obraz.okno(), widac, strona))
            zamow(kreski, pominiete, u, okno, widac);
        it->uzyty = klatka_;
        return {pokryte};
    }

    // A new zoom, or panned out of the window: a picture drawn for another one stands in,
    // scaled like the tiles' preview, while the worker draws it sharp. The one that covers the
    // screen at the nearest zoom is taken; what of it is on screen is stretched once and kept
    // for the frames until the sharp one comes.
    Obraz* zastepczy = zastepczyObraz({&obrazy_, &okna_}, u.strona, u, widoczne);
    if (zastepczy && zastepczy->obraz.ustawienia() == u && zastepczy->obraz.okno().contains(widac)) {
        // What is on screen, drawn first at this zoom, while the rest is drawn.
        zastepczy->obraz.uaktualnij(kreski, pominiete, *geometrie_);
        const QRectF pokryte = zastepczy->obraz.miejsce(u.uklad.skala);
        p.drawImage(pokryte.topLeft(), zastepczy->obraz.obraz());
        zastepczy->uzyty = klatka_;
        zamow(kreski, pominiete, u, okno, widac);
        return {pokryte};
    }
    if (zastepczy) {
        zastepczy->obraz.uaktualnij(kreski, pominiete, *geometrie_);
        const QRectF pokryte = zastepczy->obraz.miejsce(u.uklad.skala);
        rozciagniety_.rysuj(p, zastepczy->obraz.obraz(), zastepczy->obraz.okno(), zastepczy->obraz.ustawienia().uklad.skala,
                            u.uklad.skala, widac, u.dpr);
        zastepczy->uzyty = klatka_;
        zamow(kreski, pominiete, u, najpierwEkran(okno, widac), widac);
        ostry_ = false;
        return {pokryte};
    }
    // Nothing to stand in: the page's first frame, or its pictures let go. A page of many points
    // is left to the worker, coarse first; the strokes show once it is there.
    qint64 punkty = 0;
    for (const Stroke& s : kreski)
        if (s.page == u.strona)
            punkty += qint64(s.pts.size() / 2);
    if (punkty > kMaksPunktowOdRazu) {
        zamowZgrubny(kreski, pominiete, u);
        ostry_ = false;
        return {{}, true};
    }
    if (!calaStrona) {
        // Deep in a page with nothing to stand in: what is on screen is painted directly, a
        // fraction of the window, while the worker draws the window.
        zamow(kreski, pominiete, u, okno, widac);
        return {};
    }
    it = obrazy_.insert(u.strona, Obraz{ObrazKresek::narysuj(kreski, pominiete, u, okno, *geometrie_), klatka_});
    ograniczObrazy(obrazy_, u.strona, kMaksPikseliObrazu);
    const QRectF pokryte = it->obraz.miejsce(u.uklad.skala);
    p.drawImage(pokryte.topLeft(), it->obraz.obraz());
    return {pokryte};
}

void InkPainter::zamow(const QList<Stroke>& kreski, const QSet<int64_t>& pominiete, const UstawieniaObrazuKresek& u, QRect okno,
                       QRect widac, bool zgrubny)
{
    // One picture at a time; the paint after it arrives asks for what is wanted by then. One
    // of a zoom or a place left since is given up at once (a coarse one is soon there anyway).
    if (tlo_.pracuje()) {
        if (!zlecony_.zgrubny && !zgrubny && zlecony_.strona == u.strona
            && (zlecony_.skala != u.uklad.skala || zlecony_.dpr != u.dpr || !zlecony_.okno.contains(widac)))
            porzuc_->store(true);
        return;
    }
    porzuc_ = std::make_shared<std::atomic<bool>>(false);
    zlecony_ = {u.strona, u.uklad.skala, u.dpr, okno, zgrubny};
    // The worker reads its own copies: the list is shared until the plan changes it; the
    // strokes' geometry is guarded.
    tlo_.zlec([kreski, pominiete, u, okno, geometrie = geometrie_, porzuc = porzuc_] {
        return ObrazKresek::narysuj(kreski, pominiete, u, okno, *geometrie, porzuc.get());
    },
              [this](ObrazKresek&& o) { przyjmij(std::move(o)); });
}

void InkPainter::zamowZgrubny(const QList<Stroke>& kreski, const QSet<int64_t>& pominiete, const UstawieniaObrazuKresek& u)
{
    const double piksele = double(u.piksele.width()) * u.piksele.height();
    const double k = std::sqrt(std::min(piksele / 16, double(kMaksPikseliZgrubnie)) / piksele);
    UstawieniaObrazuKresek z = u;
    z.uklad.skala = u.uklad.skala * k;
    z.piksele = QSize(std::max(1, int(std::ceil(z.uklad.szer * z.uklad.skala * z.dpr))),
                      std::max(1, int(std::ceil(z.uklad.wys * z.uklad.skala * z.dpr))));
    const QRect cala(QPoint(0, 0), z.piksele);
    zamow(kreski, pominiete, z, cala, cala, true);
}

void InkPainter::przyjmij(ObrazKresek&& o)
{
    if (o.przerwany()) {
        if (odswiez)
            odswiez();
        return;
    }
    const UstawieniaObrazuKresek u = o.ustawienia();
    const bool calaStrona = o.okno().size() == u.piksele;
    const ChcianyObraz chciany = chciane_.value(u.strona);
    przyjmijObraz(calaStrona ? obrazy_ : okna_, u.strona, std::move(o), chciany, u.piksele, ++klatka_,
                  calaStrona ? kMaksPikseliObrazu : kMaksPikseliOkna);
    // Between frames: the next zoom step's stand-in finds its buffer ready.
    rozciagniety_.przygotuj(chciany.widac.size());
    if (odswiez)
        odswiez();
}

void InkPainter::rysuj(QPainter& p, int strona, const UkladStrony& uklad)
{
    ++klatka_;
    ostry_ = true;
    const double skala = uklad.skala > 0 ? uklad.skala : 1;
    const QTransform t = przeksztalcenie(uklad);
    const QSizeF obszar(uklad.szer * skala, uklad.wys * skala);
    p.setRenderHint(QPainter::Antialiasing);

    // What of the page is on screen: strokes elsewhere are passed over.
    QRectF widoczne(QPointF(0, 0), obszar);
    if (p.device())
        widoczne = widoczne.intersected(p.transform().inverted().mapRect(QRectF(0, 0, p.device()->width(), p.device()->height())));
    if (p.hasClipping())
        widoczne = widoczne.intersected(p.clipBoundingRect());
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;

    const QList<Stroke>& kreski = plan_.kreski();
    geometrie_->przytnij(kreski.size());
    // The highlighted stroke and the one in edit are painted live, over the rest.
    QSet<int64_t> pominiete;
    for (const std::optional<int64_t>& id : {pisak_.podswietlona, pisak_.edytowana()})
        if (id)
            pominiete.insert(*id);
    Pedzel d(uklad, p.font(), *geometrie_);
    // A page without strokes of its own needs no picture: a transparent one the size of the page
    // would only cost a blend every frame.
    const bool sa = std::any_of(kreski.begin(), kreski.end(), [&](const Stroke& s) { return doObrazu(s, strona, pominiete); });
    if (sa && !widoczne.isEmpty()) {
        const Pokrycie z =
            rysujZObrazu(p, kreski, pominiete, UstawieniaObrazuKresek{strona, uklad, dpr, p.font(), {}}, widoczne);
        const QRectF& pokryte = z.pokryte;
        // What the picture did not cover is painted directly.
        const QRegion reszta = z.czekaj            ? QRegion()
                               : pokryte.isEmpty() ? QRegion(widoczne.toAlignedRect())
                                                   : QRegion(widoczne.toAlignedRect()) - QRegion(pokryte.toAlignedRect());
        if (!reszta.isEmpty()) {
            p.save();
            if (!pokryte.isEmpty())
                p.setClipRegion(reszta, Qt::IntersectClip);
            for (const Stroke& s : kreski) {
                if (!doObrazu(s, strona, pominiete))
                    continue;
                const KreskaNaStronie r = polozenie(s, s.pts, false, d);
                if (reszta.intersects(r.zasieg.toAlignedRect()))
                    malujKreske(p, s, r, false, d);
            }
            p.restore();
        }
        for (const Stroke& s : kreski) {
            if (s.page != strona || !pominiete.contains(s.id) || !punktyPoprawne(s.pts))
                continue;
            const PunktyKreski& pts = pisak_.punktyWidoczne(s);
            const bool swieci = liczbaPunktow(pts) >= 2 && pisak_.podswietlona == s.id;
            const KreskaNaStronie r = polozenie(s, pts, swieci, d);
            if (r.zasieg.intersects(widoczne))
                malujKreske(p, s, r, swieci, d);
        }
    }

    const std::optional<Stroke>& b = pisak_.biezaca();
    if (b && b->page == strona && punktyPoprawne(b->pts)) {
        malujKreske(p, *b, polozenie(*b, b->pts, false, d), false, d);
        if (tryby_.pisak && tryby_.punktowo) {
            const double w = szerokoscPx(b->width, skala);
            const QColor kolor = kolorArgb(b->color);
            p.setPen(Qt::NoPen);
            p.setBrush(kolor);
            const double r = std::max(w, 2.6);
            for (int i = 0; i < liczbaPunktow(b->pts); ++i)
                p.drawEllipse(t.map(punktKreski(b->pts, i)), r, r);
            if (const auto& g = pisak_.gumkaKoniec()) {
                QColor k = kolor;
                k.setAlphaF(0.55f);
                p.setPen(QPen(k, std::max(0.7 * w, 1.0), Qt::SolidLine, Qt::RoundCap));
                p.drawLines(kreskiGumki(t.map(punktKreski(b->pts, liczbaPunktow(b->pts) - 1)), t.map(*g)));
            }
        }
    }

    // Vertex handles of the line in point edit.
    const Stroke* edyt = pisak_.edytowana() ? pisak_.kreska(*pisak_.edytowana()) : nullptr;
    if (edyt && edyt->page == strona && punktyPoprawne(edyt->pts)) {
        const PunktyKreski& pts = pisak_.punktyWidoczne(*edyt);
        const QColor kolor = kolorArgb(edyt->color);
        std::optional<QPointF> ostatni;
        for (int i = 0; i < liczbaPunktow(pts); ++i) {
            const QPointF e = t.map(punktKreski(pts, i));
            if (i == pisak_.trzymany()) {
                celownik(p, e, kolor, true);
                continue;
            }
            if (ostatni && std::hypot(e.x() - ostatni->x(), e.y() - ostatni->y()) < 6)
                continue;
            p.setPen(Qt::NoPen);
            p.setBrush(kolor);
            p.drawEllipse(e, 2.6, 2.6);
            ostatni = e;
        }
    }

    // The scale's points and the segment between them while they are being picked.
    if (skala_ && skala_->trwa() && skala_->strona() == strona && !skala_->punkty().isEmpty()) {
        const QColor niebieski(0x0D, 0x47, 0xA1);
        if (skala_->punkty().size() == 2) {
            p.setPen(QPen(niebieski, 1.5, Qt::DashLine));
            p.drawLine(t.map(skala_->punkty()[0]), t.map(skala_->punkty()[1]));
        }
        for (const QPointF& q : skala_->punkty())
            celownik(p, t.map(q), niebieski, true);
    }

    // One length bubble: the stroke being drawn, else the held vertex, else the hover point.
    std::optional<QPointF> gdzie;
    double dlugosc = 0;
    QColor kolor;
    if (b && b->page == strona && liczbaPunktow(b->pts) >= 2 && punktyPoprawne(b->pts)) {
        gdzie = punktKreski(b->pts, liczbaPunktow(b->pts) - 1);
        dlugosc = dlugoscLamanej(b->pts);
        kolor = kolorArgb(b->color);
    } else if (edyt) {
        const PunktyKreski& pts = pisak_.punktyWidoczne(*edyt);
        if (pisak_.trzymany() >= 0 && pisak_.trzymany() < liczbaPunktow(pts) && edyt->page == strona) {
            gdzie = punktKreski(pts, pisak_.trzymany());
            dlugosc = dlugoscLamanej(pts);
            kolor = kolorArgb(edyt->color);
        }
    } else if (const auto& h = pisak_.hover(); h && h->first == strona) {
        if (const auto i = kreskaPodKursorem(kreski, strona, uklad, h->second, 18)) {
            gdzie = h->second;
            dlugosc = dlugoscLamanej(kreski[*i].pts);
            kolor = kolorArgb(kreski[*i].color);
        }
    }
    if (gdzie) {
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        const QFontMetricsF m(f);
        const QString tekst = opisDlugosci(dlugosc, plan_.skala());
        const QRectF r = pudelkoDymka(m.size(Qt::TextSingleLine, tekst), t.map(*gdzie), obszar);
        kolor.setAlphaF(0.92f);
        p.setPen(Qt::NoPen);
        p.setBrush(kolor);
        p.drawRoundedRect(r, 6, 6);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QPointF(r.left() + 7, r.top() + 4 + m.ascent()), tekst);
    }
}
