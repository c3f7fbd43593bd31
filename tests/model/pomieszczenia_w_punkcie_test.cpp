/*
 * Tests lookup of the room under a point on a page and snapping to room outlines.
 * pomieszczenieWPunkcie is a plain search, and the grid index IndeksPomieszczen must return the
 * very same pointer for every point. pomieszczeniaWPunkcie lists all rooms at a point, and
 * opisPomieszczenia labels one. przyciagnijDoObrysow snaps a point to a nearby vertex or wall. The
 * index is checked by dense sweeps against the plain search rather than by fixed answers alone.
 */
#include "app/model/pomieszczenia_w_punkcie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The name is read as UTF-8 because the literals carry Polish letters; the colour is the same for
// every room.
Pomieszczenie pokoj(int64_t id, int page, std::vector<double> pts, const char* nazwa = "")
{
    return Pomieszczenie(id, page, std::move(pts), QString::fromUtf8(nazwa), 0x1565C0);
}

// Axis-aligned square with lower corner (x0,y0) and side bok, listed as four corners.
std::vector<double> kwadrat(double x0, double y0, double bok) { return {x0, y0, x0 + bok, y0, x0 + bok, y0 + bok, x0, y0 + bok}; }

TEST(PomieszczenieWPunkcie, SmallestRoomWinsAndEqualAreasGoToLowerId)
{
    QList<Pomieszczenie> p;
    p.append(pokoj(7, 1, kwadrat(0, 0, 100), "duży"));
    p.append(pokoj(3, 1, kwadrat(10, 10, 20), "mały"));
    p.append(pokoj(9, 1, kwadrat(40, 40, 20), "B"));
    p.append(pokoj(8, 1, kwadrat(40, 40, 20), "A"));
    p.append(pokoj(1, 2, kwadrat(0, 0, 100), "inna strona"));
    p.append(pokoj(2, 1, {0, 0, 100, 100}, "dwa wierzchołki"));
    // The 20×20 room 3 lies inside the 100×100 room 7, and the smaller area wins.
    EXPECT_EQ(pomieszczenieWPunkcie(p, 1, 15, 15)->id, 3);
    // Rooms 9 and 8 have equal areas, and 8 wins by its lower id although it was added later.
    EXPECT_EQ(pomieszczenieWPunkcie(p, 1, 50, 50)->id, 8);
    EXPECT_EQ(pomieszczenieWPunkcie(p, 1, 90, 90)->id, 7);
    EXPECT_EQ(pomieszczenieWPunkcie(p, 2, 15, 15)->id, 1);
    // The 0.5 pt wall tolerance applies here as in punktWWielokacie.
    EXPECT_EQ(pomieszczenieWPunkcie(p, 1, 100.4, 50)->id, 7) << "0.4 pt outside the wall";
    EXPECT_EQ(pomieszczenieWPunkcie(p, 1, 100.6, 50), nullptr) << "0.6 pt outside";
    // A page with no rooms gives nullptr, and the two-vertex room 2 is never chosen.
    EXPECT_EQ(pomieszczenieWPunkcie(p, 3, 15, 15), nullptr);
    // The index answers as the plain search does, including the tie and the tolerance edge.
    const IndeksPomieszczen indeks(p);
    // Stepping x by 0.7 from -2 lands near the walls at 0 and 100, and the y values sit on both
    // sides of the tolerance edge.
    for (int page : {1, 2, 3})
        for (double x = -2; x <= 102; x += 0.7)
            for (double y : {-0.6, -0.4, 15.0, 50.0, 90.0, 100.4, 100.6})
                EXPECT_EQ(indeks.wPunkcie(page, x, y), pomieszczenieWPunkcie(p, page, x, y)) << page << " " << x << " " << y;
    EXPECT_EQ(indeks.wPunkcie(1, 50, 50)->id, 8);
    const auto wszystkie = pomieszczeniaWPunkcie(p, 1, 15, 15);
    ASSERT_EQ(wszystkie.size(), 2u);
    // All rooms containing the point come smallest first: room 3, then the large room 7.
    EXPECT_EQ(wszystkie[1]->id, 7);
    // No room is shown as a dash; otherwise the room's name is used.
    EXPECT_EQ(opisPomieszczenia(nullptr), QStringLiteral("—"));
    EXPECT_EQ(opisPomieszczenia(&p[0]), QStringLiteral("duży"));
}

