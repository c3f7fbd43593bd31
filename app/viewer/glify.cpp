/*
 * Draws the app's line glyphs and the plan list's icons with QPainter. rysujGlif maps a 24-unit
 * design square onto the given rectangle and draws the chosen GlifRamki shape, reusing a few
 * shared paths. obrazGlifu and ikonaGlifu render a glyph into a transparent pixmap at the screen's
 * scale or at twice the size. The plan list icons are painted by namaluj into plain 48-pixel
 * pixmaps, each from its own lambda.
 */
#include "app/viewer/glify.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <utility>

namespace {
// Two closed subpaths: a slanted body running from (4,20) towards the top right, and a small
// separate cap beyond its upper end, parallel to it, so a gap stays between them when filled or
// stroked.
QPainterPath pioro()
{
    QPainterPath p;
    p.moveTo(4, 20);
    p.lineTo(5, 15.5);
    p.lineTo(15.5, 5);
    p.lineTo(19, 8.5);
    p.lineTo(8.5, 19);
    p.closeSubpath();
    p.moveTo(16.7, 3.8);
    p.lineTo(18, 2.5);
    p.lineTo(21.5, 6);
    p.lineTo(20.2, 7.3);
    p.closeSubpath();
    return p;
}

// A funnel outline: a wide top edge at y 4 narrows to a stem from y 12.5, whose bottom is slanted,
// ending at 19 on the right and 21 on the left.
QPainterPath lejek()
{
    QPainterPath p;
    p.moveTo(3, 4);
    p.lineTo(21, 4);
    p.lineTo(14, 12.5);
    p.lineTo(14, 19);
    p.lineTo(10, 21);
    p.lineTo(10, 12.5);
    p.closeSubpath();
    return p;
}

QPainterPath kartka()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
    return p;
}
} // namespace

