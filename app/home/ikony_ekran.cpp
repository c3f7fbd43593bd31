/*
 * Paints the plan list's icons (a held lock with a clock, a PDF, a cloud download, Drive and the
 * update mark) in code instead of loading image files. Each public function passes its drawing as
 * a lambda to namaluj, which paints on a transparent, antialiased pixmap and wraps it in a QIcon.
 * Every call paints a new icon.
 */
#include "app/home/ikony_ekran.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Drawing canvas of 48 px; the list shows the icons at 28 px and the bar at 24 px.
constexpr int kRozmiar = 48;

QIcon namaluj(const std::function<void(QPainter&)>& rysuj)
{
    QPixmap p(kRozmiar, kRozmiar);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    rysuj(g);
    // The painter must end before the pixmap is copied into the icon.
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
        // The shackle is the upper half of an ellipse; Qt measures arc angles in sixteenths of a
        // degree, so 180 * 16 is a half turn.
        g.drawArc(QRectF(8, 4, 22, 24), 0, 180 * 16);
        g.drawLine(QPointF(8, 16), QPointF(8, 22));
        g.drawLine(QPointF(30, 16), QPointF(30, 22));
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0xb2, 0x6a, 0x00));
        g.drawRoundedRect(QRectF(3, 20, 32, 22), 3, 3);
        // The clock: the lock is held by a heartbeat.
        g.setBrush(Qt::white);
        g.setPen(QPen(QColor(0xb2, 0x6a, 0x00), 3));
        // The white-filled clock overlaps the lower-right corner of the lock body and hides the
        // part beneath it.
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
        // A red band across the sheet behind the white "PDF" label.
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
    // simplified() merges the overlapping ellipses and the rectangle into one outline, so the
    // stroke draws only the cloud's outer edge.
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
        // A green slice along the triangle's left edge, painted over the blue triangle.
        g.drawPolygon(QPolygonF({QPointF(24, 6), QPointF(14, 23), QPointF(4, 40), QPointF(10, 40)}));
    });
}

QIcon ikonaAktualizacji(bool wypelniona)
{
    return namaluj([wypelniona](QPainter& g) {
        const QRectF kolo(5, 5, 38, 38);
        g.setPen(QPen(kKolor, 3));
        // The filled variant draws a white arrow on a filled circle; the plain one draws an
        // outlined circle and an arrow in the same colour.
        g.setBrush(wypelniona ? QBrush(kKolor) : QBrush(Qt::NoBrush));
        g.drawEllipse(kolo);
        g.setPen(QPen(wypelniona ? Qt::white : kKolor, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawLine(QPointF(24, 13), QPointF(24, 33));
        g.drawPolyline(QPolygonF({QPointF(16, 26), QPointF(24, 34), QPointF(32, 26)}));
    });
}