// Many rooms spread over the index's grid, with the cases that leave it: rooms covering the whole
// page, shared walls, a room with a box that is not finite, a degenerate sliver, several pages.
TEST(IndeksPomieszczen, AnswersAsThePlainSearchOverAGridOfRooms)
{
    const double inf = std::numeric_limits<double>::infinity();
    QList<Pomieszczenie> p;
    int64_t id = 1;
    for (int page : {1, 2})
        for (int i = 0; i < 300; ++i) {
            // Cells of 50 pt, 20 per row and 15 rows per page, cover x up to 1000 and y up to 750.
            const double x = 50.0 * (i % 20), y = 50.0 * (i / 20);
            p.append(pokoj(id++, page, {x, y, x + 50, y, x + 50, y + 50, x, y + 50}));
            if (i % 7 == 0) // a smaller room inside, and a triangle over two rooms
                p.append(pokoj(id++, page, kwadrat(x + 10, y + 10, 20)));
            if (i % 11 == 0)
                p.append(pokoj(id++, page, {x + 25, y + 5, x + 95, y + 25, x + 25, y + 45}));
        }
    // Two equal rooms covering the whole floor make ties that must go to the lower id everywhere.
    p.append(pokoj(id++, 1, kwadrat(-10, -10, 1200), "całe piętro"));
    p.append(pokoj(id++, 1, kwadrat(-10, -10, 1200), "całe piętro raz jeszcze"));
    // A room with infinite and NaN coordinates, and a 0.2 pt wide sliver on page 2, test that the
    // index never answers differently from the plain search.
    p.append(pokoj(id++, 1, {inf, 0, inf, 100, -inf, 100}, "bez końca"));
    p.append(pokoj(id++, 1, {std::nan(""), 0, 10, 10, 0, 10}, "NaN"));
    p.append(pokoj(id++, 2, {500, 0, 500, 700, 500.2, 350}, "szczelina"));
    p.append(pokoj(id++, 3, kwadrat(0, 0, 10)));
    const IndeksPomieszczen indeks(p);
    int trafione = 0;
    // Page 0 has no rooms, and page 3 has only one small room.
    for (int page : {0, 1, 2, 3})
        for (double x = -20; x <= 1020; x += 3.7)
            for (double y = -20; y <= 770; y += 4.9) {
                const Pomieszczenie* w = indeks.wPunkcie(page, x, y);
                ASSERT_EQ(w, pomieszczenieWPunkcie(p, page, x, y)) << page << " " << x << " " << y;
                trafione += w != nullptr;
            }
    // Counting hits shows the sweep really lands in rooms rather than agreeing on nullptr almost
    // everywhere.
    EXPECT_GT(trafione, 40000);
    // Points on shared walls and tolerance edges, and points that are not finite.
    for (double x : {0.0, 50.0, 49.5, 50.5, 100.4, 500.0, 500.1, 999.9, 1000.5, inf, -inf, std::nan("")})
        for (double y : {0.0, 25.0, 50.0, 349.6, 350.0, 700.5, inf, std::nan("")})
            for (int page : {1, 2})
                EXPECT_EQ(indeks.wPunkcie(page, x, y), pomieszczenieWPunkcie(p, page, x, y)) << page << " " << x << " " << y;
    // An index built from no rooms answers nullptr.
    EXPECT_EQ(IndeksPomieszczen({}).wPunkcie(1, 0, 0), nullptr);
}

