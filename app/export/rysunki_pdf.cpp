/*
 * Paints the overlay of the annotated PDF. Strokes and rooms are mapped from stored user-space
 * points through StronaWypalania::naRysunek. Labels use the export font. Media icons are built
 * from shapes placed relative to a disc, and helpers place the workbook icon. The font bytes are
 * read once per process (wczytajCzcionkePdf) and registered with Qt once (rodzinaCzcionki) under a
 * mutex, so several export threads may ask for them at once. czcionka falls back to Helvetica when
 * nothing was registered.
 */
#include "app/export/rysunki_pdf.h"

#include "app/model/pomieszczenia.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

std::optional<QByteArray> czytajCzcionke(const QString& plik)
{
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray b = f.readAll();
    // A file of 32 bytes or fewer counts as unreadable, so the caller moves on to the next font.
    if (b.size() <= 32)
        return std::nullopt;
    return b;
}

// The family of the export's font once it is registered with Qt; empty when none loaded.
QString rodzinaCzcionki()
{
    // The mutex guards the one-time registration against concurrent callers on export threads.
    static QMutex blokada;
    static std::optional<QString> rodzina;
    QMutexLocker l(&blokada);
    if (!rodzina) {
        // This is set to empty before loading, so a failed load is remembered and never retried on
        // later calls.
        rodzina = QString();
        if (const auto bajty = wczytajCzcionkePdf()) {
            const int id = QFontDatabase::addApplicationFontFromData(*bajty);
            const QStringList rodziny = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            if (!rodziny.isEmpty())
                *rodzina = rodziny.first();
        }
    }
    return *rodzina;
}

QFont czcionka(double pt)
{
    const QString r = rodzinaCzcionki();
    QFont f(r.isEmpty() ? QStringLiteral("Helvetica") : r);
    f.setPointSizeF(pt);
    f.setKerning(false);
    return f;
}

QColor kolorKreski(int64_t c)
{
    // Only the low 24 bits are used as RGB, and alpha is forced opaque. For example, a stored
    // 0x12FF0000 becomes opaque red, 0xFFFF0000.
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (static_cast<uint32_t>(c) & 0xFFFFFFu)));
}

// Turns a point about the icon's centre by the page rotation.
QPointF obrocIkonepdf(QPointF pkt, QPointF c, int obrot)
{
    const double t = obrot * M_PI / 180.0;
    // For the four allowed rotations the rounding makes cos and sin exactly -1, 0 or 1, so icons
    // are not skewed by floating error. For 90°, cs=0 and sn=1, so a point 1 pt right of the
    // centre moves to 1 pt above it (y grows downward).
    const double cs = std::round(std::cos(t)), sn = std::round(std::sin(t));
    const double dx = pkt.x() - c.x(), dy = pkt.y() - c.y();
    return {c.x() + dx * cs + dy * sn, c.y() - dx * sn + dy * cs};
}

// Offsets across from the icon's left edge and down from its centre, turned.
struct UkladIkony {
    QPointF c;
    double s;
    double L;
    int obrot;
    // a runs across from the disc's left edge L and b runs down from the centre, both in units of
    // the disc size s. For example, with s=12, a=0.5 lands at L+6, which is the centre's x.
    QPointF pkt(double a, double b) const { return obrocIkonepdf(QPointF(L + a * s, c.y() + b * s), c, obrot); }
    QPolygonF wielokat(std::initializer_list<std::pair<double, double>> punkty) const
    {
        QPolygonF w;
        for (const auto& [a, b] : punkty)
            w << pkt(a, b);
        return w;
    }
};

UkladIkony tarczaIkony(QPainter& p, const QRectF& pole, const QColor& c, int obrot)
{
    // The disc fits the shorter side of the box and is centred in it. L is the disc's left edge,
    // not the box's.
    const double s = std::min(pole.width(), pole.height());
    const QPointF srodek = pole.center();
    p.setPen(QPen(c, 0.07 * s));
    p.setBrush(Qt::white);
    p.drawEllipse(srodek, s / 2, s / 2);
    return UkladIkony{srodek, s, srodek.x() - s / 2, obrot};
}

