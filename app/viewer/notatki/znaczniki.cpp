#include "app/viewer/notatki/znaczniki.h"

#include "app/viewer/notatki/note_style.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>


namespace {

// A font of exactly `px` pixels: point sizes are converted with the device's resolution so
// that the system's text scaling does not enlarge the numbers.
QFont czcionkaPikseli(const QPainter& p, double px)
{
    QFont f;
    f.setBold(true);
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96.0;
    f.setPointSizeF(px * 72.0 / (dpi > 0 ? dpi : 96.0));
    return f;
}

// A soft shadow: a few widening discs at falling opacity, 1 pixel below the mark.
void cien(QPainter& p, QPointF srodek, double r)
{
    p.setPen(Qt::NoPen);
    for (int i = 2; i >= 0; --i) {
        p.setBrush(QColor(0, 0, 0, 64 / (i + 2)));
        p.drawEllipse(srodek + QPointF(0, 1), r + i * 0.7, r + i * 0.7);
    }
}

} // namespace

QRectF poleBadge(QPointF srodek, double srednica)
{
    const double r = srednica / 2;
    const QPointF rog = srodek + QPointF(r + 3, r + 3);
    return QRectF(rog.x() - kBadgeGlosu, rog.y() - kBadgeGlosu, kBadgeGlosu, kBadgeGlosu);
}

void rysujGlosnik(QPainter& p, const QRectF& pole, const QColor& kolor)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double u = pole.width() / 9.0;
    auto pt = [&](double x, double y) { return QPointF(pole.left() + x * u, pole.top() + y * u); };
    QPainterPath g;
    g.moveTo(pt(0.5, 3));
    g.lineTo(pt(2.5, 3));
    g.lineTo(pt(5, 0.8));
    g.lineTo(pt(5, 8.2));
    g.lineTo(pt(2.5, 6));
    g.lineTo(pt(0.5, 6));
    g.closeSubpath();
    p.fillPath(g, kolor);
    p.setPen(QPen(kolor, qMax(0.8, 0.9 * u), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(pt(4.6, 2.6), pt(7.6, 6.4)), -60 * 16, 120 * 16);
    p.restore();
}

namespace {

// The mark's disc (shadow, fill, white rim, voice badge) and its number, drawn with vectors
// and text.
void rysujKolo(QPainter& p, QPointF srodek, const QColor& kolor, bool glos, double srednica)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double r = srednica / 2;
    cien(p, srodek, r);
    p.setBrush(kolor);
    p.setPen(QPen(Qt::white, 1.6));
    p.drawEllipse(srodek, r - 0.8, r - 0.8);
    if (glos) {
        const QRectF b = poleBadge(srodek, srednica);
        p.setBrush(Qt::white);
        p.setPen(QPen(kolor, 1.2));
        p.drawEllipse(b.adjusted(0.6, 0.6, -0.6, -0.6));
        rysujGlosnik(p, QRectF(b.center() - QPointF(4.5, 4.5), QSizeF(9, 9)), kolor);
    }
    p.restore();
}

void rysujNumer(QPainter& p, QPointF srodek, int64_t nr, double srednica)
{
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    const double r = srednica / 2;
    p.setPen(Qt::white);
    p.setFont(czcionkaPikseli(p, rozmiarCzcionkiNumeru(nr) * srednica / kSrednicaZnacznika));
    p.drawText(QRectF(srodek.x() - r, srodek.y() - r, srednica, srednica), Qt::AlignCenter, QString::number(nr));
    p.restore();
}

// Even size around the centre, so that the centre falls on a pixel corner.
int bokObrazu(double srednica)
{
    return 2 * int(std::ceil(srednica / 2 + 4));
}

