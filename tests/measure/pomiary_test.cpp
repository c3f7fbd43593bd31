// Measurement points: the bar's number and status, the proposed entry, and the plan's grids
// with their cache, used points and tap hits.
#include "app/measure/pomiary.h"

#include "engine/channels.h"
#include "tests/support/qt_app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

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

// A note carries a reading when its text has "#", two to four capitals, "_" and a digit 0–9.
TEST(Pomiary, NoteWithAReading)
{
    const struct {
        const char* tekst;
        bool odczyt;
    } przypadki[] = {
        {"#OOG_001=342lx", true},   {"opis #ROZ_12", true},   {"#AB_1", true},        {"#ABCD_9", true},
        {"##OOG_1", true},          {"#x #OAW_3=", true},     {"#A_1", false},        {"#ABCDE_1", false},
        {"#oog_1", false},          {"#OOG_", false},         {"#OOG_x", false},      {"#OOG1", false},
        {"OOG_1", false},           {"#OOG_\u0661", false},   {"#ÓOG_1", false},      {"", false},
        {"#", false},               {"#OO", false},           {"#OOG _1", false},     {"x#OO_0y", true},
    };
    for (const auto& p : przypadki) {
        Note n;
        n.text = QString::fromUtf8(p.tekst);
        EXPECT_EQ(notatkaZOdczytem(n), p.odczyt) << p.tekst;
    }
}

// A floor of rooms of many sizes (some L-shaped, one room id twice on the page) with readings on
// grid points, near them and far off: the page's kept grids give exactly the used points and the
// tap answers of the full look, for every tap of every zoom.
TEST(SiatkiPlanu, PageIndexAnswersAsTheFullLook)
{
    std::mt19937 los(5);
    std::uniform_real_distribution<double> u(0, 1);
    QList<Pomieszczenie> pokoje;
    for (int i = 0; i < 60; ++i) {
        const double x = (i % 8) * 260 + u(los) * 40, y = (i / 8) * 260 + u(los) * 40;
        const double szer = 40 + u(los) * 200, wys = 40 + u(los) * 200;
        if (i % 5 == 0) {
            // L-shaped: a notch cut from the upper right.
            pokoje.append(Pomieszczenie(i + 1, 1,
                                        {x, y, x + szer, y, x + szer, y + wys / 2, x + szer / 2, y + wys / 2,
                                         x + szer / 2, y + wys, x, y + wys},
                                        QStringLiteral("L%1").arg(i), 0));
        } else {
            pokoje.append(pokoj(i % 17 == 3 ? 2 : i + 1, i % 11 == 7 ? 2 : 1, x, y, szer, wys));
        }
    }
    // Overlapping rooms too: the first in order wins a tap.
    pokoje.append(pokoj(500, 1, 100, 100, 400, 300));

    SiatkiPlanu s;
    const auto siatki = s.siatkiStrony(1, pokoje, 28.3465);
    ASSERT_GT(siatki.size(), 40u);
    QList<Note> notatki;
    for (int i = 0; i < 400; ++i) {
        const SiatkaSwiatla* g = siatki[los() % siatki.size()];
        const PunktPdf p = g->punkty[los() % g->punkty.size()];
        const double dx = (u(los) - 0.5) * 10, dy = (u(los) - 0.5) * 10;
        notatki.append(notatka(i % 13 == 0 ? 2 : 1, p.x + dx, p.y + dy,
                               i % 7 == 0 ? QStringLiteral("bez wpisu") : QStringLiteral("#OOG_%1=1lx").arg(i)));
    }
    const auto strona = s.strona(1, pokoje, notatki, 28.3465);
    ASSERT_EQ(strona->siatki, siatki);
    const auto uzyte = s.uzyteMapa(siatki, 1, notatki, 28.3465);
    ASSERT_GT(uzyte.size(), 20u);
    EXPECT_EQ(strona->uzyte(), uzyte);

    int trafien = 0;
    for (const double zoom : {0.05, 0.3, 1.0, 2.5, 8.0}) {
        for (int i = 0; i < 300; ++i) {
            const PunktPdf tap{u(los) * 2300 - 100, u(los) * 2300 - 100};
            for (const bool takzeUzyte : {false, true}) {
                const auto a = strona->trafienie(tap, zoom, takzeUzyte);
                const auto b = s.trafienie(siatki, uzyte, tap, zoom, takzeUzyte);
                ASSERT_EQ(a.has_value(), b.has_value()) << zoom << " " << tap.x << " " << tap.y;
                if (a) {
                    ++trafien;
                    EXPECT_EQ(a->pomieszczenieId, b->pomieszczenieId);
                    EXPECT_EQ(a->indeks, b->indeks);
                    EXPECT_EQ(a->punkt, b->punkt);
                }
            }
            const auto t = strona->punktStukniecia(tap, zoom);
            const auto wolny = s.trafienie(siatki, uzyte, tap, zoom, false);
            const auto oczekiwany = wolny ? wolny : s.trafienie(siatki, uzyte, tap, zoom, true);
            ASSERT_EQ(t.has_value(), oczekiwany.has_value());
            if (t) {
                EXPECT_EQ(t->indeks, oczekiwany->indeks);
            }
        }
    }
    EXPECT_GT(trafien, 300);
    // Taps exactly on points, used and free, and no answer for a tap that is not a number.
    for (std::size_t k = 0; k < siatki.size(); k += 3)
        for (const PunktPdf& p : siatki[k]->punkty)
            for (const bool takzeUzyte : {false, true}) {
                const auto a = strona->trafienie(p, 1.0, takzeUzyte);
                const auto b = s.trafienie(siatki, uzyte, p, 1.0, takzeUzyte);
                ASSERT_EQ(a.has_value(), b.has_value());
                if (a) {
                    EXPECT_EQ(a->indeks, b->indeks);
                }
            }
    EXPECT_FALSE(strona->trafienie({NAN, 10}, 1.0, true));
    EXPECT_FALSE(strona->trafienie({10, INFINITY}, 1.0, true));
    EXPECT_FALSE(strona->trafienie(siatki[0]->punkty[0], 0.0, true));
}

