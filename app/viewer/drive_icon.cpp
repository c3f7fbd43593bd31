#include "app/viewer/drive_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {
constexpr double kSzer = 87.3;
constexpr double kWys = 78.0;

// The logo is a triangle of three bands (left, bottom, right), each band with a darker part
// where it passes under the next one. Corners on the design grid.
QPainterPath wielokat(std::initializer_list<QPointF> punkty)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(QVector<QPointF>(punkty)));
    p.closeSubpath();
    return p;
}
} // namespace

void DriveIcon::rysuj(QPainter& p, const QRectF& pole)
{
    const double s = pole.width() / kSzer;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(pole.left(), pole.top() + (pole.height() - kWys * s) / 2.0);
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    // Left band (blue), from the top to the bottom-left corner.
    p.fillPath(wielokat({{29.1, 0}, {43.65, 25.2}, {14.55, 75.6}, {6.6, 78}, {0, 66.5}}), QColor(0x00, 0x66, 0xDA));
    // Bottom band (green) and its shaded start.
    p.fillPath(wielokat({{14.55, 75.6}, {29.1, 50.4}, {87.3, 50.4}, {80.7, 66.5}, {73.9, 78}, {6.6, 78}}),
               QColor(0x00, 0xAC, 0x47));
    p.fillPath(wielokat({{0, 66.5}, {29.1, 50.4}, {14.55, 75.6}, {6.6, 78}}), QColor(0x00, 0x83, 0x2D));
    // Right band (yellow) and its shaded end.
    p.fillPath(wielokat({{29.1, 0}, {58.2, 0}, {87.3, 50.4}, {58.2, 50.4}, {43.65, 25.2}}), QColor(0xFF, 0xBA, 0x00));
    p.fillPath(wielokat({{58.2, 50.4}, {87.3, 50.4}, {80.7, 66.5}, {73.9, 78}}), QColor(0xEA, 0x43, 0x35));
    p.fillPath(wielokat({{29.1, 0}, {43.65, 25.2}, {36.0, 38.4}, {21.4, 13.3}}), QColor(0x26, 0x84, 0xFC));
    p.restore();
}

QIcon DriveIcon::ikona(int rozmiar)
{
    QPixmap pm(rozmiar * 2, rozmiar * 2);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        rysuj(p, QRectF(0, 0, pm.width(), pm.height()));
    }
    pm.setDevicePixelRatio(2.0);
    return QIcon(pm);
}