void rysujGlif(QPainter& p, const QRectF& pole, GlifRamki g, const QColor& kolor)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(pole.topLeft());
    // Scales x and y separately, so a non-square rectangle stretches the glyph; pen widths scale
    // too, so a 48 by 48 box gives a factor of 2 and 3.6-pixel strokes.
    p.scale(pole.width() / 24.0, pole.height() / 24.0);
    const QPen kreska(kolor, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(kreska);
    p.setBrush(Qt::NoBrush);
    switch (g) {
    case GlifRamki::NotatkaPelna:
        // The filled card gets its two text lines in white so they show over the fill; the outline
        // form draws them in the glyph colour.
        p.fillPath(kartka(), kolor);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 9), QPointF(16, 9));
        p.drawLine(QPointF(8, 13), QPointF(14, 13));
        break;
    case GlifRamki::Notatka:
        p.drawPath(kartka());
        p.drawLine(QPointF(8, 9), QPointF(16, 9));
        p.drawLine(QPointF(8, 13), QPointF(14, 13));
        break;
    case GlifRamki::LejekPelny: p.fillPath(lejek(), kolor); break;
    case GlifRamki::Lejek: p.drawPath(lejek()); break;
    case GlifRamki::Zaznaczanie:
        // Alpha 70 of 255 keeps the band light behind the I-beam drawn over it.
        p.fillRect(QRectF(3, 8, 18, 8), QColor(kolor.red(), kolor.green(), kolor.blue(), 70));
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(9, 4), QPointF(15, 4));
        p.drawLine(QPointF(9, 20), QPointF(15, 20));
        break;
    case GlifRamki::PioroPelne: p.fillPath(pioro(), kolor); break;
    case GlifRamki::Pioro: p.drawPath(pioro()); break;
    case GlifRamki::OlowekKropka:
        // A 19-unit pencil in the top-left and a 7-unit dot 1.5 from the bottom-right corner.
        p.save();
        p.scale(19.0 / 24.0, 19.0 / 24.0);
        p.fillPath(pioro(), kolor);
        p.restore();
        p.setPen(Qt::NoPen);
        p.setBrush(kolor);
        // 24 - 1.5 - 7 = 15.5, so the dot fills the square from 15.5 to 22.5 on both axes.
        p.drawEllipse(QRectF(24 - 1.5 - 7, 24 - 1.5 - 7, 7, 7));
        break;
    case GlifRamki::PodwojnyHaczyk:
        p.drawPolyline(QPolygonF({QPointF(1.5, 12.5), QPointF(6, 17), QPointF(15, 7)}));
        p.drawPolyline(QPolygonF({QPointF(10.5, 16), QPointF(11.5, 17), QPointF(21.5, 7)}));
        break;
    case GlifRamki::Lamana:
        p.drawPolyline(QPolygonF({QPointF(4, 19), QPointF(8, 6), QPointF(16, 15), QPointF(20, 5)}));
        p.setBrush(kolor);
        for (const QPointF& q : {QPointF(4, 19), QPointF(8, 6), QPointF(16, 15), QPointF(20, 5)})
            p.drawEllipse(q, 1.8, 1.8);
        break;
    case GlifRamki::Wymiana:
        // Two arrows pointing opposite ways: the upper one points right at y 8, the lower one
        // points left at y 16.
        p.drawLine(QPointF(4, 8), QPointF(19, 8));
        p.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(19, 8), QPointF(15, 12)}));
        p.drawLine(QPointF(20, 16), QPointF(5, 16));
        p.drawPolyline(QPolygonF({QPointF(9, 12), QPointF(5, 16), QPointF(9, 20)}));
        break;
    case GlifRamki::Chmura: {
        QPainterPath c;
        c.moveTo(7, 18);
        // arcTo takes degrees, treats a negative sweep as clockwise and joins each arc to the
        // current point with a line. This gives the left lobe, then the top lobe, then the right
        // lobe, and the path closes along the bottom.
        c.arcTo(QRectF(2, 10, 8, 8), 270, -180);
        c.arcTo(QRectF(6, 5, 11, 11), 160, -150);
        c.arcTo(QRectF(15, 10, 8, 8), 90, -180);
        c.closeSubpath();
        p.drawPath(c);
        p.drawLine(QPointF(12, 16), QPointF(12, 10.5));
        p.drawPolyline(QPolygonF({QPointF(9.5, 13), QPointF(12, 10.5), QPointF(14.5, 13)}));
        break;
    }
    case GlifRamki::Udostepnij:
        p.setBrush(kolor);
        p.drawEllipse(QPointF(18, 5), 2.5, 2.5);
        p.drawEllipse(QPointF(6, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(18, 19), 2.5, 2.5);
        p.drawLine(QPointF(6, 12), QPointF(18, 5));
        p.drawLine(QPointF(6, 12), QPointF(18, 19));
        break;
    case GlifRamki::TrzyKropki:
        p.setPen(Qt::NoPen);
        p.setBrush(kolor);
        for (double y : {5.0, 12.0, 19.0})
            p.drawEllipse(QPointF(12, y), 2, 2);
        break;
    case GlifRamki::Ostrzezenie:
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 20.5), QPointF(2, 20.5)}));
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        // With the round-capped pen, drawPoint leaves a round dot 1.8 units wide.
        p.drawPoint(QPointF(12, 17.5));
        break;
    case GlifRamki::Blad:
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.drawLine(QPointF(12, 6.5), QPointF(12, 13.5));
        p.drawPoint(QPointF(12, 17));
        break;
    case GlifRamki::Edycja:
        p.drawPath(pioro());
        break;
    case GlifRamki::Zamknij:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case GlifRamki::Mikrofon:
        p.setBrush(kolor);
        // A corner radius of 3 on a rectangle 6 wide makes the body a capsule.
        p.drawRoundedRect(QRectF(9, 2.5, 6, 11), 3, 3);
        p.setBrush(Qt::NoBrush);
        // drawArc angles are in sixteenths of a degree: starting at 180 and sweeping 180
        // counter-clockwise gives the lower half, a cradle under the body.
        p.drawArc(QRectF(5.5, 6, 13, 11.5), 180 * 16, 180 * 16);
        p.drawLine(QPointF(12, 17.5), QPointF(12, 21));
        p.drawLine(QPointF(8.5, 21), QPointF(15.5, 21));
        break;
    case GlifRamki::Aparat:
        p.drawRoundedRect(QRectF(2.5, 7, 19, 13), 2.5, 2.5);
        p.drawPolyline(QPolygonF({QPointF(8, 7), QPointF(9.5, 4), QPointF(14.5, 4), QPointF(16, 7)}));
        p.drawEllipse(QPointF(12, 13.5), 3.8, 3.8);
        break;
    case GlifRamki::Lupa:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.setPen(QPen(kolor, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
        break;
    case GlifRamki::Film:
        p.drawRoundedRect(QRectF(2.5, 6.5, 13, 11), 2, 2);
        p.setBrush(kolor);
        p.drawPolygon(QPolygonF({QPointF(15.5, 10.5), QPointF(21.5, 7), QPointF(21.5, 17), QPointF(15.5, 13.5)}));
        break;
    case GlifRamki::Pinezka: {
        QPainterPath k;
        k.moveTo(12, 22);
        k.cubicTo(QPointF(6, 15), QPointF(4.5, 12), QPointF(4.5, 9.5));
        // The upper half of a circle centred at (12, 9.5), traced clockwise from left to right
        // between the two curves of the point; the white dot later sits at that same centre.
        k.arcTo(QRectF(4.5, 2, 15, 15), 180, -180);
        k.cubicTo(QPointF(19.5, 12), QPointF(18, 15), QPointF(12, 22));
        p.fillPath(k, kolor);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 9.5), 2.8, 2.8);
        break;
    }
    case GlifRamki::Glosnik:
        p.setBrush(kolor);
        p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(7, 9), QPointF(12, 4.5), QPointF(12, 19.5), QPointF(7, 15), QPointF(3, 15)}));
        p.setBrush(Qt::NoBrush);
        // Two arcs from -50 to +50 degrees on the right of the cone, the second one wider and
        // further out.
        p.drawArc(QRectF(9, 8, 8, 8), -50 * 16, 100 * 16);
        p.drawArc(QRectF(8, 4.5, 14, 15), -50 * 16, 100 * 16);
        break;
    case GlifRamki::FalaDzwieku:
        // Bars of a sound level, tallest in the middle.
        p.setPen(QPen(kolor, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Each pair gives a bar's x and height, centred on y 12: the 14-unit middle bar runs from
        // 5 to 19.
        for (const auto& [x, h] : {std::pair{3.5, 3.0}, {7.5, 8.0}, {11.5, 14.0}, {15.5, 9.0}, {19.5, 4.0}})
            p.drawLine(QPointF(x, 12 - h / 2), QPointF(x, 12 + h / 2));
        break;
    case GlifRamki::Pomieszczenie:
        // A square with one wall dropping from the middle of the top and one running in from the
        // left side.
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        p.drawLine(QPointF(12, 3.5), QPointF(12, 11));
        p.drawLine(QPointF(3.5, 13), QPointF(9, 13));
        break;
    }
    p.restore();
}

