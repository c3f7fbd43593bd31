// The light grid rule against rooms computed by hand, and its hit tests.
#include "app/measure/siatka_swiatla.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Wspolrzedne prostokat(double szer, double wys) { return {0, 0, szer, 0, szer, wys, 0, wys}; }

TEST(SiatkaSwiatla, StandardSpacing)
{
    const std::pair<double, double> przypadki[] = {{1, 0.2},   {2, 0.325}, {5, 0.616}, {10, 1.0},   {100, 5.0},
                                                   {1000, 10}, {1e6, 10},  {0, 0.4},   {-3, 0.4},   {NAN, 0.4},
                                                   {INFINITY, 0.4}};
    for (const auto& [d, p] : przypadki)
        EXPECT_NEAR(rozstawNormowyM(d), p, 0.0005) << d;
}

TEST(SiatkaSwiatla, LengthTexts)
{
    EXPECT_EQ(fmtMetry(0.5556), "0,56");
    EXPECT_EQ(fmtMetry(0.6), "0,60");
    EXPECT_EQ(fmtMetry(2), "2");
    EXPECT_EQ(fmtMetry(0.004), "0");
}

struct Pokoj {
    const char* nazwa;
    Wspolrzedne obrys;
    double skala;
    double odsuniecie;
    int kolumny, wiersze, punktow;
    const char* opis;
};

TEST(SiatkaSwiatla, RoomsComputedByHand)
{
    const double s = 28.3465;
    const std::vector<Pokoj> pokoje = {
        // Inner box 5 × 3 m, d = 5, p = 0.616: 9 × 5 cells.
        {"6 x 4 m", prostokat(6 * s, 4 * s), s, 0.5, 9, 5, 45, "0,56 × 0,60 m · p 0,62 m · ods 0,50 m · 9 × 5 = 45 pkt"},
        // Inner box 2 × 3 m, d = 3, p = 0.431: ceil(4.64) = 5 and floor(5) = 5 columns; 7 rows.
        {"3 x 4 m", prostokat(300, 400), 100, 0.5, 5, 7, 35, "0,40 × 0,43 m · p 0,43 m · ods 0,50 m · 5 × 7 = 35 pkt"},
        // Inner box 9 × 19 m is at least twice as long as wide: d = 9, p = 0.929.
        {"10 x 20 m", prostokat(1000, 2000), 100, 0.5, 10, 21, 210,
         "0,90 × 0,90 m · p 0,93 m · ods 0,50 m · 10 × 21 = 210 pkt"},
        // Inner box 1 × 0.5 m, d = 0.5, p = 0.123; 2 × 1 cells grow to 3 × 2.
        {"2 x 1.5 m", prostokat(2 * s, 1.5 * s), s, 0.5, 3, 2, 6, "0,33 × 0,25 m · p 0,12 m · ods 0,50 m · 3 × 2 = 6 pkt"},
        // Corridor 1.2 × 10 m: inner box 0.2 × 9 m, one column (floor(0.5) = 0 lifted to 1), 22 rows.
        {"corridor", prostokat(120, 1000), 100, 0.5, 1, 22, 22, "0,20 × 0,41 m · p 0,06 m · ods 0,50 m · 1 × 22 = 22 pkt"},
        // An offset of 2 m in a 3 m wide room is dropped: box 3 × 5 m, d = 5.
        {"offset dropped", prostokat(300, 500), 100, 2.0, 5, 9, 45, "0,60 × 0,56 m · p 0,62 m · ods 0 m · 5 × 9 = 45 pkt"},
        // L: 6 × 6 m less the 3.5 × 3.5 m corner; 9 × 9 centres, 4 full columns and 5 × 4 in the arm.
        {"L-shaped", {0, 0, 600, 0, 600, 250, 250, 250, 250, 600, 0, 600}, 100, 0, 9, 9, 56,
         "0,67 × 0,67 m · p 0,70 m · ods 0 m · 9 × 9 = 56 pkt"},
    };
    for (const Pokoj& p : pokoje) {
        SCOPED_TRACE(p.nazwa);
        const auto g = siatkaSwiatlaPomieszczenia(7, p.obrys, p.skala, 2, p.odsuniecie);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->kolumny, p.kolumny);
        EXPECT_EQ(g->wiersze, p.wiersze);
        EXPECT_EQ(static_cast<int>(g->punkty.size()), p.punktow);
        EXPECT_EQ(g->opis(), QString::fromUtf8(p.opis));
        EXPECT_EQ(g->pomieszczenieId, 7);
        EXPECT_EQ(g->strona, 2);
        EXPECT_DOUBLE_EQ(g->minOczko, 0.4);
        for (const PunktPdf& q : g->punkty) {
            EXPECT_TRUE(punktWWielokacie(p.obrys, q.x, q.y, 0));
            EXPECT_GE(odlegloscOdSciany(p.obrys, q.x, q.y) + 1e-9, g->odsuniecie * p.skala);
        }
    }
}

