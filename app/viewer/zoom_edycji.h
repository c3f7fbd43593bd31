#pragma once
// Zoom and visibility helpers for jumping the view to an object on the plan.

#include <QPointF>
#include <QSizeF>
#include <QVector>

// The larger of twice the base zoom and the current zoom; a zoom that is not finite and
// positive counts as 0.
double zoomWejsciaEdycji(double zoomBazowy, double zoomBiezacy);

// True when at least two finite points span a box that overlaps a finite, positive view.
bool obrysNaEkranie(const QVector<QPointF>& punkty, QSizeF widok);