QPixmap obrazGlifu(GlifRamki g, const QColor& kolor, int rozmiar, qreal skalaEkranu)
{
    // Rounded up so the pixmap covers the logical size: 20 at scale 1.25 gives 25 pixels, and 15
    // at 1.5 gives 23 (22.5 rounded up).
    const int bok = int(std::ceil(rozmiar * skalaEkranu));
    QPixmap pm(bok, bok);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        rysujGlif(p, QRectF(0, 0, bok, bok), g, kolor);
    }
    // The device pixel ratio makes the pixmap lay out at rozmiar logical pixels while it holds bok
    // real ones.
    pm.setDevicePixelRatio(skalaEkranu);
    return pm;
}

QIcon ikonaGlifu(GlifRamki g, const QColor& kolor, int rozmiar)
{
    // Always twice the size with ratio 2, whatever the screen: a size of 22 gives a 44-pixel
    // pixmap shown at 22.
    QPixmap pm(rozmiar * 2, rozmiar * 2);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        rysujGlif(p, QRectF(0, 0, pm.width(), pm.height()), g, kolor);
    }
    pm.setDevicePixelRatio(2.0);
    return QIcon(pm);
}

// ---- the plan list ----

namespace {

constexpr int kRozmiar = 48;

QIcon namaluj(const std::function<void(QPainter&)>& rysuj)
{
    QPixmap p(kRozmiar, kRozmiar);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    rysuj(g);
    // The painter is ended before the pixmap is copied into the icon, so the icon gets the
    // finished picture.
    g.end();
    return QIcon(p);
}

const QColor kKolor(0x45, 0x4f, 0x5b);

} // namespace

