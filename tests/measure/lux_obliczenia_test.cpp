/*
 * Checks the lux helpers that need no Qt application or channel. They format readings and plain
 * numbers with a decimal comma and read such text back. They average the last second of samples
 * and build a two-point linear calibration. They also pull required and emergency levels from room
 * parameters and build caption labels. Each test runs a table of inputs and compares exact strings
 * or optionals, so a change in rounding or parsing shows at once.
 */
#include "app/measure/lux_obliczenia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// NaN and the infinities check that every helper answers with a dash or nothing, never with a
// number.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Rounding happens before the 100 threshold: 99.96 rounds to 100.0 and loses its decimal, while
// 99.94 keeps "99,9". Negatives show as "0,0lx" and any non-finite value as a dash.
TEST(FmtLux, RoundsToOneDecimalAndDropsItFromHundredOn)
{
    struct P { double lux; const char* tekst; };
    const P przypadki[] = {
        {342, "342lx"}, {99.5, "99,5lx"}, {0, "0,0lx"}, {99.96, "100lx"}, {99.94, "99,9lx"},
        {-3, "0,0lx"}, {nan, "—"}, {inf, "—"}, {-inf, "—"}, {1234.4, "1234lx"}, {7.25, "7,3lx"},
        {123456789, "123456789lx"},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(fmtLux(p.lux), QString::fromUtf8(p.tekst)) << p.lux;
}

TEST(FmtLuxZMaks, SaturatedSensorShowsItsLimit)
{
    // A reading of 995 against a 1000 limit counts as saturated and 994 does not; no limit, or a
    // zero limit, shows the plain reading.
    EXPECT_EQ(fmtLuxZMaks(1000.0, 995), QStringLiteral("≥1000lx"));
    EXPECT_EQ(fmtLuxZMaks(1000.0, 994), QStringLiteral("994lx"));
    EXPECT_EQ(fmtLuxZMaks(std::nullopt, 995), QStringLiteral("995lx"));
    EXPECT_EQ(fmtLuxZMaks(0.0, 995), QStringLiteral("995lx"));
}

TEST(FmtLiczba, TrailingZerosAndPointRemoved)
{
    EXPECT_EQ(fmtLiczba(2, 1.25), QStringLiteral("1,25"));
    EXPECT_EQ(fmtLiczba(2, 3.0), QStringLiteral("3"));
    EXPECT_EQ(fmtLiczba(4, 0.97058823), QStringLiteral("0,9706"));
    EXPECT_EQ(fmtLiczba(2, 16.4705), QStringLiteral("16,47"));
    EXPECT_EQ(fmtLiczba(0, 120), QStringLiteral("120"));
    EXPECT_EQ(fmtLiczba(2, nan), QStringLiteral("—"));
    // At two places 100.10 is "100,10" before its trailing zero is dropped.
    EXPECT_EQ(fmtLiczba(2, 100.10), QStringLiteral("100,1"));
}

TEST(LiczbaPL, ReadsPolishNumbersOrNothing)
{
    struct P { const char* tekst; std::optional<double> wynik; };
    const P przypadki[] = {
        {"12,5 lx", 12.5}, {" 342LX ", 342.0}, {"1 000", 1000.0}, {"-3", -3.0}, {"123456789", 123456789.0},
        {"", std::nullopt}, {"lx", std::nullopt}, {"OL", std::nullopt}, {"≥1000lx", std::nullopt},
        {"abc", std::nullopt}, {"1,2,3", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(liczbaPL(QString::fromUtf8(p.tekst)), p.wynik) << p.tekst;
}

TEST(SredniaProbek, LastSecondOnlyAndFiniteOnly)
{
    // At 1900 the window includes only 30 and 50, which average 40. At 1000 the window starts
    // exactly at 0 and includes it, so 10 and 20 give 15, while 1200, later than that time, is
    // left out. The NaN sample is skipped, and an empty window gives nothing.
    const std::vector<ProbkaLux> probki{{0, 10}, {500, 20}, {1200, 30}, {1900, 50}, {1950, nan}};
    EXPECT_DOUBLE_EQ(*sredniaProbek(probki, 1900), 40.0);
    EXPECT_DOUBLE_EQ(*sredniaProbek(probki, 1000), 15.0);
    EXPECT_FALSE(sredniaProbek(probki, 5000).has_value());
    EXPECT_FALSE(sredniaProbek({}, 0).has_value());
}

TEST(KalibracjaZPunktow, TwoPointsGiveSlopeAndOffset)
{
    // Points go raw then reference, twice: a = (760−100)/(800−120) = 660/680 ≈ 0.9706 and b = 100
    // − a·120 ≈ −16.47, so a raw 100 becomes about 80.6.
    const auto k = kalibracjaZPunktow({120.0, 100.0, 800.0, 760.0});
    ASSERT_TRUE(k);
    EXPECT_NEAR(k->a, 0.970588, 1e-6);
    EXPECT_NEAR(k->b, -16.470588, 1e-6);
    EXPECT_EQ(fmtLiczba(4, k->a), QStringLiteral("0,9706"));
    EXPECT_EQ(fmtLiczba(2, std::abs(k->b)), QStringLiteral("16,47"));
    EXPECT_EQ(fmtLux(100 * k->a + k->b), QStringLiteral("80,6lx"));

    const PunktyKalibracji zle[] = {
        {100.0, 100.0, 100.3, 500.0},          // raw difference below 0.5
        {100.0, 500.0, 800.0, 100.0},          // falling slope
        {100.0, 100.0, std::nullopt, 500.0},   // incomplete
        {100.0, 100.0, 200.0, 100.0},          // flat
        {0.0, 0.0, 1.0, 1000.0},               // slope above 100
        {0.0, 0.0, 1000.0, 1.0},               // slope below 0.01
        {nan, 0.0, 1000.0, 1.0},
        {0.0, 0.0, inf, 1.0},
    };
    for (const auto& p : zle)
        EXPECT_FALSE(kalibracjaZPunktow(p).has_value());
    EXPECT_EQ(KalibracjaLux{}.toString(), QStringLiteral("KalibracjaLux(1, 0)"));
}

TEST(NatezenieZParametrow, RequiredAndEmergencyFromTheLightParameter)
{
    struct P { const char* klucz; const char* wartosc; std::optional<double> wymagane, awaryjne; };
    // Keys such as Natężenie, Ezał, Oświetlenie or lux match in any case, while "E" and "Luxy2" do
    // not. An "aw" prefix marks the emergency part and zero parts are skipped. The first emergency
    // value wins, and "draw 5" still counts as a required 5.
    const P przypadki[] = {
        {"Natężenie [lx]", "aw 1", std::nullopt, 1.0},
        {"E", "500", std::nullopt, std::nullopt},
        {"Ezał", "500 / aw 1", 500.0, 1.0},
        {"Oświetlenie", "300 lx", 300.0, std::nullopt},
        {"lux", "0 / 200", 200.0, std::nullopt},
        {"LX", "AW2,5 / AW 3", std::nullopt, 2.5},
        {"luxy", "aw 0 / aw 7", std::nullopt, 7.0},
        {"Natezenie", "brak", std::nullopt, std::nullopt},
        {"Natezenie", "12,5", 12.5, std::nullopt},
        {"Natezenie", "draw 5", 5.0, std::nullopt},
        {"Luxy2", "500", std::nullopt, std::nullopt},
    };
    for (const auto& p : przypadki) {
        const ParametryPomieszczenia par{{QStringLiteral("Hp"), QStringLiteral("0,85")},
                                         {QString::fromUtf8(p.klucz), QString::fromUtf8(p.wartosc)}};
        EXPECT_EQ(natezenieWymagane(par), p.wymagane) << p.klucz << " = " << p.wartosc;
        EXPECT_EQ(natezenieAwaryjne(par), p.awaryjne) << p.klucz << " = " << p.wartosc;
    }
    // the first matching parameter wins even when a later one has a number
    const ParametryPomieszczenia dwa{{QStringLiteral("Natężenie"), QStringLiteral("-")},
                                     {QStringLiteral("Ezał"), QStringLiteral("500")}};
    EXPECT_FALSE(natezenieWymagane(dwa).has_value());
}

TEST(Podpisy, LuxAndWorkingPlaneHeight)
{
    // Whole lux values drop the decimal, and zero, negative or missing lux give an empty caption.
    // A height of zero is still shown, always with at least one decimal.
    EXPECT_EQ(luxDoPodpisu(500.0), QStringLiteral("Lux 500"));
    EXPECT_EQ(luxDoPodpisu(7.5), QStringLiteral("Lux 7,5"));
    EXPECT_EQ(luxDoPodpisu(0.1), QStringLiteral("Lux 0,1"));
    EXPECT_EQ(luxDoPodpisu(0.0), QString());
    EXPECT_EQ(luxDoPodpisu(-5.0), QString());
    EXPECT_EQ(luxDoPodpisu(std::nullopt), QString());
    EXPECT_EQ(hpDoPodpisu(1.0), QStringLiteral("Hp 1,0 m"));
    EXPECT_EQ(hpDoPodpisu(0.85), QStringLiteral("Hp 0,85 m"));
    EXPECT_EQ(hpDoPodpisu(0.0), QStringLiteral("Hp 0,0 m"));
    EXPECT_EQ(hpDoPodpisu(std::nullopt), QString());
}

} // namespace
