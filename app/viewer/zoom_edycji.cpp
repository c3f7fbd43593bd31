/*
 * Gives the zoom for entering edit mode and tests whether an outline's bounding box reaches into
 * the view, treating non-finite or non-positive inputs as absent.
 */
#include "app/viewer/zoom_edycji.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// NaN, infinities, zero and negatives all become 0, so a bad zoom can never win the max below.
double dodatni(double z) { return std::isfinite(z) && z > 0 ? z : 0.0; }
} // namespace

double zoomWejsciaEdycji(double zoomBazowy, double zoomBiezacy)
{
    // Base 1.5 and current 2 give max(3, 2) = 3; base NaN and current 2 give 2; both bad give 0.
    return std::max(2.0 * dodatni(zoomBazowy), dodatni(zoomBiezacy));
}

bool obrysNaEkranie(const QVector<QPointF>& punkty, QSizeF widok)
{
    const double w = widok.width();
    const double h = widok.height();
    if (punkty.size() < 2 || !std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return false;
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const QPointF& p : punkty) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The comparisons are strict, so a box that only touches an edge (maxX exactly 0, or minX
    // exactly w) counts as off screen.
    return minX < w && maxX > 0 && minY < h && maxY > 0;
}
