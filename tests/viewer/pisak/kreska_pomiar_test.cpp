// Lengths, positions, texts and the scale of measured lines, including points that are not
// points (odd counts, NaN) and scales that cannot divide anything.

#include "app/viewer/pisak/kreska_pomiar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(KreskaPomiar, DlugoscIOpisDlugosci)
{
    struct P {
        PunktyKreski pts;
        std::optional<double> skala;
        const char* tekst;
    } przypadki[] = {
        {{0, 0, 425.2, 0}, 28.3465, "15,00 m"},
        {{0, 0, 425.2, 0}, std::nullopt, "425,2 pt"},
        {{5, 5}, 28.3465, "0,00 m"},
        {{5, 5}, std::nullopt, "0,0 pt"},
        {{}, std::nullopt, "0,0 pt"},
        {{0, 0, 3, 4, 3, 0}, std::nullopt, "9,0 pt"},
        // A lone trailing number is not a point.
        {{0, 0, 3, 4, 7}, std::nullopt, "5,0 pt"},
        {{0, 0, kNaN, 4}, std::nullopt, "— pt"},
        // Scales that cannot divide lengths count as none.
        {{0, 0, 10, 0}, 0.0, "10,0 pt"},
        {{0, 0, 10, 0}, -1.0, "10,0 pt"},
        {{0, 0, 10, 0}, kNaN, "10,0 pt"},
        {{0, 0, 10, 0}, 1e308, "10,0 pt"},
        {{0, 0, 10, 0}, kInf, "10,0 pt"},
    };
    for (const P& p : przypadki)
        EXPECT_EQ(opisDlugosci(dlugoscLamanej(p.pts), p.skala), QString::fromUtf8(p.tekst)) << p.tekst;
}

TEST(KreskaPomiar, PunktyPoprawneIStrona)
{
    Stroke s;
    s.page = 2;
    s.pts = {1, 2, 3, 4};
    EXPECT_TRUE(kreskaPoprawna(s, 2));
    EXPECT_FALSE(kreskaPoprawna(s, 1));  // page 2 of a 1-page PDF
    EXPECT_TRUE(kreskaPoprawna(s, 0));   // page count not known yet
    s.page = 0;
    EXPECT_FALSE(kreskaPoprawna(s, 0));
    s.page = 1;
    for (const PunktyKreski& zle : {PunktyKreski{}, PunktyKreski{1, 2, 3}, PunktyKreski{1, kNaN}, PunktyKreski{kInf, 0}}) {
        s.pts = zle;
        EXPECT_FALSE(kreskaPoprawna(s, 3));
    }
}

TEST(KreskaPomiar, OdlegloscISrodek)
{
    EXPECT_TRUE(std::isinf(odlegloscOdLamanej({}, {0, 0})));
    EXPECT_DOUBLE_EQ(odlegloscOdLamanej({3, 4}, {0, 0}), 5);
    // Projection clamped to the segment; a zero-length segment counts as its start.
    EXPECT_DOUBLE_EQ(odlegloscOdLamanej({0, 0, 10, 0}, {5, 3}), 3);
    EXPECT_DOUBLE_EQ(odlegloscOdLamanej({0, 0, 10, 0}, {13, 4}), 5);
    EXPECT_DOUBLE_EQ(odlegloscOdLamanej({2, 0, 2, 0}, {2, 7}), 7);

    EXPECT_FALSE(srodekLamanej({}).has_value());
    EXPECT_EQ(*srodekLamanej({4, 5}), QPointF(4, 5));
    EXPECT_EQ(*srodekLamanej({4, 5, 4, 5, 4, 5}), QPointF(4, 5));
    EXPECT_EQ(*srodekLamanej({0, 0, 10, 0, 10, 10}), QPointF(10, 0));
    EXPECT_EQ(*srodekLamanej({0, 0, 0, 0, 0, 8}), QPointF(0, 4));

    EXPECT_EQ(najblizszyPunkt({0, 0, 10, 0, 10.5, 0}, {10.2, 0}, 1), 1);  // 0.2 beats 0.3
    EXPECT_EQ(najblizszyPunkt({0, 0, 2, 0}, {1, 0}, 5), 0);              // tie: the first
    EXPECT_FALSE(najblizszyPunkt({0, 0}, {5, 0}, 5).has_value());       // strictly closer only
}