TEST(PrzyciagnijDoObrysow, VertexBeatsNearerWallAndOwnRoomIsSkipped)
{
    QList<Pomieszczenie> p;
    // Triangle with corners (0,0), (100,0) and (100,100), used by all the snapping cases below.
    p.append(pokoj(1, 1, {0, 0, 100, 0, 100, 100}));
    // a vertex 10 pt away and a wall 2 pt away, radius 14: the vertex
    auto w = przyciagnijDoObrysow({92, 6}, 1, p, 14);
    // The vertex (100,0) is 10 pt from (92,6), inside radius 14, and wins over walls that are
    // nearer.
    ASSERT_TRUE(w.wierzcholek);
    EXPECT_EQ(w.punkt, (PunktPdf{100, 0}));
    EXPECT_EQ(w.pomieszczenie, &p[0]);
    // only a wall within the radius
    w = przyciagnijDoObrysow({50, 3}, 1, p, 5);
    // No vertex lies within 5 pt of (50,3), so it snaps to its projection on the bottom wall, 3 pt
    // away.
    EXPECT_FALSE(w.wierzcholek);
    EXPECT_EQ(w.punkt, (PunktPdf{50, 0}));
    // nothing near, other page, own room, bad input
    EXPECT_EQ(przyciagnijDoObrysow({50, 30}, 1, p, 5).pomieszczenie, nullptr);
    // Other page: nothing.
    EXPECT_EQ(przyciagnijDoObrysow({50, 3}, 2, p, 5).pomieszczenie, nullptr);
    // The optional id excludes that room, such as the one being edited.
    EXPECT_EQ(przyciagnijDoObrysow({50, 3}, 1, p, 5, int64_t{1}).pomieszczenie, nullptr);
    // Radius 0 finds nothing; a NaN point finds nothing either.
    EXPECT_EQ(przyciagnijDoObrysow({50, 3}, 1, p, 0).pomieszczenie, nullptr);
    const auto nan = przyciagnijDoObrysow({std::nan(""), 3}, 1, p, 5);
    EXPECT_EQ(nan.pomieszczenie, nullptr);
}

TEST(PrzyciagnijDoObrysow, SkippedVertexTakesItsWallAlongAndTwoVertexRoomsOnlyByVertex)
{
    QList<Pomieszczenie> p;
    p.append(pokoj(1, 1, {0, 0, 100, 0, 100, 100}));
    // the corner (0,0) is being dragged: neither it nor the wall (0,0)→(100,0) catch
    auto w = przyciagnijDoObrysow({1, 1}, 1, p, 3, std::nullopt, PunktPdf{0, 0});
    // The dragged corner and the wall starting at it are skipped. (1,1) lies on the closing wall
    // (100,100)→(0,0), so it snaps to itself on that wall.
    EXPECT_EQ(w.pomieszczenie, &p[0]) << "the closing wall (100,100)→(0,0) still catches";
    EXPECT_FALSE(w.wierzcholek);
    EXPECT_EQ(w.punkt, (PunktPdf{1, 1}));
    w = przyciagnijDoObrysow({50, 1}, 1, p, 3, std::nullopt, PunktPdf{0, 0});
    // (50,1) is near only the skipped bottom wall, so nothing is found.
    EXPECT_EQ(w.pomieszczenie, nullptr);

    QList<Pomieszczenie> odcinek;
    odcinek.append(pokoj(2, 1, {0, 0, 100, 0}));
    // A two-vertex outline offers its vertices but not its segment: (99,1) is √2 from (100,0).
    EXPECT_EQ(przyciagnijDoObrysow({50, 1}, 1, odcinek, 3).pomieszczenie, nullptr) << "no wall snapping";
    EXPECT_TRUE(przyciagnijDoObrysow({99, 1}, 1, odcinek, 3).wierzcholek);
}

} // namespace
