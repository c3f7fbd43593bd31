#pragma once
// Conversion between stored page positions (PDF user space: y up, points) and the page as shown
// (origin top-left, y down, target units). Stored positions never change with rotation or zoom.

#include <QPointF>
#include <QRectF>

struct UkladStrony {
    double szer = 0;    // displayed width in points, after the page's rotation
    double wys = 0;     // displayed height in points, after the page's rotation
    int cwierc = 0;     // quarter turns clockwise as shown, 0..3
    double skala = 1;   // target units per point
    // Lower-left corner of the page's visible box in user space; pages cut from a larger sheet
    // start elsewhere than (0, 0) and stored positions keep the PDF's own numbers.
    double x0 = 0;
    double y0 = 0;

    UkladStrony() = default;
    UkladStrony(double szerokosc, double wysokosc, int cwiercObrotu, double skalaWidoku,
                double poczatekX = 0, double poczatekY = 0);

    double szerPdf() const { return (cwierc % 2) ? wys : szer; }
    double wysPdf() const { return (cwierc % 2) ? szer : wys; }

    QPointF naEkran(QPointF pdf) const;
    QPointF doPdf(QPointF ekran) const;
    // `r` is in unrotated page space with a top-left origin (relative to the box).
    QRectF prostokatNaEkran(const QRectF& r) const;
};