TEST(KreskaPomiar, KreskaPodKursorem)
{
    QList<Stroke> k;
    auto dodaj = [&](int id, int strona, PunktyKreski pts) {
        Stroke s;
        s.id = id;
        s.page = strona;
        s.pts = std::move(pts);
        k.append(s);
    };
    dodaj(1, 1, {0, 0, 100, 0});
    dodaj(2, 1, {0, 10, 100, 10});
    dodaj(3, 2, {0, 5, 100, 5});
    dodaj(4, 1, {0, 5, 100, 5, 7});  // odd count: never found
    dodaj(5, 1, {kNaN, 5, 100, 5});
    UkladStrony u(600, 800, 0, 2.0);
    // 16 px at 2 px per point = 8 pt; both lines 5 pt away: the first wins.
    EXPECT_EQ(kreskaPodKursorem(k, 1, u, {50, 5}), 0);
    EXPECT_EQ(kreskaPodKursorem(k, 1, u, {50, 9}), 1);
    EXPECT_FALSE(kreskaPodKursorem(k, 1, u, {50, 19}).has_value());
    EXPECT_EQ(kreskaPodKursorem(k, 2, u, {50, 12}), 2);
    // A scale that is not positive counts as 1: 16 pt.
    u.skala = 0;
    EXPECT_EQ(kreskaPodKursorem(k, 1, u, {50, 24}), 1);
}

TEST(KreskaPomiar, UproszczDoLamanej)
{
    // Two points stay as they are.
    EXPECT_EQ(uproszczDoLamanej({0, 0, 5, 5}), (PunktyKreski{0, 0, 5, 5}));
    // A straight trace of 50 points with hand tremble below 1.5 pt becomes its two ends.
    PunktyKreski prosta;
    for (int i = 0; i < 50; ++i) {
        prosta.push_back(i * 4.0);
        prosta.push_back((i % 2) ? 1.0 : -1.0);
    }
    prosta[1] = 0;
    prosta[99] = 0;
    EXPECT_EQ(uproszczDoLamanej(prosta), (PunktyKreski{0, 0, 196, 0}));
    // An L keeps its corner; the kept points stay in their order.
    PunktyKreski l;
    for (int i = 0; i <= 10; ++i)
        l.insert(l.end(), {i * 10.0, 0});
    for (int i = 1; i <= 10; ++i)
        l.insert(l.end(), {100, i * 10.0});
    EXPECT_EQ(uproszczDoLamanej(l), (PunktyKreski{0, 0, 100, 0, 100, 100}));
    // A zigzag keeps every point, one split per point deep: no recursion to run out of.
    PunktyKreski zygzak;
    for (int i = 0; i < 3000; ++i)
        zygzak.insert(zygzak.end(), {i * 1.0, (i % 2) ? 3.0 : 0.0});
    EXPECT_GE(liczbaPunktow(uproszczDoLamanej(zygzak)), 2990);
}

