/*
 * Tests the polygon helpers for rooms on PDF pages, with outlines kept as flat lists x0,y0,x1,y1
 * and so on. The helpers give area, centroid and bounding box, project onto a segment, and test
 * whether a point lies in a polygon with a tolerance on the walls. They also insert a vertex on a
 * nearby wall and convert area to square metres by a scale. The rest read room parameters: key
 * folding, numbers taken from values, and a colour chosen by working-plane height.
 */
#include "app/model/pomieszczenia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Square with corners (0,0) and (10,10), area 100, reused by several tests.
const Wspolrzedne kwadrat{0, 0, 10, 0, 10, 10, 0, 10};

TEST(PoleWielokata, DoesNotDependOnWindingAndDegeneratesToZero)
{
    struct Przypadek { Wspolrzedne pts; double pole; };
    // The area is the absolute shoelace value, so winding does not matter. Two points, three
    // collinear points, an empty list and an odd count of numbers all give 0.
    const Przypadek przypadki[] = {
        {kwadrat, 100.0},
        {{0, 10, 10, 10, 10, 0, 0, 0}, 100.0},
        {{0, 0, 4, 0, 0, 3}, 6.0},
        {{0, 0, 0, 3, 4, 0}, 6.0},
        {{0, 0, 10, 10}, 0.0},
        {{0, 0, 5, 5, 10, 10}, 0.0},
        {{}, 0.0},
        {{1, 2, 3}, 0.0},
        // bow-tie: the signed halves cancel, which is what the shoelace gives
        {{0, 0, 10, 10, 10, 0, 0, 10}, 0.0},
    };
    for (const auto& p : przypadki)
        EXPECT_DOUBLE_EQ(poleWielokata(p.pts), p.pole);
}

TEST(SrodekWielokata, AreaCentroidOrVertexAverage)
{
    // An empty list gives the origin and one point gives itself. Two points or a collinear set
    // have no area, so they fall back to the vertex average: (5,0) and (1,1).
    EXPECT_EQ(srodekWielokata({}), (PunktPdf{0, 0}));
    EXPECT_EQ(srodekWielokata({3, 4}), (PunktPdf{3, 4}));
    EXPECT_EQ(srodekWielokata({0, 0, 10, 0}), (PunktPdf{5, 0}));
    EXPECT_EQ(srodekWielokata({0, 0, 1, 1, 2, 2}), (PunktPdf{1, 1}));
    const PunktPdf s = srodekWielokata(kwadrat);
    EXPECT_DOUBLE_EQ(s.x, 5.0);
    EXPECT_DOUBLE_EQ(s.y, 5.0);
    // L shape: the centroid is pulled towards the larger arm, not the vertex average
    const PunktPdf l = srodekWielokata({0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20});
    EXPECT_NEAR(l.x, 8.3333333, 1e-6);
    EXPECT_NEAR(l.y, 8.3333333, 1e-6);
}

TEST(ObrysWielokata, MinMaxOrNone)
{
    EXPECT_FALSE(obrysWielokata({}).has_value());
    // The box is {minX, minY, maxX, maxY}: from (5,-2), (1,7) and (3,3) it is {1,-2,5,7}.
    EXPECT_EQ(*obrysWielokata({5, -2, 1, 7, 3, 3}), (ObrysPdf{1, -2, 5, 7}));
}

TEST(Odcinek, ProjectionIsClampedAndZeroLengthGivesStart)
{
    EXPECT_EQ(rzutNaOdcinek(5, 5, 0, 0, 10, 0), (PunktPdf{5, 0}));
    // The projection parameter is clamped to the segment, so points beyond either end land on that
    // end.
    EXPECT_EQ(rzutNaOdcinek(-5, 5, 0, 0, 10, 0), (PunktPdf{0, 0}));
    EXPECT_EQ(rzutNaOdcinek(15, 5, 0, 0, 10, 0), (PunktPdf{10, 0}));
    // A zero-length segment returns its start point.
    EXPECT_EQ(rzutNaOdcinek(3, 4, 1, 1, 1, 1), (PunktPdf{1, 1}));
    // The nearest point of the segment to (13,4) is the end (10,0), giving √(3²+4²) = 5.
    EXPECT_DOUBLE_EQ(odlegloscOdOdcinka(13, 4, 0, 0, 10, 0), 5.0);
}