// The page's grids are kept while the plan's lists and scale stay; a new reading finds the used
// points again over the same grids; a changed room or scale puts the grids together again.
TEST(SiatkiPlanu, PageKeptUntilRoomsNotesOrScaleChange)
{
    SiatkiPlanu s;
    QList<Pomieszczenie> pokoje{pokoj(1, 1, 0, 0, 300, 400), pokoj(2, 1, 400, 0, 300, 400), pokoj(3, 2, 0, 0, 300, 400)};
    QList<Note> notatki{notatka(1, 0, 0, "#OOG_001=1lx")};
    const auto a = s.strona(1, pokoje, notatki, 100.0);
    ASSERT_EQ(a->siatki.size(), 2u);
    EXPECT_EQ(s.przeliczeniaRozkladu(), 1);
    EXPECT_EQ(s.przeliczeniaUzytych(), 1);

    // Copies of the same lists are the same lists.
    const QList<Pomieszczenie> kopiaPokoi = pokoje;
    const QList<Note> kopiaNotatek = notatki;
    EXPECT_EQ(s.strona(1, kopiaPokoi, kopiaNotatek, 100.0), a);
    EXPECT_EQ(s.przeliczeniaUzytych(), 1);
    EXPECT_TRUE(a->uzyte().empty());

    // A reading on a point: the same grids, the point used.
    const PunktPdf p = a->siatki[1]->punkty[3];
    notatki.append(notatka(1, p.x + 2, p.y, "#OOG_002=1lx"));
    const auto b = s.strona(1, pokoje, notatki, 100.0);
    EXPECT_NE(b, a);
    EXPECT_TRUE(b->tenSamRozklad(*a));
    EXPECT_EQ(s.przeliczeniaRozkladu(), 1);
    EXPECT_EQ(s.przeliczeniaUzytych(), 2);
    EXPECT_TRUE(b->uzyty(1, 3));
    EXPECT_FALSE(a->uzyty(1, 3));
    const auto wolny = b->trafienie(p, 1.0, false);
    EXPECT_TRUE(!wolny || wolny->indeks != 3);
    EXPECT_EQ(b->trafienie(p, 1.0, true)->indeks, 3);
    // The other page is kept apart.
    EXPECT_EQ(s.strona(2, pokoje, notatki, 100.0)->siatki.size(), 1u);
    EXPECT_EQ(s.strona(1, pokoje, notatki, 100.0), b);

    // A moved corner.
    pokoje[0].pts[2] = 320;
    const auto c = s.strona(1, pokoje, notatki, 100.0);
    EXPECT_FALSE(c->tenSamRozklad(*b));
    EXPECT_TRUE(c->uzyty(1, 3));
    // Another scale.
    const auto d = s.strona(1, pokoje, notatki, 50.0);
    EXPECT_FALSE(d->tenSamRozklad(*c));
    EXPECT_NE(d->siatki[0]->punkty.size(), c->siatki[0]->punkty.size());
    // No scale: no grids, nothing hit.
    const auto e = s.strona(1, pokoje, notatki, std::nullopt);
    EXPECT_TRUE(e->siatki.empty());
    EXPECT_FALSE(e->punktStukniecia(p, 1.0));
}

} // namespace