QIcon ikonaBlokadyZZegarem()
{
    return namaluj([](QPainter& g) {
        g.setPen(QPen(QColor(0xb2, 0x6a, 0x00), 4));
        g.setBrush(Qt::NoBrush);
        g.drawArc(QRectF(8, 4, 22, 24), 0, 180 * 16);
        g.drawLine(QPointF(8, 16), QPointF(8, 22));
        g.drawLine(QPointF(30, 16), QPointF(30, 22));
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0xb2, 0x6a, 0x00));
        g.drawRoundedRect(QRectF(3, 20, 32, 22), 3, 3);
        // The clock: the lock is held by a heartbeat.
        g.setBrush(Qt::white);
        g.setPen(QPen(QColor(0xb2, 0x6a, 0x00), 3));
        // The clock face has radius 11 at (35,35), so it reaches the 46-pixel mark inside the
        // 48-pixel box, over the lock's lower right.
        g.drawEllipse(QPointF(35, 35), 11, 11);
        g.drawLine(QPointF(35, 35), QPointF(35, 28));
        g.drawLine(QPointF(35, 35), QPointF(40, 38));
    });
}

QIcon ikonaPdf()
{
    return namaluj([](QPainter& g) {
        QPainterPath kartka;
        kartka.moveTo(10, 4);
        kartka.lineTo(30, 4);
        kartka.lineTo(40, 14);
        kartka.lineTo(40, 44);
        kartka.lineTo(10, 44);
        kartka.closeSubpath();
        g.setPen(QPen(QColor(0xc6, 0x28, 0x28), 3));
        g.setBrush(Qt::white);
        g.drawPath(kartka);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0xc6, 0x28, 0x28));
        // The red band starts at x 6, four pixels left of the page edge, and the bold 11-pixel
        // text is centred in it.
        g.drawRect(QRectF(6, 24, 30, 13));
        g.setPen(Qt::white);
        QFont f;
        f.setPixelSize(11);
        f.setBold(true);
        g.setFont(f);
        g.drawText(QRectF(6, 24, 30, 13), Qt::AlignCenter, QStringLiteral("PDF"));
    });
}

namespace {
QPainterPath chmura()
{
    QPainterPath p;
    p.addEllipse(QRectF(6, 18, 18, 18));
    p.addEllipse(QRectF(14, 8, 22, 22));
    p.addEllipse(QRectF(26, 16, 18, 20));
    p.addRect(QRectF(15, 26, 20, 10));
    // simplified() merges the overlapping ellipses and the rectangle into a path without
    // intersecting edges before it is stroked.
    return p.simplified();
}
} // namespace

QIcon ikonaChmuryPobierz()
{
    return namaluj([](QPainter& g) {
        g.setPen(QPen(kKolor, 3));
        g.setBrush(Qt::NoBrush);
        g.drawPath(chmura());
        g.drawLine(QPointF(25, 20), QPointF(25, 42));
        g.drawLine(QPointF(18, 35), QPointF(25, 42));
        g.drawLine(QPointF(32, 35), QPointF(25, 42));
    });
}

QIcon ikonaDysku()
{
    return namaluj([](QPainter& g) {
        QPainterPath t;
        t.moveTo(24, 6);
        t.lineTo(44, 40);
        t.lineTo(4, 40);
        t.closeSubpath();
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0x1e, 0x88, 0xe5));
        g.drawPath(t);
        g.setBrush(QColor(0xfb, 0xc0, 0x2d));
        g.drawRect(QRectF(4, 32, 40, 8));
        g.setBrush(QColor(0x43, 0xa0, 0x47));
        // A green strip running along the left edge from the apex, drawn over the blue triangle
        // and the yellow band.
        g.drawPolygon(QPolygonF({QPointF(24, 6), QPointF(14, 23), QPointF(4, 40), QPointF(10, 40)}));
    });
}

QIcon ikonaAktualizacji(bool wypelniona)
{
    return namaluj([wypelniona](QPainter& g) {
        const QRectF kolo(5, 5, 38, 38);
        g.setPen(QPen(kKolor, 3));
        g.setBrush(wypelniona ? QBrush(kKolor) : QBrush(Qt::NoBrush));
        g.drawEllipse(kolo);
        // When filled, a grey disc with a white arrow; otherwise an outlined ring with the arrow
        // in the stroke colour.
        g.setPen(QPen(wypelniona ? Qt::white : kKolor, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawLine(QPointF(24, 13), QPointF(24, 33));
        g.drawPolyline(QPolygonF({QPointF(16, 26), QPointF(24, 34), QPointF(32, 26)}));
    });
}
