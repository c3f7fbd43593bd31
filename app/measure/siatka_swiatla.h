#pragma once
// The light grid of a room: the measurement points the lighting standard's grid rule asks for,
// from the room outline and the plan scale, and the hit tests that snap taps onto it. Lengths
// in metres unless named otherwise; positions in stored page coordinates (PDF points).

#include "app/model/pomieszczenia.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

struct SiatkaSwiatla {
    int64_t pomieszczenieId = 0;
    int strona = 1;
    int kolumny = 0;
    int wiersze = 0;
    double oczkoX = 0;
    double oczkoY = 0;
    double rozstaw = 0;        // the standard spacing p used
    double minOczko = 0.4;     // the smallest cell side aimed for
    double odsuniecie = 0;     // kept from the walls; 0 when dropped
    // The box the cells divide (PDF points): point k is the centre of one cell of it, in column
    // order, cells outside the outline or too near a wall left out.
    ObrysPdf pudlo;
    std::vector<PunktPdf> punkty;

    // "0,56 × 0,60 m · p 0,62 m · ods 0,50 m · 9 × 5 = 45 pkt"
    QString opis() const;
    QString toString() const;
};

inline constexpr double kMinOczkoM = 0.4;

// Two decimals, ",00" dropped, decimal comma (0,56 · 0,60 · 2).
QString fmtMetry(double m);
// p = 0.2 × 5^log10(d), at most 10; 0.4 for a size that is not a positive number.
double rozstawNormowyM(double d);
// Smallest distance to an edge of the outline; infinite without edges.
double odlegloscOdSciany(const Wspolrzedne& obrys, double x, double y);
// None without a usable scale (points per metre), outline or any point inside.
std::optional<SiatkaSwiatla> siatkaSwiatlaPomieszczenia(int64_t pomieszczenieId, const Wspolrzedne& obrys,
                                                        std::optional<double> skalaPtNaMetr, int strona,
                                                        double odsuniecieM);
// Indices of the grid points with a reading within `promien` (points).
std::set<int> uzytePunktySiatki(const std::vector<PunktPdf>& punkty, const std::vector<PunktPdf>& odczyty,
                                double promien);
// The grid point nearest to the tap within `promien`, leaving out `pomin`; the later point wins a tie.
std::optional<int> indeksPunktuSiatki(const std::vector<PunktPdf>& punkty, PunktPdf tap, const std::set<int>& pomin,
                                      double promien);
// "R pomieszczeń · N pkt[ · k gęstsze niż norma, j poniżej 0,4 m]" over the grids with points.
QString siatkaPodsumowanie(const std::vector<SiatkaSwiatla>& siatki);
