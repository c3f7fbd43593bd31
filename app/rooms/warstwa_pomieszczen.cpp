#include "app/rooms/warstwa_pomieszczen.h"

#include "app/measure/lux_obliczenia.h"
#include "app/viewer/celownik.h"

#include <QMutexLocker>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

const QColor kZielony(0x2E, 0x7D, 0x32);
const QColor kPomaranczowy(0xEF, 0x6C, 0x00);
// Cap on cached label pictures; past it, labels not used lately are dropped, and everything goes
// if that is not enough.
constexpr int kMaksEtykiet = 4000;
// Label pictures are drawn at 96 dots per inch, so that a font of N pixels is N pixels high.
constexpr int kKropekNaMetr = 3780;

QColor zAlfa(QColor c, double a)
{
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// The colour is stored as 0xRRGGBB; the OR forces full opacity, so 0x2E7D32 becomes 0xFF2E7D32.
QColor kolor(int rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb) | 0xFF000000u); }

// Pixel sizes become point sizes by the 72/96 factor, 11 px giving 8.25 pt, which the label
// pictures' dots per metre turn back into 11 pixels.
QFont czcionka(double px, int waga)
{
    QFont f;
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setWeight(static_cast<QFont::Weight>(waga));
    return f;
}

struct Linia {
    QString tekst;
    double px;
    int waga;
};

// The first line is the name, 11 px at weight 600; the area line, which is last when zPolem, is 10
// px; the rest are 9.5 px. A lone line stays at 11 px even with zPolem, because the first case is
// checked first.
QVector<Linia> linieZWygladem(const QStringList& teksty, bool zPolem)
{
    QVector<Linia> l;
    for (int i = 0; i < teksty.size(); ++i) {
        const bool ostatnia = i == teksty.size() - 1;
        if (i == 0)
            l.push_back({teksty[i], 11.0, 600});
        else if (zPolem && ostatnia)
            l.push_back({teksty[i], 10.0, 500});
        else
            l.push_back({teksty[i], 9.5, 500});
    }
    return l;
}

QPolygonF naEkran(const Wspolrzedne& pts, const UkladStrony& u)
{
    QPolygonF w;
    const int n = liczbaWierzcholkow(pts);
    w.reserve(n);
    for (int i = 0; i < n; ++i)
        w.append(u.naEkran({pts[2 * i], pts[2 * i + 1]}));
    return w;
}


// A 1×1 paint device at the label pictures' resolution, so that font metrics measured against it
// match what obrazEtykiety draws; it is made once, on first use.
const QImage& miara()
{
    static const QImage i = [] {
        QImage m(1, 1, QImage::Format_ARGB32_Premultiplied);
        m.setDotsPerMeterX(kKropekNaMetr);
        m.setDotsPerMeterY(kKropekNaMetr);
        return m;
    }();
    return i;
}