QImage pustyObraz(int bok, double dpr)
{
    QImage img(QSize(bok, bok) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

struct KluczKola {
    QRgb kolor;
    bool glos;
    int srednica;  // hundredths of a pixel
    int dpr;       // hundredths
    friend bool operator==(const KluczKola&, const KluczKola&) = default;
};

size_t qHash(const KluczKola& k, size_t seed = 0)
{
    return qHashMulti(seed, k.kolor, k.glos, k.srednica, k.dpr);
}

struct KluczNumeru {
    int64_t nr;
    int srednica;
    int dpr;
    friend bool operator==(const KluczNumeru&, const KluczNumeru&) = default;
};

size_t qHash(const KluczNumeru& k, size_t seed = 0)
{
    return qHashMulti(seed, k.nr, k.srednica, k.dpr);
}

struct Numer {
    QImage obraz;        // white text, cut to its pixels
    QPointF przesuniecie;  // of the picture's corner from the mark's centre
};

// Marks are drawn once into small pictures and copied afterwards: a plan of thousands of notes
// would otherwise lay out thousands of texts in every frame. Discs are few (one per colour);
// numbers are cut to their pixels so that thousands of them stay in the processor's cache.
const QImage& obrazKola(const QColor& kolor, bool glos, double srednica, double dpr)
{
    thread_local QHash<KluczKola, QImage> pamiec;
    const KluczKola k{kolor.rgba(), glos, int(std::lround(srednica * 100)), int(std::lround(dpr * 100))};
    auto it = pamiec.find(k);
    if (it != pamiec.end())
        return it.value();
    if (pamiec.size() > 1000)
        pamiec.clear();
    const int bok = bokObrazu(srednica);
    QImage img = pustyObraz(bok, dpr);
    {
        QPainter q(&img);
        rysujKolo(q, QPointF(bok / 2.0, bok / 2.0), kolor, glos, srednica);
    }
    return pamiec.insert(k, std::move(img)).value();
}

const Numer& obrazNumeru(int64_t nr, double srednica, double dpr)
{
    thread_local QHash<KluczNumeru, Numer> pamiec;
    const KluczNumeru k{nr, int(std::lround(srednica * 100)), int(std::lround(dpr * 100))};
    auto it = pamiec.find(k);
    if (it != pamiec.end())
        return it.value();
    if (pamiec.size() > 50000)
        pamiec.clear();
    const int bok = bokObrazu(srednica);
    QImage img = pustyObraz(bok, dpr);
    {
        QPainter q(&img);
        rysujNumer(q, QPointF(bok / 2.0, bok / 2.0), nr, srednica);
    }
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* w = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(w[x])) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    Numer n;
    if (x1 >= 0) {
        n.obraz = img.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        n.obraz.setDevicePixelRatio(dpr);
        n.przesuniecie = QPointF(x0 / dpr - bok / 2.0, y0 / dpr - bok / 2.0);
    }
    return pamiec.insert(k, std::move(n)).value();
}

} // namespace

void rysujZnacznik(QPainter& p, QPointF srodek, int64_t nr, const QColor& kolor, bool glos, bool podswietlony,
                   double srednica)
{
    const double r = srednica / 2;
    if (podswietlony) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const double rp = r + kPierscienOdstep;
        // The glow: the note colour fading outwards from the ring (blur 12, spread 3).
        for (int i = 12; i >= 1; i -= 2) {
            QColor c = kolor;
            c.setAlpha(150 * (13 - i) / 13 / 3);
            p.setPen(QPen(c, 3 + 2 * i));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(srodek, rp, rp);
        }
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(srodek, rp, rp);
        p.restore();
    }
    const QTransform t = p.transform();
    if (t.type() > QTransform::TxTranslate || !p.device()) {
        rysujKolo(p, srodek, kolor, glos, srednica);
        rysujNumer(p, srodek, nr, srednica);
        return;
    }
    const double dpr = p.device()->devicePixelRatioF();
    const QImage& kolo = obrazKola(kolor, glos, srednica, dpr);
    const Numer& numer = obrazNumeru(nr, srednica, dpr);
    // The centre on a device pixel corner, so that the copies are never resampled.
    const QPointF naUrzadzeniu = t.map(srodek);
    const QPointF c = QPointF(std::round(naUrzadzeniu.x() * dpr) / dpr, std::round(naUrzadzeniu.y() * dpr) / dpr) -
                      QPointF(t.dx(), t.dy());
    const double pol = kolo.width() / dpr / 2;
    p.drawImage(c - QPointF(pol, pol), kolo);
    if (!numer.obraz.isNull())
        p.drawImage(c + numer.przesuniecie, numer.obraz);
}