void wypelnij(QPainter& p, const QPolygonF& w, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(w);
}

} // namespace

std::optional<QByteArray> wczytajCzcionkePdf()
{
    // The function-local static is initialised only once, even with concurrent callers. The data
    // folder is tried only when a QCoreApplication exists, because applicationDirPath needs one.
    static const std::optional<QByteArray> bajty = [] {
        const QString dane = QCoreApplication::applicationDirPath() + QStringLiteral("/data/fonts/Verdana.ttf");
        if (QCoreApplication::instance() && QFile::exists(dane))
            if (auto b = czytajCzcionke(dane))
                return b;
        return czytajCzcionke(QStringLiteral(":/fonts/DejaVuSans.ttf"));
    }();
    return bajty;
}

CzcionkiPdf czcionkiPdf()
{
    return {czcionka(7), czcionka(9)};
}

QPointF polowaDrogi(const std::vector<double>& pts)
{
    // pts holds x,y pairs, so a trailing odd value is ignored.
    const size_t n = pts.size() / 2;
    if (n == 0)
        return {};
    double dlugosc = 0;
    for (size_t i = 1; i < n; ++i)
        dlugosc += std::hypot(pts[2 * i] - pts[2 * i - 2], pts[2 * i + 1] - pts[2 * i - 1]);
    // If every point is the same, the length is zero and the first point is returned.
    if (dlugosc <= 0)
        return {pts[0], pts[1]};
    double zostalo = dlugosc / 2;
    for (size_t i = 1; i < n; ++i) {
        const double ax = pts[2 * i - 2], ay = pts[2 * i - 1], bx = pts[2 * i], by = pts[2 * i + 1];
        const double d = std::hypot(bx - ax, by - ay);
        // The d > 0 test skips repeated points. Example: for (0,0),(4,0),(4,3) the length is 7 and
        // half is 3.5; the first segment has d=4 ≥ 3.5, so t=0.875 and the result is (3.5,0).
        if (d >= zostalo && d > 0) {
            const double t = zostalo / d;
            return {ax + (bx - ax) * t, ay + (by - ay) * t};
        }
        zostalo -= d;
    }
    // This is reached only when rounding leaves zostalo just above the remaining length, so the
    // last point is returned.
    return {pts[2 * n - 2], pts[2 * n - 1]};
}

