#pragma once
// The crosshair mark of a point being placed or edited, the same on every tool's layer.

#include <QColor>
#include <QPointF>

class QPainter;

// Four arms around `srodek` (screen pixels); the active form is larger and ringed.
void celownik(QPainter& p, QPointF srodek, QColor kolor, bool aktywny);
