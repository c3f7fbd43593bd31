// Measurement points: the bar's number and status, the proposed entry, and the plan's grids
// with their cache, used points and tap hits.
#include "app/measure/pomiary.h"

#include "engine/channels.h"
#include "tests/support/qt_app.h"

#include <gtest/gtest.h>

namespace {

TEST(Pomiary, NumberForTheNextPoint)
{
    KodStan k;
    k.liczniki = {{"OOG", 12}, {"ROZ", 4}};
    EXPECT_EQ(pomiarNumerTeraz("007", "OOG", k), 7);
    EXPECT_EQ(pomiarNumerTeraz("", "OOG", k), 12);
    EXPECT_EQ(pomiarNumerTeraz("000", "OOG", k), 12);
    EXPECT_EQ(pomiarNumerTeraz("x", "", k), 4);
    EXPECT_EQ(pomiarNumerTeraz("", "OAW", k), 1);
}

TEST(Pomiary, BarCodeAtStart)
{
    KodStan k;
    EXPECT_EQ(kodPaskaNaStart(k), "ROZ");
    k.ostatni = " oog ";
    EXPECT_EQ(kodPaskaNaStart(k), "OOG");
    k.ostatni = "INNY";
    EXPECT_EQ(kodPaskaNaStart(k), "ROZ");
}

TEST(Pomiary, ProposedEntry)
{
    QString komunikat;
    const OdczytSonel zwykly{12.5, "400 lx", false};
    const OdczytSonel ol{120000, "400 klx", true};
    EXPECT_EQ(proponowanyWpis("OAW", 4, zwykly, &komunikat), std::optional<QString>("#OAW_004=12,5lx"));
    EXPECT_EQ(proponowanyWpis("OOG", 12, ol, &komunikat), std::optional<QString>("#OOG_012="));
    EXPECT_EQ(proponowanyWpis("OOG", 1, std::nullopt, &komunikat), std::nullopt);
    EXPECT_EQ(komunikat, "Brak odczytu z miernika — poczekaj chwilę i dotknij ponownie");
    EXPECT_EQ(proponowanyWpis("", 1, zwykly, &komunikat), std::nullopt);
    EXPECT_EQ(komunikat, "Wybierz kod (ROZ/OOG/OAW…) na pasku pomiarów");
}

TEST(Pomiary, BarStatus)
{
    ensureQtApp();
    engine::BinaryMessenger m;
    engine::MethodChannel(engine::Endpoint(&m, engine::Side::Platform), "kelvaro/sonel_info")
        .setMethodCallHandler([](const engine::MethodCall&, std::shared_ptr<engine::MethodResult> r) { r->success(true); });
    SonelMiernik klient(engine::Endpoint(&m, engine::Side::App));
    EXPECT_EQ(statusPaskaPomiarow(true, klient), (StatusPaska{"offline", kKolorStatusuOffline}));
    klient.start();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(klient.aktywny());
    EXPECT_EQ(statusPaskaPomiarow(false, klient), (StatusPaska{"offline", kKolorStatusuOffline}));
    EXPECT_EQ(statusPaskaPomiarow(true, klient), (StatusPaska{"—", kKolorStatusuOk}));
    engine::ValueMap pomiar{{engine::Value("typ"), engine::Value("pomiar")}, {engine::Value("lux"), engine::Value(342.0)}};
    klient.zdarzenie(engine::Value(pomiar));
    EXPECT_EQ(statusPaskaPomiarow(true, klient), (StatusPaska{"342lx", kKolorStatusuOk}));
    engine::ValueMap blad{{engine::Value("typ"), engine::Value("blad")}, {engine::Value("tekst"), engine::Value("Miernik odłączony")}};
    klient.zdarzenie(engine::Value(blad));
    EXPECT_EQ(statusPaskaPomiarow(true, klient), (StatusPaska{"Miernik odłączony", kKolorStatusuUwaga}));
}

Pomieszczenie pokoj(int64_t id, int strona, double x, double y, double szer, double wys)
{
    return Pomieszczenie(id, strona, {x, y, x + szer, y, x + szer, y + wys, x, y + wys}, QStringLiteral("P%1").arg(id), 0);
}

Note notatka(int strona, double x, double y, const QString& tekst)
{
    Note n;
    n.page = strona;
    n.x = x;
    n.y = y;
    n.text = tekst;
    return n;
}

TEST(SiatkiPlanu, CacheFollowsOutlineScaleAndOffset)
{
    SiatkiPlanu s;
    Pomieszczenie p = pokoj(1, 1, 0, 0, 300, 400);
    const SiatkaSwiatla* a = s.siatkaDla(p, 100.0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->punkty.size(), 35u);   // 0.5 m from the walls without the room's own parameter
    EXPECT_EQ(s.siatkaDla(p, 100.0), a);
    EXPECT_EQ(s.wPamieci(), 1u);

    p.parametry = {{"ods", "0"}};
    const SiatkaSwiatla* b = s.siatkaDla(p, 100.0);
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->odsuniecie, 0);
    p.pts[4] = 310;
    EXPECT_NE(s.siatkaDla(p, 100.0), b);
    EXPECT_FALSE(s.siatkaDla(p, std::nullopt));
    EXPECT_FALSE(s.siatkaDla(p, std::nullopt));   // the cached none
    EXPECT_EQ(s.wPamieci(), 4u);
}

