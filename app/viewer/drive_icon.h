#pragma once
// The cloud drive's logo for the cloud folder choice: six filled shapes on an 87.3 x 78 grid,
// scaled to the box width and centred vertically.

#include <QIcon>
#include <QRectF>

class QPainter;

namespace DriveIcon {
void rysuj(QPainter& p, const QRectF& pole);
QIcon ikona(int rozmiar = 22);
} // namespace DriveIcon