TEST(SiatkaSwiatla, PointsRunColumnByColumnFromTheShrunkenBox)
{
    const auto g = siatkaSwiatlaPomieszczenia(1, prostokat(300, 400), 100, 0, 0.5);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->punkty.size(), 35u);
    EXPECT_NEAR(g->punkty[0].x, 50 + 0.5 * 200 / 5, 1e-9);
    EXPECT_NEAR(g->punkty[0].y, 50 + 0.5 * 300 / 7, 1e-9);
    EXPECT_NEAR(g->punkty[1].x, g->punkty[0].x, 1e-9);   // the inner loop walks down one column
    EXPECT_NEAR(g->punkty[7].x, 50 + 1.5 * 200 / 5, 1e-9);
    EXPECT_EQ(g->toString(), "SiatkaSwiatla(pom 1, 0,40 × 0,43 m · p 0,43 m · ods 0,50 m · 5 × 7 = 35 pkt)");
}

TEST(SiatkaSwiatla, NoGridWithoutScaleOutlineOrArea)
{
    EXPECT_FALSE(siatkaSwiatlaPomieszczenia(1, prostokat(100, 100), std::nullopt, 1, 0.5));
    EXPECT_FALSE(siatkaSwiatlaPomieszczenia(1, prostokat(100, 100), 0.0, 1, 0.5));
    EXPECT_FALSE(siatkaSwiatlaPomieszczenia(1, prostokat(100, 100), NAN, 1, 0.5));
    EXPECT_FALSE(siatkaSwiatlaPomieszczenia(1, {0, 0, 10, 0}, 100.0, 1, 0.5));
    EXPECT_FALSE(siatkaSwiatlaPomieszczenia(1, {0, 0, 10, 0, 20, 0}, 100.0, 1, 0.5));
    // A negative or invalid offset counts as none.
    const auto g = siatkaSwiatlaPomieszczenia(1, prostokat(300, 400), 100, 1, NAN);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->odsuniecie, 0);
}

TEST(SiatkaSwiatla, UsedPointsAndSnapping)
{
    const std::vector<PunktPdf> punkty{{0, 0}, {10, 0}, {20, 0}, {5, 0}};
    EXPECT_EQ(uzytePunktySiatki(punkty, {{0, 1.5}, {19, 0}}, 1.5), (std::set<int>{0, 2}));
    EXPECT_EQ(uzytePunktySiatki(punkty, {{0, 1.6}}, 1.5), std::set<int>{});
    EXPECT_TRUE(uzytePunktySiatki(punkty, {{0, 0}}, 0).empty());
    EXPECT_TRUE(uzytePunktySiatki(punkty, {{0, 0}}, -1).empty());

    EXPECT_EQ(indeksPunktuSiatki(punkty, {9, 0}, {}, 3), 1);
    EXPECT_EQ(indeksPunktuSiatki(punkty, {9, 0}, {1}, 5), 3);
    // Equally near: the later point wins.
    EXPECT_EQ(indeksPunktuSiatki(punkty, {2.5, 0}, {}, 3), 3);
    EXPECT_EQ(indeksPunktuSiatki(punkty, {15, 9}, {}, 3), std::nullopt);
    EXPECT_EQ(indeksPunktuSiatki(punkty, {10, 0}, {}, 0), std::nullopt);
}

TEST(SiatkaSwiatla, Summary)
{
    EXPECT_EQ(siatkaPodsumowanie({}), "brak obrysów ze skalą planu");
    const double s = 28.3465;
    const auto duzy = siatkaSwiatlaPomieszczenia(1, prostokat(6 * s, 4 * s), s, 1, 0.5);
    const auto maly = siatkaSwiatlaPomieszczenia(2, prostokat(2 * s, 1.5 * s), s, 1, 0.5);
    ASSERT_TRUE(duzy && maly);
    EXPECT_EQ(siatkaPodsumowanie({*duzy}), "1 pomieszczeń · 45 pkt");
    EXPECT_EQ(siatkaPodsumowanie({*duzy, *maly}),
              "2 pomieszczeń · 51 pkt · 1 gęstsze niż norma, 1 poniżej 0,4 m");
}

} // namespace
