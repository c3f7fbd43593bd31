/*
 * Maps points between PDF user space and the rotated, scaled display. naEkran subtracts the box
 * origin, applies the quarter turns with a y flip and then scales; doPdf undoes the scale,
 * reverses the turn and adds the origin back.
 */
#include "app/viewer/uklad_strony.h"

#include <algorithm>

UkladStrony::UkladStrony(double szerokosc, double wysokosc, int cwiercObrotu, double skalaWidoku,
                         double poczatekX, double poczatekY)
    : szer(szerokosc), wys(wysokosc), cwierc(((cwiercObrotu % 4) + 4) % 4), skala(skalaWidoku),
      x0(poczatekX), y0(poczatekY)
{
}

QPointF UkladStrony::naEkran(QPointF pdf) const
{
    const double x = pdf.x() - x0;
    const double y = pdf.y() - y0;
    const double s = skala;
    switch (cwierc) {
    case 1: return {y * s, x * s};
    case 2: return {(szer - x) * s, y * s};
    case 3: return {(szer - y) * s, (wys - x) * s};
    default: return {x * s, (wys - y) * s};
    }
}

QPointF UkladStrony::doPdf(QPointF ekran) const
{
    // A zero scale is treated as 1, so the division cannot fail.
    const double s = skala != 0 ? skala : 1;
    const double u = ekran.x() / s;
    const double v = ekran.y() / s;
    QPointF p;
    switch (cwierc) {
    case 1: p = {v, u}; break;
    case 2: p = {szer - u, v}; break;
    case 3: p = {wys - v, szer - u}; break;
    default: p = {u, wys - v}; break;
    }
    return {p.x() + x0, p.y() + y0};
}

QRectF UkladStrony::prostokatNaEkran(const QRectF& r) const
{
    const double h = wysPdf();
    // The corners are flipped from top-left to y up with the unrotated height and moved by the box
    // origin, and naEkran then rotates them; min and max rebuild the rectangle whatever the
    // rotation.
    const QPointF a = naEkran({r.left() + x0, h - r.top() + y0});
    const QPointF b = naEkran({r.right() + x0, h - r.bottom() + y0});
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}
