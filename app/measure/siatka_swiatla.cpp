/*
 * Computes a room's light grid. The outline's bounding box is shrunk by the wall offset, and the
 * standard spacing for the room's size sets how many columns and rows divide it. Cell centres that
 * lie inside the outline and far enough from the walls become the points. Helpers format metres,
 * measure the distance to a wall, mark points that have a reading nearby and snap a tap to the
 * nearest free point. A summary line counts rooms and points and flags grids that depart from the
 * spacing or the minimum cell.
 */
#include "app/measure/siatka_swiatla.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString fmtMetry(double m)
{
    // Examples: 0.5 gives "0,50", 2.0 gives "2", and 1.256 gives "1,26".
    QString t = QString::number(m, 'f', 2);
    if (t.endsWith(QLatin1String(".00")))
        t.chop(3);
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString SiatkaSwiatla::opis() const
{
    return fmtMetry(oczkoX) + QStringLiteral(" × ") + fmtMetry(oczkoY) + QStringLiteral(" m · p ") + fmtMetry(rozstaw)
           + QStringLiteral(" m · ods ") + fmtMetry(odsuniecie) + QStringLiteral(" m · ") + QString::number(kolumny)
           + QStringLiteral(" × ") + QString::number(wiersze) + QStringLiteral(" = ")
           + QString::number(punkty.size()) + QStringLiteral(" pkt");
}

QString SiatkaSwiatla::toString() const
{
    return QStringLiteral("SiatkaSwiatla(pom ") + QString::number(pomieszczenieId) + QStringLiteral(", ") + opis()
           + QLatin1Char(')');
}

double rozstawNormowyM(double d)
{
    if (!std::isfinite(d) || !(d > 0))
        return 0.4;
    // Examples: d = 1 gives 0.2, d = 10 gives 1.0, and d = 100 gives 5.0; at d = 1000 the formula
    // gives 25, which is capped to 10.
    return std::min(10.0, 0.2 * std::pow(5.0, std::log10(d)));
}

double odlegloscOdSciany(const Wspolrzedne& obrys, double x, double y)
{
    const int n = liczbaWierzcholkow(obrys);
    double najblizej = std::numeric_limits<double>::infinity();
    // The outline is flat x,y pairs; `(i + 1) % n` closes the polygon with the edge from the last
    // vertex back to the first. With fewer than 2 vertices the result stays infinite.
    for (int i = 0; i < n && n >= 2; ++i) {
        const int j = (i + 1) % n;
        najblizej = std::min(najblizej, odlegloscOdOdcinka(x, y, obrys[2 * i], obrys[2 * i + 1], obrys[2 * j],
                                                           obrys[2 * j + 1]));
    }
    return najblizej;
}

namespace {

std::vector<PunktPdf> srodkiOczek(const Wspolrzedne& obrys, const ObrysPdf& pudlo, int kolumny, int wiersze,
                                  double odsuniecie)
{
    std::vector<PunktPdf> punkty;
    const double szer = pudlo.right - pudlo.left;
    const double wys = pudlo.bottom - pudlo.top;
    // Columns form the outer loop, so the points come out column by column, which fixes their
    // indices.
    for (int i = 0; i < kolumny; ++i) {
        for (int j = 0; j < wiersze; ++j) {
            const double x = pudlo.left + (i + 0.5) * szer / kolumny;
            const double y = pudlo.top + (j + 0.5) * wys / wiersze;
            if (!punktWWielokacie(obrys, x, y, 0))
                continue;
            // The 1e-9 tolerance keeps points that sit exactly at the offset distance from a wall.
            if (odsuniecie > 0 && odlegloscOdSciany(obrys, x, y) + 1e-9 < odsuniecie)
                continue;
            punkty.push_back({x, y});
        }
    }
    return punkty;
}

} // namespace

std::optional<SiatkaSwiatla> siatkaSwiatlaPomieszczenia(int64_t pomieszczenieId, const Wspolrzedne& obrys,
                                                        std::optional<double> skalaPtNaMetr, int strona,
                                                        double odsuniecieM)
{
    // A grid needs a finite, positive scale and at least three vertices.
    if (!skalaPtNaMetr || !std::isfinite(*skalaPtNaMetr) || !(*skalaPtNaMetr > 0) || liczbaWierzcholkow(obrys) < 3)
        return std::nullopt;
    const double s = *skalaPtNaMetr;
    const auto obwiednia = obrysWielokata(obrys);
    if (!obwiednia || !(obwiednia->right - obwiednia->left > 0) || !(obwiednia->bottom - obwiednia->top > 0))
        return std::nullopt;

    double odsPt = 0;
    // The offset is turned into points and is dropped when twice its size fills the shorter box
    // side. At 100 pt/m an offset of 0.5 m is 50 pt: it is kept for a 150 pt side (100 < 150) and
    // dropped for an 80 pt side.
    if (std::isfinite(odsuniecieM) && odsuniecieM > 0) {
        odsPt = odsuniecieM * s;
        const double krotszy = std::min(obwiednia->right - obwiednia->left, obwiednia->bottom - obwiednia->top);
        if (2 * odsPt >= krotszy)
            odsPt = 0;
    }
    const ObrysPdf pudlo{obwiednia->left + odsPt, obwiednia->top + odsPt, obwiednia->right - odsPt,
                         obwiednia->bottom - odsPt};
    const double W = (pudlo.right - pudlo.left) / s;
    const double H = (pudlo.bottom - pudlo.top) / s;
    if (!(W > 0) || !(H > 0))
        return std::nullopt;

    const double wiekszy = std::max(W, H);
    const double mniejszy = std::min(W, H);
    // A long, narrow room is measured by its width.
    const double d = wiekszy >= 2 * mniejszy ? mniejszy : wiekszy;
    const double p = rozstawNormowyM(d);

    // The cell count is the smaller of ceil(side/p) and floor(side/0.4), and at least 1. For a 6 m
    // side with p ≈ 0.70 this is min(9, 15) = 9; for a 0.3 m side floor(0.75) is 0, which is
    // raised to 1.
    const auto liczOczka = [p](double bok) {
        const double zRozstawu = std::ceil(bok / p);
        const double zMinimum = std::floor(bok / kMinOczkoM);
        return std::max(1, static_cast<int>(std::min(zRozstawu, zMinimum)));
    };
    int kolumny = liczOczka(W);
    int wiersze = liczOczka(H);
    // Until there are at least 4 cells, the longer cell side is split, for at most 32 rounds.
    for (int i = 0; i < 32 && kolumny * wiersze < 4; ++i) {
        if (W / kolumny >= H / wiersze)
            ++kolumny;
        else
            ++wiersze;
    }

    std::vector<PunktPdf> punkty = srodkiOczek(obrys, pudlo, kolumny, wiersze, odsPt);
    // When the outline or the wall offset leaves fewer than 4 points, both directions are refined
    // together and the points are recomputed, for at most 12 rounds.
    for (int i = 0; i < 12 && punkty.size() < 4; ++i) {
        ++kolumny;
        ++wiersze;
        punkty = srodkiOczek(obrys, pudlo, kolumny, wiersze, odsPt);
    }
    if (punkty.empty())
        return std::nullopt;

    SiatkaSwiatla g;
    g.pomieszczenieId = pomieszczenieId;
    g.strona = strona;
    g.kolumny = kolumny;
    g.wiersze = wiersze;
    g.oczkoX = W / kolumny;
    g.oczkoY = H / wiersze;
    g.rozstaw = p;
    g.minOczko = kMinOczkoM;
    // Stored in metres; this is 0 when the offset was dropped above.
    g.odsuniecie = odsPt / s;
    g.pudlo = pudlo;
    g.punkty = std::move(punkty);
    return g;
}

std::set<int> uzytePunktySiatki(const std::vector<PunktPdf>& punkty, const std::vector<PunktPdf>& odczyty,
                                double promien)
{
    std::set<int> uzyte;
    // A radius that is not finite, or not positive, marks nothing.
    if (!std::isfinite(promien) || !(promien > 0))
        return uzyte;
    const double r2 = promien * promien;
    for (int i = 0; i < static_cast<int>(punkty.size()); ++i) {
        for (const PunktPdf& o : odczyty) {
            const double dx = punkty[i].x - o.x;
            const double dy = punkty[i].y - o.y;
            // Squared distances spare the square root; the `break` stops at the first reading in
            // reach, since one is enough to mark the point used.
            if (dx * dx + dy * dy <= r2) {
                uzyte.insert(i);
                break;
            }
        }
    }
    return uzyte;
}

std::optional<int> indeksPunktuSiatki(const std::vector<PunktPdf>& punkty, PunktPdf tap, const std::set<int>& pomin,
                                      double promien)
{
    if (!std::isfinite(promien) || !(promien > 0))
        return std::nullopt;
    std::optional<int> najlepszy;
    // Starting from the squared radius limits the search to the circle; `<=` lets a later point at
    // equal distance replace the earlier one.
    double najlepszaD2 = promien * promien;
    for (int i = 0; i < static_cast<int>(punkty.size()); ++i) {
        if (pomin.count(i))
            continue;
        const double dx = punkty[i].x - tap.x;
        const double dy = punkty[i].y - tap.y;
        const double d2 = dx * dx + dy * dy;
        if (d2 <= najlepszaD2) {
            najlepszaD2 = d2;
            najlepszy = i;
        }
    }
    return najlepszy;
}

QString siatkaPodsumowanie(const std::vector<SiatkaSwiatla>& siatki)
{
    int pomieszczen = 0;
    qint64 punktow = 0;
    int gestsze = 0;
    int ponizej = 0;
    for (const SiatkaSwiatla& g : siatki) {
        if (g.punkty.empty())
            continue;
        ++pomieszczen;
        punktow += static_cast<qint64>(g.punkty.size());
        // "Denser than the standard": the larger cell side exceeds the spacing p. "Below 0.4": the
        // smaller side is under the minimum cell size.
        if (std::max(g.oczkoX, g.oczkoY) > g.rozstaw + 1e-9)
            ++gestsze;
        if (std::min(g.oczkoX, g.oczkoY) + 1e-9 < kMinOczkoM)
            ++ponizej;
    }
    // Grids without points are not counted, so an input made only of such grids gives the "no
    // outlines" text.
    if (pomieszczen == 0)
        return QStringLiteral("brak obrysów ze skalą planu");
    QString t = QString::number(pomieszczen) + QStringLiteral(" pomieszczeń · ") + QString::number(punktow)
                + QStringLiteral(" pkt");
    QStringList uwagi;
    if (gestsze > 0)
        uwagi << QString::number(gestsze) + QStringLiteral(" gęstsze niż norma");
    if (ponizej > 0)
        uwagi << QString::number(ponizej) + QStringLiteral(" poniżej 0,4 m");
    if (!uwagi.isEmpty())
        t += QStringLiteral(" · ") + uwagi.join(QStringLiteral(", "));
    return t;
}
