#pragma once
// What the annotated PDF burns into its pages, painted in page-box points with the origin at
// the top-left corner of the unrotated page and y down: strokes, rooms with their labels, the
// media icons and the workbook icon. The painter is the overlay's (QPdfWriter at 72 dpi).

#include "app/model/pomieszczenie.h"
#include "app/model/rekordy.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// One page as the export draws on it: the visible box's size and the page's rotation.
struct StronaWypalania {
    double x0 = 0;     // lower-left corner of the visible box in user space
    double y0 = 0;
    double W = 0;      // unrotated width and height of the box
    double H = 0;
    int obrot = 0;     // 0, 90, 180 or 270 degrees clockwise

    // A stored point (user space, y up) in drawing coordinates (box top-left, y down).
    QPointF naRysunek(double x, double y) const { return {x - x0, H - (y - y0)}; }
    // A drawing rectangle back in user space, as PDF rectangles are written (llx, lly, urx, ury).
    QRectF doPdf(const QRectF& r) const { return QRectF(r.left() + x0, y0 + H - r.bottom(), r.width(), r.height()); }
};

// The TrueType burned into exported pages: "fonts/Verdana.ttf" in the program's data folder when
// someone put it there, else the DejaVu Sans compiled in; loaded once per process. None when
// neither loads (Helvetica then).
std::optional<QByteArray> wczytajCzcionkePdf();

// The fonts of the burned text: the TrueType of the export when one loaded, else Helvetica.
struct CzcionkiPdf {
    QFont etykiety;    // 7 pt: stroke names and room labels
    QFont pola;        // 9 pt: code fields
};
CzcionkiPdf czcionkiPdf();

// A pen of the stroke's colour and width, round caps and joins; a one-point stroke is a dot.
// The name, when any, sits in a white box at the polyline's half length.
void rysujKreske(QPainter& p, const StronaWypalania& s, const Stroke& kreska, const QFont& czcionka);
// Half of the polyline's length, walked from its first point (the first point for zero length).
QPointF polowaDrogi(const std::vector<double>& pts);

// The closed outline (not filled), its description and, with a scale, its area in m².
void rysujPomieszczenie(QPainter& p, const StronaWypalania& s, const Pomieszczenie& pom,
                        std::optional<double> skalaPtNaMetr, const QFont& czcionka);
// "12,34 m²"
QString tekstPola(double m2);

// Media icons, each in a white disc with a ring, turned by the page rotation so that they read
// upright once the page is shown rotated.
void drawCameraPdf(QPainter& p, const QRectF& pole, const QColor& c, int obrot);
void drawVideoPdf(QPainter& p, const QRectF& pole, const QColor& c, int obrot);
void drawSpeakerPdf(QPainter& p, const QRectF& pole, const QColor& c, int obrot);
// The workbook icon of the cloud send.
void drawXlsxPdf(QPainter& p, const QRectF& pole);

// Where the k-th icon of a note goes (0 is the rightmost), moved above the pin near the
// right or bottom edge, and into the pin's corner when that leaves the page at the top.
QRectF zalacznikRect(const QRectF& pin, int odPrawej);
QRectF dopasujIkonepdf(const QRectF& ikona, const QRectF& pin, double W, double H);
// The workbook icon's box on the first page.
QRectF xlsxIconRect(double W, double H);
