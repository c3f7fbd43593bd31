#pragma once
// The middle mouse button as a point pick: a click that did not travel.

#include <QPointF>

// Largest travel between press and release that still counts as a click, in pixels.
inline constexpr double kSrodkowyKlikTolerancja = 4.0;

bool czySrodkowyKlik(QPointF wcisniecie, QPointF puszczenie);