QRectF polePinezki(QPointF punkt, double rozmiar)
{
    return QRectF(punkt.x() - rozmiar / 2, punkt.y() - rozmiar, rozmiar, rozmiar);
}

void rysujPinezke(QPainter& p, QPointF punkt, double rozmiar)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = polePinezki(punkt, rozmiar);
    const double u = rozmiar / 24.0;
    auto pt = [&](double x, double y) { return QPointF(b.left() + x * u, b.top() + y * u); };
    // A map pin: a round head narrowing to its point at the bottom centre.
    QPainterPath g;
    g.moveTo(pt(12, 24));
    g.cubicTo(pt(8, 17), pt(4, 13.5), pt(4, 9));
    g.arcTo(QRectF(pt(4, 1), pt(20, 17)), 180, -180);
    g.cubicTo(pt(20, 13.5), pt(16, 17), pt(12, 24));
    g.closeSubpath();
    QPainterPath otwor;
    otwor.addEllipse(pt(12, 9), 3 * u, 3 * u);
    p.fillPath(g.subtracted(otwor), QColor(0xFF1E88E5));
    p.restore();
}

namespace {

struct KluczMiniatury {
    qint64 obraz;
    QSize rozmiar;
    int dpr;  // hundredths
    friend bool operator==(const KluczMiniatury&, const KluczMiniatury&) = default;
};

size_t qHash(const KluczMiniatury& k, size_t seed = 0)
{
    return qHashMulti(seed, k.obraz, k.rozmiar.width(), k.rozmiar.height(), k.dpr);
}

// The thumbnail at exactly its size on screen, scaled once from the nearest larger level and
// copied in later frames.
constexpr qint64 kMaksBajtowMiniatur = 64ll << 20;

const QImage& obrazMiniatury(const Thumb& t, QSize piksele, double dpr)
{
    thread_local QHash<KluczMiniatury, QImage> pamiec;
    thread_local qint64 bajty = 0;
    const KluczMiniatury k{t.obraz.cacheKey(), piksele, int(std::lround(dpr * 100))};
    auto it = pamiec.find(k);
    if (it != pamiec.end())
        return it.value();
    // Zooming makes new sizes in every frame; old ones are dropped wholesale. Each thread that
    // paints notes (the UI and the workers drawing a new zoom) keeps its own.
    if (pamiec.size() > 4000 || bajty > kMaksBajtowMiniatur) {
        pamiec.clear();
        bajty = 0;
    }
    const QImage* zrodlo = &t.obraz;
    for (const QImage& m : t.mipy)
        if (m.width() >= piksele.width() && m.height() >= piksele.height())
            zrodlo = &m;
    QImage img = zrodlo->scaled(piksele, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    img.setDevicePixelRatio(dpr);
    bajty += img.sizeInBytes();
    return pamiec.insert(k, std::move(img)).value();
}

} // namespace

void rysujMiniature(QPainter& p, const QRectF& naEkranie, const Thumb& t, double skalaStrony)
{
    p.save();
    const QTransform tr = p.transform();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize piksele = (naEkranie.size() * dpr).toSize();
    if (tr.type() <= QTransform::TxTranslate && !piksele.isEmpty() && piksele.width() <= 4096 &&
        piksele.height() <= 4096) {
        p.drawImage(naEkranie.topLeft(), obrazMiniatury(t, piksele, dpr));
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(naEkranie, t.obraz);
    }
    // The border as four bands inside the picture: a stroked outline costs far more per frame.
    const double g = gruboscRamkiMiniatury(skalaStrony);
    const QRectF& r = naEkranie;
    const QColor szary(0xFF8C8C8C);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), g), szary);
    p.fillRect(QRectF(r.left(), r.bottom() - g, r.width(), g), szary);
    p.fillRect(QRectF(r.left(), r.top() + g, g, r.height() - 2 * g), szary);
    p.fillRect(QRectF(r.right() - g, r.top() + g, g, r.height() - 2 * g), szary);
    p.restore();
}

bool trafiaZnacznik(QPointF srodek, QPointF punkt, bool glos, double srednica)
{
    const QPointF d = punkt - srodek;
    if (std::hypot(d.x(), d.y()) <= srednica / 2)
        return true;
    return glos && poleBadge(srodek, srednica).contains(punkt);
}

