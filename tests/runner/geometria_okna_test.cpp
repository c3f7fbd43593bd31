/*
 * Checks where the main window opens by giving miejsceOkna a list of screens and an optional
 * remembered place, then comparing the returned geometry and full-screen flag. With nothing
 * remembered, the expected default is 1440 x 900 placed 10 pixels in from the first screen's
 * corner, or the whole screen with full-screen on when that would not fit in either direction. A
 * remembered place is kept while it fits and is moved or shrunk otherwise. For example, 800 x 500
 * at 900,400 on a 1366 x 728 screen moves to 1366 − 800 = 566 and 728 − 500 = 228. A place on a
 * screen that is gone falls back to the default.
 */
#include "runner/geometria_okna.h"

#include <gtest/gtest.h>

using runner::miejsceOkna;
using runner::MiejsceOkna;

struct PrzypadekOkna {
    const char* nazwa;
    QList<QRect> ekrany;
    // Empty means nothing was remembered, so the default placement is expected.
    std::optional<MiejsceOkna> zapamietane;
    MiejsceOkna oczekiwane;
};

class GeometriaOkna : public ::testing::TestWithParam<PrzypadekOkna> {};

TEST_P(GeometriaOkna, MiejscePoStarcie)
{
    const auto& c = GetParam();
    const MiejsceOkna m = miejsceOkna(c.ekrany, c.zapamietane);
    EXPECT_EQ(m.geometria, c.oczekiwane.geometria);
    EXPECT_EQ(m.naCalyEkran, c.oczekiwane.naCalyEkran);
    // Whatever is chosen lies whole on one screen.
    EXPECT_TRUE(std::any_of(c.ekrany.begin(), c.ekrany.end(), [&](const QRect& e) { return e.contains(m.geometria); }));
}

// A height of 1040 leaves room for 900 plus the 10-pixel offset, so this screen takes the default.
const QRect kFullHd(0, 0, 1920, 1040);
const QRect kLaptop(0, 0, 1366, 728);

// Each case's nazwa becomes the test's name, so it must be unique and usable as a gtest name.
INSTANTIATE_TEST_SUITE_P(
    Ekrany, GeometriaOkna,
    ::testing::Values(
        PrzypadekOkna{"fullHd", {kFullHd}, {}, {QRect(10, 10, 1440, 900), false}},
        PrzypadekOkna{"glownyZPrzesunieciem", {QRect(1920, 24, 1920, 1056), kFullHd}, {}, {QRect(1930, 34, 1440, 900), false}},
        PrzypadekOkna{"laptop1366", {kLaptop}, {}, {kLaptop, true}},
        PrzypadekOkna{"tylkoWysokoscZaMala", {QRect(0, 0, 2560, 900)}, {}, {QRect(0, 0, 2560, 900), true}},
        PrzypadekOkna{"tylkoSzerokoscZaMala", {QRect(0, 0, 1440, 1400)}, {}, {QRect(0, 0, 1440, 1400), true}},
        PrzypadekOkna{"naStyk", {QRect(0, 0, 1470, 960)}, {}, {QRect(10, 10, 1440, 900), false}},
        PrzypadekOkna{"zapamietaneMiesciSie", {kFullHd}, MiejsceOkna{QRect(200, 100, 1000, 700), false},
                      {QRect(200, 100, 1000, 700), false}},
        PrzypadekOkna{"zapamietaneZmaksymalizowane", {kFullHd}, MiejsceOkna{QRect(200, 100, 1000, 700), true},
                      {QRect(200, 100, 1000, 700), true}},
        // A window left 1440 x 900 on a big screen, then the laptop screen: shrunk into it.
        PrzypadekOkna{"zapamietaneZaDuze", {kLaptop}, MiejsceOkna{QRect(10, 10, 1440, 900), false}, {kLaptop, false}},
        PrzypadekOkna{"zapamietaneWystaje", {kLaptop}, MiejsceOkna{QRect(900, 400, 800, 500), false},
                      {QRect(566, 228, 800, 500), false}},
        PrzypadekOkna{"naDrugimEkranie", {kFullHd, QRect(1920, 0, 1280, 1024)},
                      MiejsceOkna{QRect(2000, 100, 900, 600), false}, {QRect(2000, 100, 900, 600), false}},
        // The second screen is gone: the remembered place is forgotten.
        PrzypadekOkna{"ekranZniknal", {kFullHd}, MiejsceOkna{QRect(2000, 100, 900, 600), false},
                      {QRect(10, 10, 1440, 900), false}}),
    [](const auto& przypadek) { return std::string(przypadek.param.nazwa); });
