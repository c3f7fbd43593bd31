/*
 * Hit-tests and snaps room outlines in page coordinates. pomieszczeniaWPunkcie gathers the rooms
 * on one page whose outline holds a point, within 0.5 of tolerance, smallest first, and
 * pomieszczenieWPunkcie takes the first of them. przyciagnijDoObrysow looks for the nearest corner
 * and the nearest wall point among the rooms on the page, prefers a corner within the radius, and
 * otherwise returns the point unchanged.
 */
#include "app/rooms/pomieszczenia_w_punkcie.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A null room is shown as a dash.
QString opisPomieszczenia(const Pomieszczenie* p) { return p ? p->opis() : QStringLiteral("—"); }

std::vector<const Pomieszczenie*> pomieszczeniaWPunkcie(const QList<Pomieszczenie>& pomieszczenia, int page,
                                                        double x, double y)
{
    struct Kandydat {
        const Pomieszczenie* p;
        double pole;
    };
    std::vector<Kandydat> k;
    for (const Pomieszczenie& p : pomieszczenia) {
        // Outlines with 2 or fewer vertices enclose nothing. The bounding box, widened by the same
        // 0.5 as the polygon test, rejects distant rooms before the full test.
        if (p.page != page || p.liczbaWierzcholkow() <= 2)
            continue;
        const auto o = obrysWielokata(p.pts);
        if (!o || x < o->left - 0.5 || x > o->right + 0.5 || y < o->top - 0.5 || y > o->bottom + 0.5)
            continue;
        if (punktWWielokacie(p.pts, x, y, 0.5))
            k.push_back({&p, polePomieszczenia(p)});
    }
    // The smallest area comes first, so a room nested inside another wins. Equal areas are ordered
    // by id, so the result does not depend on the list order.
    std::stable_sort(k.begin(), k.end(), [](const Kandydat& a, const Kandydat& b) {
        if (a.pole != b.pole)
            return a.pole < b.pole;
        return a.p->id < b.p->id;
    });
    std::vector<const Pomieszczenie*> wynik;
    wynik.reserve(k.size());
    for (const auto& c : k)
        wynik.push_back(c.p);
    return wynik;
}

const Pomieszczenie* pomieszczenieWPunkcie(const QList<Pomieszczenie>& pomieszczenia, int page, double x, double y)
{
    const auto w = pomieszczeniaWPunkcie(pomieszczenia, page, x, y);
    return w.empty() ? nullptr : w.front();
}

Przyciagniecie przyciagnijDoObrysow(PunktPdf punkt, int page, const QList<Pomieszczenie>& pomieszczenia,
                                    double promien, std::optional<int64_t> pomijajId,
                                    std::optional<PunktPdf> pomijajWierzcholek)
{
    // A non-finite point, or a radius that is not above 0 (NaN included), returns the point
    // unchanged with no room.
    if (!std::isfinite(punkt.x) || !std::isfinite(punkt.y) || !(promien > 0))
        return {punkt, nullptr, std::nullopt};
    double najV = std::numeric_limits<double>::infinity(), najW = najV;
    PunktPdf wierzcholek, sciana;
    const Pomieszczenie *pokojV = nullptr, *pokojW = nullptr;
    for (const Pomieszczenie& p : pomieszczenia) {
        if (p.page != page || (pomijajId && p.id == *pomijajId))
            continue;
        const int n = p.liczbaWierzcholkow();
        if (n < 2)
            continue;
        for (int i = 0; i < n; ++i) {
            const PunktPdf v{p.pts[2 * i], p.pts[2 * i + 1]};
            // The given corner is skipped in every room where it appears within 1e-9.
            if (pomijajWierzcholek && std::hypot(v.x - pomijajWierzcholek->x, v.y - pomijajWierzcholek->y) <= 1e-9)
                continue;
            const double dv = std::hypot(punkt.x - v.x, punkt.y - v.y);
            if (dv < najV) {
                najV = dv;
                wierzcholek = v;
                pokojV = &p;
            }
            // Only outlines of 3 or more corners have walls, so two-point outlines offer only
            // corners. j wraps around, so the wall from the last corner back to the first is
            // included.
            if (n > 2) {
                const int j = (i + 1) % n;
                const PunktPdf r = rzutNaOdcinek(punkt.x, punkt.y, v.x, v.y, p.pts[2 * j], p.pts[2 * j + 1]);
                const double dw = std::hypot(punkt.x - r.x, punkt.y - r.y);
                if (dw < najW) {
                    najW = dw;
                    sciana = r;
                    pokojW = &p;
                }
            }
        }
    }
    // A corner within the radius wins even when a wall is nearer: with radius 5, a corner at 4
    // beats a wall at 1, and the corner is also returned as the third field.
    if (pokojV && najV <= promien)
        return {wierzcholek, pokojV, wierzcholek};
    if (pokojW && najW <= promien)
        return {sciana, pokojW, std::nullopt};
    return {punkt, nullptr, std::nullopt};
}