const Thumb* miniaturaNotatki(const Note& n, const WidokNotatek& w)
{
    if (!w.miniatury || !n.photo || n.photo->isEmpty())
        return nullptr;
    if (w.zdjecia) {
        const auto it = w.zdjecia->constFind(*n.photo);
        return it == w.zdjecia->constEnd() ? nullptr : &it.value();
    }
    return w.cache ? w.cache->thumb(*n.photo) : nullptr;
}

std::optional<QRectF> prostokatMiniatury(const Note& n, const StronaNotatek& s, const WidokNotatek& w)
{
    const Thumb* t = miniaturaNotatki(n, w);
    if (!t)
        return std::nullopt;
    const QRectF pdf = thumbRectPdf(t->aspect, s.cwierciObrotu, w.rozmiarMiniaturyPt, s.szerPdf, s.wysPdf, n.x - s.x0, n.y - s.y0);
    return s.prostokatNaEkran(pdf);
}

bool notatkaNaStronie(const Note& n, const StronaNotatek& s, const WidokNotatek& w)
{
    return n.page == s.page && (!w.widoczna || w.widoczna(n));
}

void rysujMiniatureNotatki(QPainter& p, const Note& n, const QRectF& naEkranie, const StronaNotatek& s,
                           const WidokNotatek& w)
{
    if (const Thumb* t = miniaturaNotatki(n, w))
        rysujMiniature(p, naEkranie, *t, s.skala);
}

void rysujZnacznikNotatki(QPainter& p, const Note& n, const StronaNotatek& s, const WidokNotatek& w)
{
    rysujZnacznik(p, s.naEkran(n.x, n.y), n.nr, noteColorFor(n), n.audio && !n.audio->isEmpty(), w.podswietlona == n.nr);
}

QRectF zasiegZnacznika(QPointF srodek)
{
    // The ring's glow reaches ~36 px out; the centre is snapped to a pixel on top of that.
    return QRectF(srodek.x() - 40, srodek.y() - 40, 80, 80);
}

QRectF zasiegMiniatury(const QRectF& naEkranie)
{
    // The picture is placed at a rounded corner and its size rounded to whole pixels.
    return naEkranie.adjusted(-2, -2, 2, 2);
}

void rysujNotatkiStrony(QPainter& p, const QList<Note>& notatki, const StronaNotatek& s, const WidokNotatek& w)
{
    const QRectF okno = p.clipBoundingRect();
    const bool przytnij = p.hasClipping() && !okno.isEmpty();
    for (const Note& n : notatki) {
        if (!notatkaNaStronie(n, s, w))
            continue;
        if (const auto r = prostokatMiniatury(n, s, w); r && (!przytnij || zasiegMiniatury(*r).intersects(okno)))
            rysujMiniatureNotatki(p, n, *r, s, w);
    }
    for (const Note& n : notatki) {
        if (!notatkaNaStronie(n, s, w))
            continue;
        // Zoomed in, most marks lie outside the area being painted.
        if (przytnij && !okno.intersects(zasiegZnacznika(s.naEkran(n.x, n.y))))
            continue;
        rysujZnacznikNotatki(p, n, s, w);
    }
}

std::optional<Trafienie> trafienieNaStronie(const QList<Note>& notatki, const StronaNotatek& s, const WidokNotatek& w,
                                            QPointF punkt)
{
    for (int i = int(notatki.size()) - 1; i >= 0; --i) {
        const Note& n = notatki[i];
        if (notatkaNaStronie(n, s, w) && trafiaZnacznik(s.naEkran(n.x, n.y), punkt, n.audio && !n.audio->isEmpty()))
            return Trafienie{Trafienie::Co::znacznik, i};
    }
    for (int i = int(notatki.size()) - 1; i >= 0; --i) {
        const Note& n = notatki[i];
        if (!notatkaNaStronie(n, s, w))
            continue;
        if (const auto r = prostokatMiniatury(n, s, w); r && r->contains(punkt))
            return Trafienie{Trafienie::Co::miniatura, i};
    }
    return std::nullopt;
}