TEST(PunktWWielokacie, ToleranceOnWallsAndEvenOdd)
{
    struct Przypadek { double x, y; bool wynik; };
    // With tolerance 0.5, points up to 0.5 from a wall count as inside, exactly 0.5 (10.5)
    // included. Points farther in use the even-odd rule.
    const Przypadek przypadki[] = {
        {5, 5, true},  {10, 5, true},  {10.4, 5, true}, {10.6, 5, false},
        {5, -0.4, true}, {5, -0.6, false}, {-3, 5, false}, {10.5, 5, true},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(punktWWielokacie(kwadrat, p.x, p.y, 0.5), p.wynik) << p.x << "," << p.y;
    // A two-vertex outline never contains a point.
    EXPECT_FALSE(punktWWielokacie({0, 0, 10, 10}, 5, 5, 0.5));
    // concave U: the notch is outside
    const Wspolrzedne u{0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30};
    EXPECT_FALSE(punktWWielokacie(u, 15, 20, 0.5));
    EXPECT_TRUE(punktWWielokacie(u, 5, 20, 0.5));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN point or a NaN vertex gives false.
    EXPECT_FALSE(punktWWielokacie(kwadrat, nan, 5, 0.5));
    EXPECT_FALSE(punktWWielokacie({0, 0, nan, 0, 10, 10}, 5, 2, 0.5));
    // The squares of 1e300 overflow double. (-1,-1) is still 1 pt from the corner, outside the
    // tolerance, and must stay outside.
    EXPECT_FALSE(punktWWielokacie({0, 0, 1e300, 0, 1e300, 1e300}, -1, -1, 0.5));
}

TEST(WstawWierzcholek, InsertsProjectionAfterEdgeStartOrRefuses)
{
    Wspolrzedne pts = kwadrat;
    // (5,1) is 1 pt from the bottom wall. Its projection (5,0) is inserted after that edge's
    // start, and the returned index is the new vertex's position.
    ASSERT_EQ(wstawWierzcholek(pts, {5, 1}, 3), 1);
    EXPECT_EQ(pts, (Wspolrzedne{0, 0, 5, 0, 10, 0, 10, 10, 0, 10}));

    pts = kwadrat;
    // A projection this close to an existing corner is refused.
    EXPECT_EQ(wstawWierzcholek(pts, {0.3, -1}, 3), std::nullopt) << "0.3 pt from a corner";
    EXPECT_EQ(wstawWierzcholek(pts, {5, 5}, 3), std::nullopt) << "no wall within the radius";
    // Radius 0 refuses everything, and none of these refusals change pts.
    EXPECT_EQ(wstawWierzcholek(pts, {5, 1}, 0), std::nullopt);
    EXPECT_EQ(pts, kwadrat);
    Wspolrzedne odcinek{0, 0, 10, 0};
    // A two-vertex outline has no walls to insert on.
    EXPECT_EQ(wstawWierzcholek(odcinek, {5, 0}, 3), std::nullopt);

    // the closing edge (last vertex to the first) inserts at the end
    pts = kwadrat;
    // (-1,5) projects to (0,5) on the edge from (0,10) back to (0,0), so it goes at index 4.
    ASSERT_EQ(wstawWierzcholek(pts, {-1, 5}, 3), 4);
    EXPECT_EQ(pts, (Wspolrzedne{0, 0, 10, 0, 10, 10, 0, 10, 0, 5}));
    // equally near two walls: the later edge wins
    Wspolrzedne trojkat{0, 0, 10, 0, 0, 10};
    // (-1,-1) projects onto (0,0) from both edges, so it lands on a corner and is refused.
    ASSERT_EQ(wstawWierzcholek(trojkat, {-1, -1}, 3), std::nullopt) << "projection lands on the corner";
    Wspolrzedne dwa{0, 0, 10, 0, 10, 2, 0, 2};
    // (5,1) is 1 pt from both the bottom edge (index 0) and the top edge (index 2). The top edge
    // is chosen, so the vertex goes in at index 3.
    ASSERT_EQ(wstawWierzcholek(dwa, {5, 1}, 3), 3);
}

TEST(PoleWMetryKwadratowe, NeedsAUsableScale)
{
    // The first argument is the scale in pt per metre: 20000 pt² / 100² = 2 m².
    EXPECT_DOUBLE_EQ(*poleWMetryKwadratowe(100.0, 20000.0), 2.0);
    const double inf = std::numeric_limits<double>::infinity();
    // A missing, zero, negative, infinite or NaN scale gives no value.
    for (std::optional<double> s : {std::optional<double>{}, std::optional<double>{0.0},
                                    std::optional<double>{-5.0}, std::optional<double>{inf},
                                    std::optional<double>{std::nan("")}})
        EXPECT_FALSE(poleWMetryKwadratowe(s, 100.0).has_value());
    // An infinite area also gives no value.
    EXPECT_FALSE(poleWMetryKwadratowe(10.0, inf).has_value());
}

TEST(KluczParametru, FoldsPolishLettersAndDropsTheRest)
{
    // Keys are lowercased, Polish letters folded to ASCII, and everything but letters and digits
    // dropped: "Hp [m]" becomes "hpm" and a lone dash becomes empty.
    EXPECT_EQ(kluczParametru(QStringLiteral("Natężenie")), QStringLiteral("natezenie"));
    EXPECT_EQ(kluczParametru(QStringLiteral("Hp [m]")), QStringLiteral("hpm"));
    EXPECT_EQ(kluczParametru(QStringLiteral("ŻÓŁĆ źń ŚĄĘ")), QStringLiteral("zolcznsae"));
    EXPECT_EQ(kluczParametru(QStringLiteral("E [lx]")), QStringLiteral("elx"));
    EXPECT_EQ(kluczParametru(QStringLiteral("—")), QString());
}

TEST(WartoscZParametrow, PicksThePieceOfTheMatchingKeyPart)
{
    const ParametryPomieszczenia hpE{{QStringLiteral("Hp/E"), QStringLiteral("0,85 / 500")}};
    // A key "Hp/E" with value "0,85 / 500" is split on '/'. The piece at the position of the
    // matching key part is returned, and a decimal comma is read.
    EXPECT_DOUBLE_EQ(*wartoscZParametrow(hpE, {QStringLiteral("hp")}), 0.85);
    EXPECT_DOUBLE_EQ(*wartoscZParametrow(hpE, {QStringLiteral("e")}), 500.0);
    const ParametryPomieszczenia jedna{{QStringLiteral("Hp/E"), QStringLiteral("0,85")}};
    // A value with a single piece serves any part of the key.
    EXPECT_DOUBLE_EQ(*wartoscZParametrow(jedna, {QStringLiteral("e")}), 0.85);
    const ParametryPomieszczenia kilka{{QStringLiteral("Hp [m]"), QStringLiteral("3")},
                                       {QStringLiteral("HP"), QStringLiteral("brak")},
                                       {QStringLiteral("hp"), QStringLiteral("ok. -1,5 m")}};
    // The result comes from the "hp" entry "ok. -1,5 m": text around the number is skipped and the
    // sign kept. "brak" holds no number.
    EXPECT_DOUBLE_EQ(*hpZParametrow(kilka), -1.5);
    EXPECT_FALSE(hpZParametrow({}).has_value());
    const ParametryPomieszczenia ods{{QStringLiteral("Odsunięcie"), QStringLiteral("0.5")}};
    EXPECT_DOUBLE_EQ(*odsuniecieZParametrow(ods), 0.5);
    // The offset is found both under the full Polish word and under "ODS".
    EXPECT_DOUBLE_EQ(*odsuniecieZParametrow({{QStringLiteral("ODS"), QStringLiteral("1")}}), 1.0);
}

TEST(KolorZWysokosci, ThresholdsOfWorkingPlaneHeight)
{
    // These points show that heights just above 0.95 take the first colour, 0.95 down to 0.85 the
    // second, and 0.65 and below the third.
    EXPECT_EQ(kolorZWysokosci(1.0), 0x2E7D32u);
    EXPECT_EQ(kolorZWysokosci(0.96), 0x2E7D32u);
    EXPECT_EQ(kolorZWysokosci(0.95), 0x7E57C2u);
    EXPECT_EQ(kolorZWysokosci(0.85), 0x7E57C2u);
    EXPECT_EQ(kolorZWysokosci(0.65), 0xE53935u);
    EXPECT_EQ(kolorZWysokosci(0.5), 0xE53935u);
}

} // namespace