// The lines one under another, each centred and on its own white ground.
QImage obrazEtykiety(const QVector<Linia>& linie, double szerokosc, QColor c, double dpr)
{
    struct Uklad {
        QRectF r;
        QFont f;
        QString t;
    };
    QVector<Uklad> uklady;
    // w is the widest wrapped line and h their stacked height; each rectangle starts at x 0 and is
    // centred only when painted.
    double w = 0, h = 0;
    for (const Linia& l : linie) {
        const QFont f = czcionka(l.px, l.waga);
        const QRectF r = QFontMetricsF(f, &miara())
                             .boundingRect(QRectF(0, 0, szerokosc, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, l.tekst);
        uklady.push_back({QRectF(0, h, r.width(), r.height()), f, l.tekst});
        w = std::max(w, r.width());
        h += r.height();
    }
    QImage img(std::max(1, static_cast<int>(std::ceil(w * dpr))), std::max(1, static_cast<int>(std::ceil(h * dpr))),
               QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(kKropekNaMetr);
    img.setDotsPerMeterY(kKropekNaMetr);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter q(&img);
    q.setRenderHint(QPainter::TextAntialiasing);
    for (Uklad& u : uklady) {
        u.r.moveLeft((w - u.r.width()) / 2);
        q.fillRect(u.r, zAlfa(Qt::white, 0.85));
        q.setFont(u.f);
        q.setPen(c);
        q.drawText(u.r, Qt::AlignHCenter | Qt::TextWordWrap, u.t);
    }
    return img;
}

} // namespace

namespace {

QString tekstPola(double polePt2, std::optional<double> skala)
{
    // The area in square points over the scale squared, in points per metre, gives square metres
    // with a decimal comma: 100000 pt² at 100 pt/m shows "10,00 m²". No scale, a scale of zero or
    // below, or NaN gives an empty string, which leaves the area line out.
    if (!skala || !(*skala > 0))
        return {};
    return QString::number(polePt2 / (*skala * *skala), 'f', 2).replace(u'.', u',') + QStringLiteral(" m²");
}

QStringList linie(const QString& opis, const ParametryPomieszczenia& parametry, const QString& pole)
{
    QStringList l{opis};
    const QString hp = hpDoPodpisu(hpZParametrow(parametry));
    const QString lux = luxDoPodpisu(natezenieWymagane(parametry));
    // The two parameter texts share one line and are joined only when both are there; since the
    // area comes last, it is the last line exactly when it is present.
    const QString par = !hp.isEmpty() && !lux.isEmpty() ? hp + QStringLiteral(" · ") + lux : hp + lux;
    if (!par.isEmpty())
        l << par;
    if (!pole.isEmpty())
        l << pole;
    return l;
}

} // namespace

QStringList linieEtykiety(const Pomieszczenie& p, std::optional<double> skala)
{
    return linie(p.opis(), p.parametry, tekstPola(poleWielokata(p.pts), skala));
}

// Dashes 6 px long every 12 px, whole periods only: a d of 30 gives (0, 6) and (12, 18). Lengths
// of 1 or less, and NaN, give none.
std::vector<std::pair<double, double>> kreskiPodgladu(double d)
{
    std::vector<std::pair<double, double>> k;
    if (!(d > 1))
        return k;
    const int ile = static_cast<int>(std::floor(d / 12.0));
    for (int i = 0; i < ile; ++i)
        k.emplace_back(12.0 * i, 12.0 * i + 6.0);
    return k;
}

GeometrieObrysow::Wynik GeometrieObrysow::dla(int64_t id, const Wspolrzedne& pts, double skala)
{
    // Within a third of a pixel, in steps of two so that a zoom reuses the step it is in.
    const double tolerancja = 0.33 / std::max(skala, 1e-6);
    // The simplification uses 2^level, never above the tolerance: zoom 1 gives 0.33, level -2 and
    // 0.25 pt; zoom 2 gives level -3 and 0.125 pt.
    const int poziom = static_cast<int>(std::floor(std::log2(tolerancja)));
    // The worker thread and the painting thread both call this, so the map is locked.
    QMutexLocker blokada(&mutex_);
    if (wpisy_.size() > 256 && !wpisy_.contains(id))
        wpisy_.clear();  // rooms gone since: the rest come back on demand
    std::shared_ptr<Wpis>& w = wpisy_[id];
    // An entry is rebuilt when its corners differ bit for bit, so a moved room drops all its
    // simplified levels at once.
    if (!w || w->zrodlo.size() != pts.size() || std::memcmp(w->zrodlo.data(), pts.data(), pts.size() * sizeof(double)) != 0) {
        w = std::make_shared<Wpis>();
        w->zrodlo = pts;
        const auto b = obrysWielokata(pts);
        w->granice = b ? *b : ObrysPdf{};
        w->srodek = srodekWielokata(pts);
        w->pole = poleWielokata(pts);
    }
    // Each level is simplified once and then shared; the returned pointer keeps it alive even if
    // the map is cleared meanwhile.
    std::shared_ptr<const Wspolrzedne>& u = w->poziomy[poziom];
    if (!u)
        u = std::make_shared<const Wspolrzedne>(uproscObrys(pts, std::ldexp(1.0, poziom)));
    return {w->granice, w->srodek, w->pole, u};
}

// Compares the page, the layout's szer, wys, cwierc, x0 and y0, the dpr and skalaPtNaMetr; the
// layout's zoom and piksele are not compared.
bool UstawieniaObrazuPokoi::rowneProczSkali(const UstawieniaObrazuPokoi& u) const
{
    return strona == u.strona && uklad.szer == u.uklad.szer && uklad.wys == u.uklad.wys && uklad.cwierc == u.uklad.cwierc &&
           uklad.x0 == u.uklad.x0 && uklad.y0 == u.uklad.y0 && dpr == u.dpr && skalaPtNaMetr == u.skalaPtNaMetr;
}

namespace {

// What one room is painted with, and where, at a page layout.
struct Malarz {
    // References only: a Malarz must not outlive the layout, label cache and geometry it was built
    // from.
    const UkladStrony& uklad;
    std::optional<double> skala;
    double dpr;
    EtykietyPomieszczen& etykiety;
    GeometrieObrysow& geometrie;
};

struct PokojNaStronie {
    GeometrieObrysow::Wynik g;
    QRectF obrys;  // the outline's bounds in page pixels, with what the walls stick out
    QRectF etykieta;
    QImage obrazEtykiety;
    QRectF zasieg() const { return obrys.united(etykieta); }
};

// How far the walls of a room reach past its outline, in pixels (half their width and the
// edge's smoothing), and with the halo and corner dots of the highlight.
constexpr double kZapas = 2.5;
constexpr double kZapasPodswietlonego = 6;

// Rooms over kProg corners take their geometry and a simplified outline from the shared cache;
// smaller ones are computed each time and leave uproszczony empty, so their full outline is
// painted. Missing bounds become an empty ObrysPdf.
PokojNaStronie polozenie(const Pomieszczenie& pokoj, const Wspolrzedne& pts, bool podswietlony, Malarz& m)
{
    PokojNaStronie r;
    if (liczbaWierzcholkow(pts) > GeometrieObrysow::kProg) {
        r.g = m.geometrie.dla(pokoj.id, pts, m.uklad.skala);
    } else {
        const auto b = obrysWielokata(pts);
        r.g.granice = b ? *b : ObrysPdf{};
        r.g.srodek = srodekWielokata(pts);
        r.g.pole = poleWielokata(pts);
    }
    const ObrysPdf& b = r.g.granice;
    const double z = podswietlony ? kZapasPodswietlonego : kZapas;
    // The layout can swap the two mapped corners, hence normalized; z then widens the box by what
    // the walls, or the highlight, reach.
    r.obrys = QRectF(m.uklad.naEkran({b.left, b.top}), m.uklad.naEkran({b.right, b.bottom})).normalized().adjusted(-z, -z, z, z);
    return r;
}

void dodajEtykiete(PokojNaStronie& r, const Pomieszczenie& pokoj, Malarz& m)
{
    // Labels wrap at 70% of the page's width in pixels; the picture is copied out of the cache at
    // once.
    r.obrazEtykiety = m.etykiety.obraz(pokoj, m.skala, r.g.pole, 0.7 * m.uklad.szer * m.uklad.skala, m.dpr);
    const QPointF kotwica = m.uklad.naEkran({r.g.srodek.x, r.g.srodek.y});
    const QSizeF s = r.obrazEtykiety.deviceIndependentSize();
    // Centred on the outline's centre point, so a label may stick out of its room.
    r.etykieta = QRectF(kotwica - QPointF(s.width() / 2, s.height() / 2), s);
}

void malujPokoj(QPainter& p, const Pomieszczenie& pokoj, const Wspolrzedne& pts, bool podswietlony, const PokojNaStronie& r,
                const UkladStrony& uklad, bool sciany = true, bool etykieta = true)
{
    // With the walls left out only the label is drawn; uaktualnij asks for this when only the
    // label meets the area being repainted.
    if (!sciany) {
        if (etykieta)
            p.drawImage(r.etykieta, r.obrazEtykiety);
        return;
    }
    const QPolygonF w = naEkran(r.g.uproszczony ? *r.g.uproszczony : pts, uklad);
    const QColor c = kolor(pokoj.rgb);
    p.setPen(Qt::NoPen);
    // A 22% fill, then the 2.2 px outline; a highlighted room adds a wide 35% halo, a 3 px line
    // and corner dots on top.
    p.setBrush(zAlfa(c, 0.22));
    p.drawPolygon(w);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPolygon(w);
    if (podswietlony) {
        p.setPen(QPen(zAlfa(c, 0.35), 8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPolygon(w);
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPolygon(w);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // At every corner, also those the simplified outline leaves out; a dot that would land
        // on the last one drawn adds nothing.
        const int n = liczbaWierzcholkow(pts);
        std::optional<QPointF> ostatni;
        for (int i = 0; i < n; ++i) {
            const QPointF v = uklad.naEkran({pts[2 * size_t(i)], pts[2 * size_t(i) + 1]});
            // Dots are skipped only with a simplified outline, when within a quarter pixel (x and
            // y distances summed) of the last dot drawn.
            if (r.g.uproszczony && ostatni && std::abs(v.x() - ostatni->x()) + std::abs(v.y() - ostatni->y()) < 0.25)
                continue;
            p.drawEllipse(v, 3.5, 3.5);
            ostatni = v;
        }
        p.setBrush(Qt::NoBrush);
    }
    if (etykieta)
        p.drawImage(r.etykieta, r.obrazEtykiety);
}

// Rooms with fewer than two corners are never drawn or recorded.
bool naStronie(const Pomieszczenie& pokoj, int strona) { return pokoj.page == strona && pokoj.liczbaWierzcholkow() >= 2; }

// The size is in device pixels; with the ratio set, painters on it work in logical pixels.
QImage pustyObraz(QSize piksele, double dpr)
{
    QImage i(piksele, QImage::Format_ARGB32_Premultiplied);
    i.setDevicePixelRatio(dpr);
    i.fill(Qt::transparent);
    return i;
}

} // namespace

// ---- labels ----

const QImage& EtykietyPomieszczen::obraz(const Pomieszczenie& pokoj, std::optional<double> skala, double pole,
                                         double maksSzer, double dpr)
{
    // The key is made of what the label is made of, so nothing is laid out for a label seen before.
    const QString tPola = tekstPola(pole, skala);
    // The separators, 0x1F between parts and 0x1D after each parameter key and value, keep
    // different contents from making the same key. The width limit is not in the key; limit below
    // handles it.
    QString klucz = pokoj.opis();
    klucz += QChar(0x1F);
    for (const auto& [k, v] : pokoj.parametry) {
        klucz += k;
        klucz += QChar(0x1D);
        klucz += v;
        klucz += QChar(0x1D);
    }
    klucz += QChar(0x1F) + tPola + QChar(0x1F) + QString::number(pokoj.rgb) + QChar(0x1F) + QString::number(dpr);
    auto it = etykiety_.find(klucz);
    if (it == etykiety_.end()) {
        if (etykiety_.size() >= kMaksEtykiet) {
            // Labels the last frames did not use go first.
            for (auto j = etykiety_.begin(); j != etykiety_.end();)
                j = j->uzyta + 1 < klatka_ ? etykiety_.erase(j) : std::next(j);
            // Labels used in this frame or the one before were kept; if that freed too little, all
            // are dropped.
            if (etykiety_.size() >= kMaksEtykiet)
                etykiety_.clear();
        }
        Etykieta e;
        e.linie = linie(pokoj.opis(), pokoj.parametry, tPola);
        e.zPolem = !tPola.isEmpty();
        // naturalna is the widest line unwrapped, measured at the label resolution.
        for (const Linia& l : linieZWygladem(e.linie, e.zPolem))
            e.naturalna = std::max(e.naturalna, QFontMetricsF(czcionka(l.px, l.waga), &miara()).horizontalAdvance(l.tekst));
        it = etykiety_.insert(klucz, std::move(e));
    }
    Etykieta& e = *it;
    e.uzyta = klatka_;
    // Only a label wider than the limit is laid out again for it (at each new width).
    const bool waska = e.naturalna + 1 > maksSzer;
    // naturalna 120 and maksSzer 100.7 give limit 100 and a picture wrapped at 100; a later
    // maksSzer of 150 gives limit 0, meaning unwrapped, and a picture 121 wide.
    const int limit = waska ? static_cast<int>(std::max(1.0, std::floor(maksSzer))) : 0;
    if (e.obraz.isNull() || e.limit != limit)
        e.obraz = obrazEtykiety(linieZWygladem(e.linie, e.zPolem), waska ? limit : e.naturalna + 1, kolor(pokoj.rgb), dpr);
    e.limit = limit;
    // The reference points into the cache; dodajEtykiete copies it before the next call.
    return e.obraz;
}

void EtykietyPomieszczen::dolacz(const EtykietyPomieszczen& inne)
{
    // Labels from the worker are added only under new keys and up to the cap, stamped with this
    // frame so the next eviction keeps them.
    for (auto it = inne.etykiety_.cbegin(); it != inne.etykiety_.cend() && etykiety_.size() < kMaksEtykiet; ++it)
        if (!etykiety_.contains(it.key())) {
            Etykieta e = it.value();
            e.uzyta = klatka_;
            etykiety_.insert(it.key(), std::move(e));
        }
}

// ---- the picture of a page ----

ObrazPokoi ObrazPokoi::narysuj(const QList<Pomieszczenie>& pokoje, const StanPokoi& stan, const UstawieniaObrazuPokoi& u,
                               QRect okno, EtykietyPomieszczen& etykiety, GeometrieObrysow& geometrie)
{
    // The picture holds its own copies of the rooms and the state, which uaktualnij compares
    // against later.
    ObrazPokoi o;
    o.u_ = u;
    o.okno_ = okno;
    o.pokoje_ = pokoje;
    o.stan_ = stan;
    o.rysujWszystko(etykiety, geometrie);
    return o;
}

QRectF ObrazPokoi::miejsce(double skala) const
{
    // okno_ is in device pixels at the picture's zoom; k turns it into page pixels at skala. At
    // zoom 2 and dpr 2, a window at x 400 sits at 200 for skala 2 and at 400 for skala 4.
    const double k = skala / u_.uklad.skala / u_.dpr;
    return QRectF(okno_.x() * k, okno_.y() * k, okno_.width() * k, okno_.height() * k);
}

namespace {

// A rectangle of page pixels as device pixels of a picture whose window starts at `poczatek`.
QRect wObrazie(const QRectF& r, double dpr, QPoint poczatek)
{
    // Scaled to device pixels, rounded outwards to whole pixels, then made relative to the window.
    return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect().translated(-poczatek);
}

// A painter on the picture with page pixels for its units.
void naStronie(QPainter& q, QRect okno, double dpr)
{
    // The painter's units are logical pixels (device pixels over dpr), so the window's device
    // offset is divided by dpr.
    q.translate(-okno.x() / dpr, -okno.y() / dpr);
    q.setRenderHint(QPainter::Antialiasing);
}

} // namespace

void ObrazPokoi::rysujWszystko(EtykietyPomieszczen& etykiety, GeometrieObrysow& geometrie)
{
    // Repaints from scratch. Every room on the page goes into wpisy_ in list order, even when off
    // the window, so that uaktualnij can find where it was.
    obraz_ = pustyObraz(okno_.size(), u_.dpr);
    wpisy_.clear();
    QPainter q(&obraz_);
    naStronie(q, okno_, u_.dpr);
    const QRect cale(QPoint(0, 0), okno_.size());
    Malarz m{u_.uklad, u_.skalaPtNaMetr, u_.dpr, etykiety, geometrie};
    for (int i = 0; i < pokoje_.size(); ++i) {
        const Pomieszczenie& pokoj = std::as_const(pokoje_)[i];
        if (!naStronie(pokoj, u_.strona))
            continue;
        const Wspolrzedne& pts = stan_.pts(pokoj);
        PokojNaStronie r = polozenie(pokoj, pts, stan_.swieci(pokoj), m);
        dodajEtykiete(r, pokoj, m);
        if (wObrazie(r.zasieg(), u_.dpr, okno_.topLeft()).intersects(cale))
            malujPokoj(q, pokoj, pts, stan_.swieci(pokoj), r, u_.uklad);
        wpisy_.push_back({pokoj.id, i, r.obrys, r.etykieta, stan_.swieci(pokoj)});
    }
}

bool ObrazPokoi::uaktualnij(const QList<Pomieszczenie>& pokoje, const StanPokoi& stan, EtykietyPomieszczen& etykiety,
                            GeometrieObrysow& geometrie)
{
    // A list sharing the same data and size, with equal state, is taken as unchanged.
    if (pokoje.constData() == pokoje_.constData() && pokoje.size() == pokoje_.size() && stan == stan_)
        return false;
    QHash<int64_t, int> stare;  // id -> index into wpisy_
    stare.reserve(int(wpisy_.size()));
    for (int k = 0; k < int(wpisy_.size()); ++k)
        stare.insert(wpisy_[size_t(k)].id, k);

    Malarz m{u_.uklad, u_.skalaPtNaMetr, u_.dpr, etykiety, geometrie};
    std::vector<Wpis> nowe;
    // zostal marks old entries matched by a room now; those never matched are cleared as gone.
    std::vector<char> zostal(wpisy_.size(), 0);
    QList<QRectF> obszary;
    int zmian = 0;
    int poprzedni = -1;
    bool calosc = false;
    for (int i = 0; i < pokoje.size(); ++i) {
        const Pomieszczenie& pokoj = pokoje[i];
        if (!naStronie(pokoj, u_.strona))
            continue;
        const Wspolrzedne& pts = stan.pts(pokoj);
        const bool swieci = stan.swieci(pokoj);
        const auto it = stare.constFind(pokoj.id);
        // Walls that look as they did leave only the label to paint again (a new name, new
        // parameters).
        bool teSameSciany = false;
        if (it != stare.cend()) {
            const int k = *it;
            // Rooms kept must keep their stacking; one met twice is no longer one room.
            if (k < poprzedni || zostal[size_t(k)]) {
                calosc = true;
                break;
            }
            poprzedni = k;
            zostal[size_t(k)] = 1;
            const Wpis& w = wpisy_[size_t(k)];
            const Pomieszczenie& byl = std::as_const(pokoje_)[w.indeks];
            // Walls look the same when colour, highlight and points all match; when the whole room
            // is equal as well, its old rectangles are kept and nothing is repainted.
            teSameSciany = byl.rgb == pokoj.rgb && w.swieci == swieci && stan_.pts(byl) == pts;
            if (teSameSciany && byl == pokoj) {
                nowe.push_back({pokoj.id, i, w.obrys, w.etykieta, swieci});
                continue;
            }
            // Old places are cleared: the outline only when the walls changed, the label always.
            if (!teSameSciany)
                obszary.append(w.obrys);
            obszary.append(w.etykieta);
        }
        // Past kMaksZmian changed rooms, the whole picture is drawn again instead of a region.
        if (++zmian > kMaksZmian) {
            calosc = true;
            break;
        }
        PokojNaStronie r = polozenie(pokoj, pts, swieci, m);
        dodajEtykiete(r, pokoj, m);
        nowe.push_back({pokoj.id, i, r.obrys, r.etykieta, swieci});
        if (!teSameSciany)
            obszary.append(r.obrys);
        obszary.append(r.etykieta);
    }
    // Entries no longer matched leave their outline and label to be cleared; skipped when
    // everything is redrawn anyway.
    for (size_t k = 0; k < wpisy_.size() && !calosc; ++k)
        if (!zostal[k]) {
            obszary.append(wpisy_[k].obrys);
            obszary.append(wpisy_[k].etykieta);
        }

    // Stored first, since rysujWszystko and the repaint below read pokoje_ and stan_.
    pokoje_ = pokoje;
    stan_ = stan;
    if (calosc) {
        rysujWszystko(etykiety, geometrie);
        return true;
    }
    wpisy_ = std::move(nowe);
    // The areas in whole pixels of the picture; large ones are drawn anew as a whole.
    QRegion region;
    const QRect cale(QPoint(0, 0), okno_.size());
    // Each area grows by a pixel to take in the antialiased edge, and is cut to the picture.
    for (const QRectF& r : obszary)
        region += wObrazie(r, u_.dpr, okno_.topLeft()).adjusted(-1, -1, 1, 1).intersected(cale);
    if (region.isEmpty())
        return false;
    qint64 pole = 0;
    // A QRegion's rectangles do not overlap, so their sum is the covered area, which is checked
    // against kMaksUdzial of the picture.
    for (const QRect& r : region)
        pole += qint64(r.width()) * r.height();
    if (double(pole) > kMaksUdzial * double(cale.width()) * cale.height()) {
        rysujWszystko(etykiety, geometrie);
        return true;
    }

    // Cleared, then every room that meets the area painted again in its place in the stack.
    QPainter q(&obraz_);
    // The region is in device pixels and the painter, not yet translated, works in logical ones,
    // hence the 1/dpr.
    q.setClipRegion(QTransform::fromScale(1 / u_.dpr, 1 / u_.dpr).map(region));
    // Source writes the transparency itself; under SourceOver a transparent fill would leave the
    // old rooms in place.
    q.setCompositionMode(QPainter::CompositionMode_Source);
    q.fillRect(obraz_.rect(), Qt::transparent);
    q.setCompositionMode(QPainter::CompositionMode_SourceOver);
    naStronie(q, okno_, u_.dpr);
    // A room whose walls stay off the area gets only its label, and the other way round:
    // clipped away, the rest would paint nothing.
    for (const Wpis& w : wpisy_) {
        const bool sciany = region.intersects(wObrazie(w.obrys, u_.dpr, okno_.topLeft()));
        const bool etykieta = region.intersects(wObrazie(w.etykieta, u_.dpr, okno_.topLeft()));
        if (!sciany && !etykieta)
            continue;
        const Pomieszczenie& pokoj = std::as_const(pokoje_)[w.indeks];
        const Wspolrzedne& pts = stan_.pts(pokoj);
        // Geometry and label are looked up again from the caches, since wpisy_ holds only
        // rectangles.
        PokojNaStronie r = polozenie(pokoj, pts, w.swieci, m);
        dodajEtykiete(r, pokoj, m);
        malujPokoj(q, pokoj, pts, w.swieci, r, u_.uklad, sciany, etykieta);
    }
    return true;
}

// ---- the layer ----

WarstwaPomieszczen::WarstwaPomieszczen() : geometrie_(std::make_shared<GeometrieObrysow>()) {}

void WarstwaPomieszczen::rysuj(QPainter& p, int strona, const UkladStrony& uklad)
{
    // With no obraz callback, or one returning null, nothing is painted.
    if (!obraz)
        return;
    if (const ObrazPomieszczen* o = obraz())
        rysuj(p, *o, strona, uklad);
}

QRectF WarstwaPomieszczen::rysujZObrazu(QPainter& p, const ObrazPomieszczen& o, const StanPokoi& stan,
                                        UstawieniaObrazuPokoi u, const QRectF& widoczne)
{
    // miejsceObrazu gives the page's picture size, the visible part and the window to draw;
    // without it, or with bezObrazow, an empty rectangle comes back and the caller paints every
    // room directly.
    const std::optional<MiejsceObrazu> miejsce =
        bezObrazow ? std::nullopt : miejsceObrazu(p, u.uklad, u.dpr, widoczne, kMaksPikseliObrazu, kMaksPikseliOkna);
    if (!miejsce)
        return {};
    const auto [strona, widac, okno] = *miejsce;
    u.piksele = strona;
    // A window as big as the page makes a whole-page picture, kept in obrazy_; smaller windows are
    // kept in okna_.
    const bool calaStrona = okno.size() == strona;
    QHash<int, Obraz>& moje = calaStrona ? obrazy_ : okna_;
    // chciane_ keeps the wanted zoom and the visible part for each page, for przyjmij.
    chciane_.insert(u.strona, {u.uklad.skala, widac});

    auto it = moje.find(u.strona);
    // A picture fits when its settings equal u and its window holds the visible part; it is
    // brought up to date in place before being drawn.
    if (it != moje.end() && it->obraz.ustawienia() == u && it->obraz.okno().contains(widac)) {
        it->obraz.uaktualnij(o.pomieszczenia, stan, etykiety_, *geometrie_);
        const QRectF pokryte = it->obraz.miejsce(u.uklad.skala);
        p.drawImage(pokryte.topLeft(), it->obraz.obraz());
        // Panned towards the window's edge: the next window is drawn meanwhile.
        if (!gleboko(it->obraz.okno(), widac, strona))
            zamow(o.pomieszczenia, stan, u, okno);
        it->uzyty = klatka_;
        return pokryte;
    }

    // A new zoom, or panned out of the window: a picture drawn for another one stands in,
    // scaled like the tiles' preview, while the worker draws it sharp. The one that covers the
    // screen at the nearest zoom is taken.
    Obraz* zastepczy = zastepczyObraz({&obrazy_, &okna_}, u.strona, u, widoczne);
    if (zastepczy) {
        zastepczy->obraz.uaktualnij(o.pomieszczenia, stan, etykiety_, *geometrie_);
        const QRectF pokryte = zastepczy->obraz.miejsce(u.uklad.skala);
        rysujZastepczy(p, pokryte, zastepczy->obraz.obraz());
        zastepczy->uzyty = klatka_;
        zamow(o.pomieszczenia, stan, u, okno);
        ostry_ = false;
        return pokryte;
    }
    if (!calaStrona) {
        // Deep in a page with nothing to stand in: what is on screen is painted directly, a
        // fraction of the window, while the worker draws the window.
        zamow(o.pomieszczenia, stan, u, okno);
        return {};
    }
    // A whole page with nothing to stand in is drawn now, on this thread.
    it = obrazy_.insert(u.strona, Obraz{ObrazPokoi::narysuj(o.pomieszczenia, stan, u, okno, etykiety_, *geometrie_), klatka_});
    ograniczObrazy(obrazy_, u.strona, kMaksPikseliObrazu);
    const QRectF pokryte = it->obraz.miejsce(u.uklad.skala);
    p.drawImage(pokryte.topLeft(), it->obraz.obraz());
    // The returned rectangle, in page pixels, is what the picture covers; rysuj paints the rest
    // directly.
    return pokryte;
}

void WarstwaPomieszczen::zamow(const QList<Pomieszczenie>& pokoje, const StanPokoi& stan, const UstawieniaObrazuPokoi& u,
                               QRect okno)
{
    // One picture at a time; the paint after it arrives asks for what is wanted by then.
    if (tlo_.pracuje())
        return;
    // The worker reads its own copies: the list and the labels are shared until this thread
    // changes them; the outlines' geometry is guarded.
    tlo_.zlec(
        [pokoje, stan, u, okno, etykiety = etykiety_, geometrie = geometrie_]() mutable {
            // The copy of etykiety_ gains the labels laid out while drawing and travels back with
            // the picture.
            Wynik w{ObrazPokoi::narysuj(pokoje, stan, u, okno, etykiety, *geometrie), {}};
            w.etykiety = std::move(etykiety);
            return w;
        },
        [this](Wynik&& w) { przyjmij(std::move(w)); });
}

void WarstwaPomieszczen::przyjmij(Wynik&& w)
{
    etykiety_.dolacz(w.etykiety);
    const UstawieniaObrazuPokoi u = w.obraz.ustawienia();
    // As in rysujZObrazu, whole page or window is told by comparing the window's size with the
    // page's picture size.
    const bool calaStrona = w.obraz.okno().size() == u.piksele;
    // klatka_ is advanced and handed over together with what was last wanted for that page;
    // odswiez then asks for a paint.
    przyjmijObraz(calaStrona ? obrazy_ : okna_, u.strona, std::move(w.obraz), chciane_.value(u.strona), u.piksele, ++klatka_,
                  calaStrona ? kMaksPikseliObrazu : kMaksPikseliOkna);
    if (odswiez)
        odswiez();
}

void WarstwaPomieszczen::rysuj(QPainter& p, const ObrazPomieszczen& o, int strona, const UkladStrony& uklad)
{
    ++klatka_;
    etykiety_.nastepnaKlatka();
    ostry_ = true;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // What lies outside both the page's clip and the device is never seen.
    QRectF widoczne = p.transform().inverted().mapRect(QRectF(0, 0, p.device()->width(), p.device()->height()));
    if (p.hasClipping())
        widoczne = widoczne.intersected(p.clipBoundingRect());
    widoczne = widoczne.intersected(QRectF(0, 0, uklad.szer * uklad.skala, uklad.wys * uklad.skala));
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;

    StanPokoi stan{o.podswietlone, o.edytowane, o.obrysEdytowanego};
    const Pomieszczenie* edytowany = nullptr;
    // The edited room is looked for on this page only; with duplicate ids, the last match wins.
    for (const Pomieszczenie& pokoj : o.pomieszczenia)
        if (o.edytowane && pokoj.id == *o.edytowane && naStronie(pokoj, strona))
            edytowany = &pokoj;
    // A page without rooms needs no picture: a transparent one would only cost a blend every frame.
    const bool sa = std::any_of(o.pomieszczenia.begin(), o.pomieszczenia.end(), [&](const Pomieszczenie& pokoj) { return naStronie(pokoj, strona); });
    if (o.widoczne && sa && !widoczne.isEmpty()) {
        // piksele is left empty here; rysujZObrazu fills it from miejsceObrazu.
        const QRectF pokryte = rysujZObrazu(p, o, stan, UstawieniaObrazuPokoi{strona, uklad, dpr, o.skalaPtNaMetr, {}}, widoczne);
        // What the picture did not cover is painted directly, rooms off it passed over (unless
        // their label, which may stick out of them, is seen).
        const QRegion reszta = pokryte.isEmpty() ? QRegion(widoczne.toAlignedRect())
                                                 : QRegion(widoczne.toAlignedRect()) - QRegion(pokryte.toAlignedRect());
        if (!reszta.isEmpty()) {
            p.save();
            // With nothing covered, the whole visible area is painted and needs no extra clip.
            if (!pokryte.isEmpty())
                p.setClipRegion(reszta, Qt::IntersectClip);
            Malarz m{uklad, o.skalaPtNaMetr, dpr, etykiety_, *geometrie_};
            for (const Pomieszczenie& pokoj : o.pomieszczenia) {
                if (!naStronie(pokoj, strona))
                    continue;
                const Wspolrzedne& pts = stan.pts(pokoj);
                PokojNaStronie r = polozenie(pokoj, pts, stan.swieci(pokoj), m);
                // A room off the remaining area is still painted when its label, centred on it and
                // possibly wider, reaches in.
                const bool widac = reszta.intersects(r.obrys.toAlignedRect());
                dodajEtykiete(r, pokoj, m);
                if (widac || reszta.intersects(r.etykieta.toAlignedRect()))
                    malujPokoj(p, pokoj, pts, stan.swieci(pokoj), r, uklad);
            }
            p.restore();
        }
    }

    // Vertex-editing aids.
    if (o.widoczne && edytowany) {
        // The outline being edited, when given, is shown in place of the stored one, with a
        // crosshair at each vertex and the active one marked.
        const Wspolrzedne& pts = o.obrysEdytowanego ? *o.obrysEdytowanego : edytowany->pts;
        const QPolygonF w = naEkran(pts, uklad);
        const QColor c = kolor(edytowany->rgb);
        for (int i = 0; i < w.size(); ++i)
            celownik(p, w[i], c, i == o.aktywnyWierzcholek);
        // A green ring marks the point only when it belongs to a room.
        if (o.znacznik && o.znacznik->pokoj) {
            const QPointF m = uklad.naEkran({o.znacznik->punkt.x, o.znacznik->punkt.y});
            p.setPen(Qt::NoPen);
            p.setBrush(zAlfa(kZielony, 0.18));
            p.drawEllipse(m, 10.0, 10.0);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kZielony, 1.6));
            p.drawEllipse(m, 10.0, 10.0);
        }
        // While adding, the edited outline gets a green halo, and the preview point a ring and
        // crosshair.
        if (o.dodawanie) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(zAlfa(kZielony, 0.3), 6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.drawPolygon(w);
            p.setPen(QPen(zAlfa(kZielony, 0.9), 1.2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.drawPolygon(w);
            if (o.podgladDodania) {
                const QPointF m = uklad.naEkran({o.podgladDodania->x, o.podgladDodania->y});
                p.setPen(QPen(kZielony, 1.4));
                p.drawEllipse(m, 9.0, 9.0);
                celownik(p, m, kZielony, true);
            }
        }
    }

    // The scale segment, shown even with outlines hidden.
    if (!o.punktySkali.empty() && o.stronaSkali == strona) {
        QVector<QPointF> s;
        for (const PunktPdf& q : o.punktySkali)
            s.append(uklad.naEkran({q.x, q.y}));
        // Only the first two points are joined; every point gets a white dot.
        if (s.size() >= 2) {
            p.setPen(QPen(zAlfa(kPomaranczowy, 0.9), 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(s[0], s[1]);
        }
        for (const QPointF& q : s) {
            p.setBrush(Qt::white);
            p.setPen(QPen(kPomaranczowy, 2.5));
            p.drawEllipse(q, 5.5, 5.5);
        }
        p.setBrush(Qt::NoBrush);
    }

    // The outline in progress, on its own page only.
    if (o.widoczne && !o.obrys.empty() && o.stronaObrysu == strona) {
        const QColor c = kolor(o.kolorNowego);
        QPolygonF w;
        for (const PunktPdf& q : o.obrys)
            w.append(uklad.naEkran({q.x, q.y}));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPolyline(w);
        // From three corners on, a faint line closes the shape; the first corner is drawn larger
        // and filled.
        if (w.size() >= 3) {
            p.setPen(QPen(zAlfa(c, 0.45), 1));
            p.drawLine(w.last(), w.first());
        }
        for (int i = 0; i < w.size(); ++i) {
            if (i == 0) {
                p.setBrush(c);
                p.setPen(QPen(Qt::white, 1.4));
                p.drawEllipse(w[i], 6.0, 6.0);
            } else {
                p.setBrush(Qt::white);
                p.setPen(QPen(c, 2));
                p.drawEllipse(w[i], 4.0, 4.0);
            }
        }
        p.setBrush(Qt::NoBrush);
        if (o.hover) {
            // A hover snapped to a room is green; otherwise it takes the new room's colour at 75%.
            const bool trzymany = o.hover->pokoj.has_value();
            const QColor h = trzymany ? kZielony : zAlfa(c, 0.75);
            const QPointF m = uklad.naEkran({o.hover->punkt.x, o.hover->punkt.y});
            const QPointF od = w.last();
            const double d = std::hypot(m.x() - od.x(), m.y() - od.y());
            if (d > 1) {
                // The dashes take 55% of h's alpha: 0.55 for green, about 0.41 for the 75% colour.
                p.setPen(QPen(zAlfa(h, 0.55 * h.alphaF()), 1.2));
                const QPointF kier = (m - od) / d;
                // The dashed preview runs from the last corner to the cursor, and only when they
                // are over a pixel apart.
                for (const auto& [a, b] : kreskiPodgladu(d))
                    p.drawLine(od + kier * a, od + kier * b);
            }
            if (trzymany) {
                p.setPen(Qt::NoPen);
                p.setBrush(zAlfa(h, 0.18));
                p.drawEllipse(m, 9.0, 9.0);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(h, 1.6));
                p.drawEllipse(m, 9.0, 9.0);
            }
            // A small cross with a centre dot marks the cursor.
            p.setPen(QPen(h, 1.4));
            p.drawLine(m - QPointF(5, 0), m + QPointF(5, 0));
            p.drawLine(m - QPointF(0, 5), m + QPointF(0, 5));
            p.setPen(Qt::NoPen);
            p.setBrush(h);
            p.drawEllipse(m, 1.6, 1.6);
        }
    }
    p.restore();
}
