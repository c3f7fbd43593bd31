#pragma once
// The "PDF with attachments" glyph: a document sheet with a folded corner, two text lines and
// a paperclip, drawn in a 24 x 24 design box scaled to the given rectangle.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace IkonaPdfSpinacz {
void rysuj(QPainter& p, const QRectF& pole, const QColor& kolor = QColor(0xC6, 0x28, 0x28));
QIcon ikona(int rozmiar = 24, const QColor& kolor = QColor(0xC6, 0x28, 0x28));
} // namespace IkonaPdfSpinacz