TEST(KreskaPomiar, OpisSkali)
{
    struct P {
        std::optional<double> s;
        const char* tekst;
    } przypadki[] = {
        {28.3465, "Skala 1:100 · 1 cm = 1 m · 28,3 pt/m"},
        {2834.645, "Skala 1:1 · 1 cm = 0,01 m · 2834,6 pt/m"},
        {2.834645, "Skala 1:1000 · 1 cm = 10 m · 2,8 pt/m"},
        {56.693, "Skala 1:50 · 1 cm = 0,50 m · 56,7 pt/m"},
        {11.3386, "Skala 1:250 · 1 cm = 2,5 m · 11,3 pt/m"},
        {std::nullopt, "Skala: nieustawiona — pola w pt², bez metrów."},
        {0.0, "Skala: nieustawiona — pola w pt², bez metrów."},
        {-1.0, "Skala: nieustawiona — pola w pt², bez metrów."},
        {kNaN, "Skala: nieustawiona — pola w pt², bez metrów."},
        {1e308, "Skala: nieustawiona — pola w pt², bez metrów."},
    };
    for (const P& p : przypadki)
        EXPECT_EQ(opisSkali(p.s), QString::fromUtf8(p.tekst)) << p.tekst;
    EXPECT_EQ(skalaTekst(28.3465), QStringLiteral("Skala 1:100 · 1 cm = 1 m · 28,3 pt/m"));
    EXPECT_EQ(skalaTekst(1e308), QStringLiteral("Skala: nieustawiona — pola w pt², bez metrów. Użyj „Skaluj”, żeby ją ustawić."));
}

TEST(KreskaPomiar, MetryZPolaDialogu)
{
    struct P {
        const char* wpis;
        std::optional<double> m;
    } przypadki[] = {
        {"3.42", 3.42}, {"3,42", 3.42}, {"-3,5", 3.5}, {"0", 0.0}, {"1e9", 19.0},
        {"abc", std::nullopt}, {"", std::nullopt}, {"1.2.3", std::nullopt}, {" 12 m", 12.0},
    };
    for (const P& p : przypadki)
        EXPECT_EQ(metry(QString::fromUtf8(p.wpis)), p.m) << p.wpis;
    EXPECT_DOUBLE_EQ(*skalaZOdcinaka(283.465, 10), 28.3465);
    EXPECT_FALSE(skalaZOdcinaka(283.465, 0).has_value());
    EXPECT_FALSE(skalaZOdcinaka(kNaN, 3).has_value());
    EXPECT_FALSE(skalaZOdcinaka(100, 1e-320).has_value());
}

TEST(KreskaPomiar, KoloryIGrubosci)
{
    EXPECT_EQ(koloryPisaka().size(), 6u);
    EXPECT_EQ(inkColorName(0xFFD32F2F), QStringLiteral("czerwony"));
    EXPECT_EQ(inkColorName(0xFF6A1B9A), QStringLiteral("fioletowy"));
    EXPECT_EQ(inkColorName(0xFF123456), QStringLiteral("własny"));
    EXPECT_EQ(gruboscEtykieta(0.7), QStringLiteral("cienki (0,7 pt)"));
    EXPECT_EQ(gruboscEtykieta(3.0), QStringLiteral("marker (4,5 pt)"));
    EXPECT_EQ(liczbaPl(-0.001, 2), QStringLiteral("0,00"));
    EXPECT_EQ(liczbaPl(kInf, 1), QStringLiteral("—"));
}
} // namespace

namespace {
TEST(KreskaPomiar, ListaKresekSzukaIPorzadkuje)
{
    QList<Stroke> k;
    auto dodaj = [&](int id, int strona, const char* nazwa) {
        Stroke s;
        s.id = id;
        s.page = strona;
        s.pts = {0, 0};
        s.nazwa = QString::fromUtf8(nazwa);
        k.append(s);
    };
    dodaj(5, 13, "");        // page 13
    dodaj(31, 1, "");        // id contains 3: "Rysunek #31"
    dodaj(2, 2, "Kabel 3F"); // name contains 3
    dodaj(4, 1, "WL-1");
    dodaj(7, 1, "");
    dodaj(1, 2, "  ");       // blank name counts as none
    EXPECT_EQ(kreskiListy(k, QStringLiteral(" 3 ")), (QVector<int>{2, 1, 0}));
    // Named first, then page, then id.
    EXPECT_EQ(kreskiListy(k, {}), (QVector<int>{3, 2, 4, 1, 5, 0}));
    EXPECT_EQ(kreskiListy(k, QStringLiteral("wl")), (QVector<int>{3}));
    EXPECT_TRUE(kreskiListy(k, QStringLiteral("xyz")).isEmpty());
}
} // namespace
