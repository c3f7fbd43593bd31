#pragma once
// Room outline geometry: pure functions over flat coordinate lists (x0, y0, x1, y1, …) in PDF
// points of the unrotated page (origin bottom-left, y up), and the look-up of room parameters.

#include "app/model/punkty.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

using Wspolrzedne = std::vector<double>;
// Named room parameters in insertion order (key, value), both free text.
using ParametryPomieszczenia = std::vector<std::pair<QString, QString>>;

// Bounding rectangle; top is the smallest y, bottom the largest.
struct ObrysPdf {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    friend bool operator==(const ObrysPdf&, const ObrysPdf&) = default;
};

inline int liczbaWierzcholkow(const Wspolrzedne& pts) { return static_cast<int>(pts.size() / 2); }

// Area in pt², never negative; fewer than 3 vertices give 0.
double poleWielokata(const Wspolrzedne& pts);
// Area centroid; degenerate outlines give the plain average of the vertices.
PunktPdf srodekWielokata(const Wspolrzedne& pts);
std::optional<ObrysPdf> obrysWielokata(const Wspolrzedne& pts);
double odlegloscOdOdcinka(double x, double y, double ax, double ay, double bx, double by);
PunktPdf rzutNaOdcinek(double x, double y, double ax, double ay, double bx, double by);
// Even-odd containment; a point within `tolerancja` of an edge is inside.
bool punktWWielokacie(const Wspolrzedne& pts, double x, double y, double tolerancja);
// Inserts the projection of the point on the nearest wall within `promien`; returns the new
// vertex index, or none (too few vertices, no wall near, or too close to a corner).
std::optional<int> wstawWierzcholek(Wspolrzedne& pts, PunktPdf punkt, double promien);
// Area in m² for a scale in points per metre; none without a usable scale or area.
std::optional<double> poleWMetryKwadratowe(std::optional<double> skalaPtNaMetr, double polePt2);

// Lower case, Polish letters folded, everything outside a–z and 0–9 removed.
QString kluczParametru(const QString& tekst);
// First number of the matching value piece; keys are normalised keys.
std::optional<double> wartoscZParametrow(const ParametryPomieszczenia& parametry,
                                         const std::vector<QString>& klucze);
std::optional<double> hpZParametrow(const ParametryPomieszczenia& parametry);
std::optional<double> odsuniecieZParametrow(const ParametryPomieszczenia& parametry);
// Outline colour from the working-plane height (green, violet, red).
unsigned kolorZWysokosci(double hp);
