#include "app/viewer/notatki/znaczniki.h"

#include "app/viewer/notatki/note_style.h"

#include <QFont>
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

void rysujZnacznik(QPainter& p, QPointF srodek, int64_t nr, const QColor& kolor, bool glos, bool podswietlony,
                   double srednica)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double r = srednica / 2;
    if (podswietlony) {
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
    }
    cien(p, srodek, r);
    p.setBrush(kolor);
    p.setPen(QPen(Qt::white, 1.6));
    p.drawEllipse(srodek, r - 0.8, r - 0.8);
    p.setPen(Qt::white);
    p.setFont(czcionkaPikseli(p, rozmiarCzcionkiNumeru(nr) * srednica / kSrednicaZnacznika));
    p.drawText(QRectF(srodek.x() - r, srodek.y() - r, srednica, srednica), Qt::AlignCenter, QString::number(nr));
    if (glos) {
        const QRectF b = poleBadge(srodek, srednica);
        p.setBrush(Qt::white);
        p.setPen(QPen(kolor, 1.2));
        p.drawEllipse(b.adjusted(0.6, 0.6, -0.6, -0.6));
        rysujGlosnik(p, QRectF(b.center() - QPointF(4.5, 4.5), QSizeF(9, 9)), kolor);
    }
    p.restore();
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

void rysujMiniature(QPainter& p, const QRectF& naEkranie, const Thumb& t, double skalaStrony)
{
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(naEkranie, t.obraz);
    const double g = gruboscRamkiMiniatury(skalaStrony);
    p.setPen(QPen(QColor(0xFF8C8C8C), g));
    p.setBrush(Qt::NoBrush);
    p.drawRect(naEkranie.adjusted(g / 2, g / 2, -g / 2, -g / 2));
    p.restore();
}

bool trafiaZnacznik(QPointF srodek, QPointF punkt, bool glos, double srednica)
{
    const QPointF d = punkt - srodek;
    if (std::hypot(d.x(), d.y()) <= srednica / 2)
        return true;
    return glos && poleBadge(srodek, srednica).contains(punkt);
}

namespace {

std::optional<QRectF> rectMiniatury(const Note& n, const StronaNotatek& s, const WidokNotatek& w)
{
    if (!w.miniatury || !w.cache || !n.photo || n.photo->isEmpty())
        return std::nullopt;
    const Thumb* t = w.cache->thumb(*n.photo);
    if (!t)
        return std::nullopt;
    const QRectF pdf = thumbRectPdf(t->aspect, s.cwierciObrotu, w.rozmiarMiniaturyPt, s.szerPdf, s.wysPdf, n.x - s.x0, n.y - s.y0);
    return s.prostokatNaEkran(pdf);
}

bool naStronie(const Note& n, const StronaNotatek& s, const WidokNotatek& w)
{
    return n.page == s.page && (!w.widoczna || w.widoczna(n));
}

} // namespace

void rysujNotatkiStrony(QPainter& p, const QList<Note>& notatki, const StronaNotatek& s, const WidokNotatek& w)
{
    const QRectF okno = p.clipBoundingRect();
    const bool przytnij = p.hasClipping() && !okno.isEmpty();
    for (const Note& n : notatki) {
        if (!naStronie(n, s, w))
            continue;
        if (const auto r = rectMiniatury(n, s, w); r && (!przytnij || r->intersects(okno)))
            rysujMiniature(p, *r, *w.cache->thumb(*n.photo), s.skala);
    }
    for (const Note& n : notatki) {
        if (!naStronie(n, s, w))
            continue;
        const QPointF c = s.naEkran(n.x, n.y);
        rysujZnacznik(p, c, n.nr, noteColorFor(n), n.audio && !n.audio->isEmpty(), w.podswietlona == n.nr);
    }
}

std::optional<Trafienie> trafienieNaStronie(const QList<Note>& notatki, const StronaNotatek& s, const WidokNotatek& w,
                                            QPointF punkt)
{
    for (int i = int(notatki.size()) - 1; i >= 0; --i) {
        const Note& n = notatki[i];
        if (naStronie(n, s, w) && trafiaZnacznik(s.naEkran(n.x, n.y), punkt, n.audio && !n.audio->isEmpty()))
            return Trafienie{Trafienie::Co::znacznik, i};
    }
    for (int i = int(notatki.size()) - 1; i >= 0; --i) {
        const Note& n = notatki[i];
        if (!naStronie(n, s, w))
            continue;
        if (const auto r = rectMiniatury(n, s, w); r && r->contains(punkt))
            return Trafienie{Trafienie::Co::miniatura, i};
    }
    return std::nullopt;
}