void rysujKreske(QPainter& p, const StronaWypalania& s, const Stroke& kreska, const QFont& czcionka)
{
    const size_t n = kreska.pts.size() / 2;
    if (n == 0)
        return;
    const QColor kolor = kolorKreski(kreska.color);
    p.setPen(QPen(kolor, kreska.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (n == 1) {
        const QPointF a = s.naRysunek(kreska.pts[0], kreska.pts[1]);
        // A single point becomes a 0.1-pt line, and the round caps turn it into a dot as wide as
        // the pen.
        p.drawLine(a, a + QPointF(0.1, 0));
    } else {
        QPolygonF linia;
        linia.reserve(static_cast<qsizetype>(n));
        for (size_t i = 0; i < n; ++i)
            linia << s.naRysunek(kreska.pts[2 * i], kreska.pts[2 * i + 1]);
        p.drawPolyline(linia);
    }
    const QString nazwa = kreska.nazwa.trimmed();
    if (nazwa.isEmpty())
        return;
    // The midpoint is found in stored coordinates and then mapped. naRysunek is a shift plus a y
    // flip, so it keeps lengths unchanged.
    const QPointF m = polowaDrogi(kreska.pts);
    const QPointF mr = s.naRysunek(m.x(), m.y());
    const double w = QFontMetricsF(czcionka, p.device()).horizontalAdvance(nazwa);
    // The box has 3 pt of padding on each side of the text and is 9 pt tall. Its bottom sits 3 pt
    // above the midpoint, so the name floats just over the line. The fill is white at 204/255
    // opacity.
    const QRectF ramka(mr.x() - (w + 6) / 2, mr.y() - 12, w + 6, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 204));
    p.drawRect(ramka);
    p.setFont(czcionka);
    p.setPen(kolor);
    p.drawText(QRectF(ramka.left() + 3, ramka.top(), w + 3, 9), Qt::AlignLeft | Qt::AlignVCenter, nazwa);
}

QString tekstPola(double m2)
{
    return QString::number(m2, 'f', 2).replace(u'.', u',') + QStringLiteral(" m²");
}

void rysujPomieszczenie(QPainter& p, const StronaWypalania& s, const Pomieszczenie& pom,
                        std::optional<double> skalaPtNaMetr, const QFont& czcionka)
{
    const int n = pom.liczbaWierzcholkow();
    // Two or fewer vertices make no area, so nothing is drawn, not even the label.
    if (n <= 2)
        return;
    const QColor kolor = kolorKreski(pom.rgb);
    QPolygonF obrys;
    for (int i = 0; i < n; ++i)
        obrys << s.naRysunek(pom.pts[2 * i], pom.pts[2 * i + 1]);
    p.setPen(QPen(kolor, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(obrys);
    const PunktPdf c = srodekWielokata(pom.pts);
    const QPointF cr = s.naRysunek(c.x, c.y);
    // The label box is 150 pt wide and centred on the centroid. The area line, when there is one,
    // goes 9 pt lower.
    const QRectF etykieta(cr.x() - 75, cr.y() - 4.5, 150, 9);
    p.setFont(czcionka);
    p.setPen(kolor);
    p.drawText(etykieta, Qt::AlignHCenter | Qt::AlignTop, pom.opis());
    // The area is drawn only when poleWMetryKwadratowe returns a value for the given scale.
    if (const auto m2 = poleWMetryKwadratowe(skalaPtNaMetr, poleWielokata(pom.pts)))
        p.drawText(etykieta.translated(0, 9), Qt::AlignHCenter | Qt::AlignTop, tekstPola(*m2));
}

void drawCameraPdf(QPainter& p, const QRectF& pole, const QColor& c, int obrot)
{
    p.save();
    const UkladIkony u = tarczaIkony(p, pole, c, obrot);
    wypelnij(p, u.wielokat({{0.18, -0.16}, {0.82, -0.16}, {0.82, 0.19}, {0.18, 0.19}}), c);
    wypelnij(p, u.wielokat({{0.28, -0.24}, {0.44, -0.24}, {0.44, -0.15}, {0.28, -0.15}}), c);
    p.setPen(QPen(c, 0.05 * u.s));
    p.setBrush(Qt::white);
    p.drawEllipse(u.pkt(0.5, 0.02), 0.13 * u.s, 0.13 * u.s);
    p.restore();
}

void drawVideoPdf(QPainter& p, const QRectF& pole, const QColor& c, int obrot)
{
    p.save();
    const UkladIkony u = tarczaIkony(p, pole, c, obrot);
    wypelnij(p, u.wielokat({{0.24, -0.2}, {0.76, -0.2}, {0.76, 0.2}, {0.24, 0.2}}), c);
    wypelnij(p, u.wielokat({{0.42, -0.13}, {0.42, 0.13}, {0.62, 0}}), Qt::white);
    p.restore();
}

void drawSpeakerPdf(QPainter& p, const QRectF& pole, const QColor& c, int obrot)
{
    p.save();
    const UkladIkony u = tarczaIkony(p, pole, c, obrot);
    wypelnij(p, u.wielokat({{0.1, -0.13}, {0.26, -0.13}, {0.26, 0.13}, {0.1, 0.13}}), c);
    wypelnij(p, u.wielokat({{0.26, -0.13}, {0.45, -0.31}, {0.45, 0.31}, {0.26, 0.13}}), c);
    p.setPen(QPen(c, 0.09 * u.s, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // Two sound arcs, of radius 0.15 and 0.28 of s, are centred 0.47 across. Each spans −0.9 to
    // 0.9 rad as a 13-point polyline.
    for (const double r : {0.15, 0.28}) {
        QPolygonF luk;
        for (int i = 0; i <= 12; ++i) {
            const double a = -0.9 + 1.8 * i / 12.0;
            luk << u.pkt(0.47 + r * std::cos(a), r * std::sin(a));
        }
        p.drawPolyline(luk);
    }
    p.restore();
}

void drawXlsxPdf(QPainter& p, const QRectF& pole)
{
    p.save();
    // One unit is 1/24 of the box width. With the 30-pt box from xlsxIconRect, u is 1.25, and the
    // white backing square runs 2 units beyond the box on every side.
    const double u = pole.width() / 24.0;
    const QPointF o = pole.topLeft();
    auto pt = [&](double a, double b) { return o + QPointF(a * u, b * u); };
    const QColor zielony(30, 123, 69);
    const QRectF tlo(pt(-2, -2), QSizeF(30 + 4 * u, 30 + 4 * u));
    p.setPen(QPen(QColor(190, 190, 190), 0.5));
    p.setBrush(Qt::white);
    p.drawRect(tlo);
    wypelnij(p, QPolygonF({pt(3, 2.5), pt(13.4, 2.5), pt(18.6, 7.7), pt(18.6, 21.7), pt(3, 21.7)}), zielony);
    wypelnij(p, QPolygonF({pt(13.4, 2.5), pt(18.6, 7.7), pt(13.4, 7.7)}), QColor(150, 200, 170));
    p.setPen(QPen(Qt::white, 1.6 * u));
    for (const double y : {11.4, 15.0, 18.6})
        p.drawLine(pt(5.4, y), pt(16.2, y));
    p.drawLine(pt(10.8, 9.6), pt(10.8, 18.6));
    QFont f(QStringLiteral("Helvetica"));
    f.setBold(true);
    f.setPointSizeF(5.5 * u);
    p.setFont(f);
    p.setPen(zielony);
    // The "XLSX" caption goes below the box, between 1.5 and 7.5 units under its bottom edge.
    p.drawText(QRectF(QPointF(tlo.left(), pole.bottom() + 1.5 * u), QPointF(tlo.right(), pole.bottom() + 7.5 * u)),
               Qt::AlignCenter, QStringLiteral("XLSX"));
    p.restore();
}

QRectF zalacznikRect(const QRectF& pin, int odPrawej)
{
    // Icons are 12 pt squares on a 13 pt pitch, the top 12 pt below the pin's top and the
    // rightmost one's right edge at pin.right()+1. Example: with pin right 100, odPrawej=1 gives
    // left = 100+1−12−13 = 76.
    return QRectF(pin.right() + 1 - 12 - 13.0 * odPrawej, pin.top() + 12, 12, 12);
}

QRectF dopasujIkonepdf(const QRectF& ikona, const QRectF& pin, double W, double H)
{
    QRectF r = ikona;
    // Past a 2 pt margin at the right or bottom, the icon moves to the pin's left edge, 13 pt
    // above its top.
    if (r.right() > W - 2 || r.bottom() > H - 2)
        r.moveTopLeft(QPointF(pin.left(), pin.top() - 12 - 1));
    // If moving it up takes it off the top, it goes to the pin's top-left corner instead.
    if (r.top() < 0)
        r.moveTopLeft(pin.topLeft());
    return r;
}

QRectF xlsxIconRect(double W, double H)
{
    // On pages under 44 pt tall, the icon is placed at H−32 rather than 12 pt from the top. Its
    // left edge is 42 pt from the right, but never under 2. Example: W=600, H=800 gives
    // (558,12,30,30).
    const double top = (H - 2 < 42) ? H - 32 : 12;
    return QRectF(std::max(2.0, W - 42), top, 30, 30);
}