TEST(SiatkiPlanu, UsedPointsAndTapsAtTheScreensZoom)
{
    SiatkiPlanu s;
    const QList<Pomieszczenie> pokoje{pokoj(1, 1, 0, 0, 300, 400), pokoj(2, 2, 0, 0, 300, 400), pokoj(3, 1, 1000, 0, 300, 400)};
    const auto siatki = s.siatkiStrony(1, pokoje, 100.0);
    ASSERT_EQ(siatki.size(), 2u);
    EXPECT_EQ(siatki[0]->pomieszczenieId, 1);
    EXPECT_EQ(siatki[1]->pomieszczenieId, 3);
    const PunktPdf p0 = siatki[0]->punkty[0];
    const PunktPdf p1 = siatki[0]->punkty[1];

    // 0.12 m at 100 pt/m is 12 pt; a note without an entry or on another page counts for nothing.
    const QList<Note> notatki{notatka(1, p0.x + 11, p0.y, "#OOG_001=300lx"), notatka(1, p1.x, p1.y, "bez wpisu"),
                              notatka(2, p1.x, p1.y, "#OOG_002=1lx")};
    const auto uzyte = s.uzyteMapa(siatki, 1, notatki, 100.0);
    ASSERT_EQ(uzyte.size(), 1u);
    EXPECT_EQ(uzyte.at(1), std::set<int>{0});

    // 22 px at 2 px per point is 11 pt: 10 pt away snaps, 12.5 pt away does not.
    const auto blisko = s.trafienie(siatki, uzyte, {p1.x + 10, p1.y}, 2.0, false);
    ASSERT_TRUE(blisko);
    EXPECT_EQ(blisko->indeks, 1);
    EXPECT_FALSE(s.trafienie(siatki, uzyte, {p1.x + 12.5, p1.y - 30}, 2.0, false));
    // The only point in reach is used: skipped, unless used points are allowed.
    EXPECT_FALSE(s.trafienie(siatki, uzyte, {p0.x - 5, p0.y - 5}, 2.0, false));
    const auto zUzytymi = s.trafienie(siatki, uzyte, {p0.x - 5, p0.y - 5}, 2.0, true);
    ASSERT_TRUE(zUzytymi);
    EXPECT_EQ(zUzytymi->indeks, 0);
    EXPECT_FALSE(s.trafienie(siatki, uzyte, p0, 0.0, true));

    EXPECT_DOUBLE_EQ(promienUzycia(100.0), 12.0);
    EXPECT_DOUBLE_EQ(promienUzycia(5.0), 1.5);
    EXPECT_DOUBLE_EQ(promienUzycia(std::nullopt), 2.0);
}

} // namespace

namespace {

TEST(Pomiary, NoteOfAMeasurementPoint)
{
    KodStan k;
    k.liczniki = {{"OOG", 12}, {"OAW", 4}};
    const Note oaw = notatkaPomiaru("#OAW_004=12,5lx", "OAW", 4, 2, {100, 200}, 1765000000000, 31, k);
    EXPECT_EQ(oaw.text, "#OAW_004=12,5lx\n#OOG_012=");
    EXPECT_EQ(oaw.oog, std::optional<QString>("012"));
    EXPECT_EQ(oaw.nr, 31);
    EXPECT_EQ(oaw.page, 2);
    EXPECT_EQ(oaw.ts, oaw.id);
    EXPECT_EQ(k.nastepny("OOG"), 13);
    EXPECT_EQ(k.nastepny("OAW"), 5);
    EXPECT_EQ(k.ostatni, "OAW");

    const Note oog = notatkaPomiaru("#OOG_013=342lx", "OOG", 13, 1, {0, 0}, 1, 32, k);
    EXPECT_EQ(oog.text, "#OOG_013=342lx");
    EXPECT_EQ(oog.oog, std::nullopt);
    EXPECT_EQ(k.nastepny("OOG"), 14);
}

} // namespace
