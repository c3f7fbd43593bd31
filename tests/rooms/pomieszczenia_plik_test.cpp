/*
 * Exercises the room-list JSON format. pomieszczeniaZJson parses text into a PlikPomieszczen,
 * throws BladPlikuPomieszczen with a readable reason, and counts the entries it drops.
 * odrzucBrakujaceStrony then drops entries on pages the plan lacks. pomieszczeniaDoJson writes
 * indented text, zapiszPlikPomieszczen puts that text in place of the target, and
 * wczytajPlikPomieszczen reads it back after a size check. Parsed rooms reach a plan through
 * zestawImportu and zastapWiele on a SesjaPlanu, so a single undo step removes a whole import,
 * while the preview helpers turn a parsed file into summary lines and warnings.
 */
#include "app/rooms/pomieszczenia_plik.h"

#include "app/plan/plan_json.h"
#include "app/plan/sesja_planu.h"
#include "app/model/pomieszczenia_w_punkcie.h"
#include "tests/plan/plan_test_pomoc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Eight coordinates for the corners of an axis-aligned square of side bok, starting at (x0, y0);
// kwadrat(0, 0, 10) gives {0,0, 10,0, 10,10, 0,10}.
std::vector<double> kwadrat(double x0, double y0, double bok) { return {x0, y0, x0 + bok, y0, x0 + bok, y0 + bok, x0, y0 + bok}; }

// Returns the parser's reason for rejecting tekst, or a fixed marker if the text is accepted, so a
// case that wrongly parses shows up as a text mismatch instead of passing silently.
QString blad(std::string_view tekst)
{
    try {
        pomieszczeniaZJson(tekst);
    } catch (const BladPlikuPomieszczen& b) {
        return QString::fromUtf8(b.what());
    }
    return QStringLiteral("(brak błędu)");
}

// On an open failure, ASSERT_TRUE returns from this void helper only; the calling test goes on and
// fails at its own later checks.
void zapisz(const QString& sciezka, const QByteArray& tresc)
{
    QFile f(sciezka);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(tresc);
}

TEST(PlikPomieszczen, EveryBadFileHasItsOwnReason)
{
    struct Przypadek {
        std::string tekst;
        const char* powod;
    };
    // Each input is paired with its exact message. Truncated text and an invalid UTF-8 byte inside
    // a string both count as not JSON. A non-object top level is told apart from a missing or
    // wrong typ, and a non-list pomieszczenia and a non-object entry each get their own wording.
    const Przypadek przypadki[] = {
        {"nie json", "to nie jest plik JSON"},
        {"{\"typ\":\"pomieszczenia\",\"pomieszczenia\":[]", "to nie jest plik JSON"},
        {"{\"typ\":\"pomieszczenia\",\"plan\":\"a\xff\",\"pomieszczenia\":[]}", "to nie jest plik JSON"},
        {"[1,2]", "to nie jest plik pomieszczeń"},
        {"\"pomieszczenia\"", "to nie jest plik pomieszczeń"},
        {"{\"pomieszczenia\":[]}", "to nie jest plik pomieszczeń (brak „typ”: „pomieszczenia”)"},
        {"{\"typ\":\"notatki\",\"pomieszczenia\":[]}", "to nie jest plik pomieszczeń (brak „typ”: „pomieszczenia”)"},
        {"{\"typ\":\"pomieszczenia\"}", "brak listy „pomieszczenia”"},
        {"{\"typ\":\"pomieszczenia\",\"pomieszczenia\":{}}", "brak listy „pomieszczenia”"},
        {"{\"typ\":\"pomieszczenia\",\"pomieszczenia\":[{\"page\":1,\"pts\":[0,0,1,0,1,1]},7]}",
         "błędny wpis na liście „pomieszczenia”"},
        // an entry the record reader refuses fails the whole file with the reader's words
        {"{\"typ\":\"pomieszczenia\",\"pomieszczenia\":[{\"pts\":[0,0,1,0,1,1]}]}", "brak pola \"page\""},
        {"{\"typ\":\"pomieszczenia\",\"pomieszczenia\":[{\"page\":1,\"pts\":[0,\"a\",1,0,1,1]}]}", "zły typ pola \"pts\""},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(blad(p.tekst), QString::fromUtf8(p.powod)) << p.tekst;
}

// Entry 4 is kept. Entries 5 and 6 have fewer than three corners and 7 has a null coordinate.
// Entries 8 and 9 pass parsing, so parsing alone counts {2, 1, 0}; the three-page check then adds
// page 9 and page 0 to the third count.
TEST(PlikPomieszczen, UnusableEntriesAreLeftOutAndCounted)
{
    const std::string tekst = R"({"typ":"pomieszczenia","plan":"a.pdf","zapisano":"2026-01-02T03:04:05.006",
        "skala_pt_na_metr":28.35,"pomieszczenia":[
        {"id":4,"page":1,"pts":[0,0,10,0,10,10],"oznaczenie":"dobry"},
        {"id":5,"page":1,"pts":[0,0,10,0]},
        {"id":6,"page":1,"pts":[]},
        {"id":7,"page":1,"pts":[0,0,null,0,10,10]},
        {"id":8,"page":9,"pts":[0,0,10,0,10,10]},
        {"id":9,"page":0,"pts":[0,0,10,0,10,10]}]})";
    PlikPomieszczen p = pomieszczeniaZJson(tekst);
    EXPECT_EQ(p.plan, QStringLiteral("a.pdf"));
    EXPECT_EQ(p.zapisano, QStringLiteral("2026-01-02T03:04:05.006"));
    EXPECT_EQ(p.skalaPtNaMetr, 28.35);
    EXPECT_EQ(p.pominiete, (PominieteObrysy{2, 1, 0}));
    odrzucBrakujaceStrony(p, 3);
    ASSERT_EQ(p.pomieszczenia.size(), 1);
    EXPECT_EQ(p.pomieszczenia[0].oznaczenie, QStringLiteral("dobry"));
    EXPECT_EQ(p.pominiete, (PominieteObrysy{2, 1, 2}));
    // The message opens with the total 2 + 1 + 2 = 5 and lists only non-zero counts. So {0, 1, 0}
    // gives one clause with singular nouns, and all zeros give an empty string.
    EXPECT_EQ(opisPominietych(p.pominiete),
              QStringLiteral("Pominięto 5 obrysów: 2 z mniej niż 3 narożnikami, 1 z błędnymi współrzędnymi, "
                             "2 na stronach, których plan nie ma"));
    EXPECT_EQ(opisPominietych({0, 1, 0}), QStringLiteral("Pominięto 1 obrys: 1 z błędnymi współrzędnymi"));
    EXPECT_EQ(opisPominietych({}), QString());
}

TEST(PlikPomieszczen, WrittenIndentedInKeyOrderAndReplacedWhole)
{
    QList<Pomieszczenie> pokoje{Pomieszczenie(3, 2, {0, 0, 10, 0, 10, 10}, QStringLiteral("0.05 Kuchnia"), 0xD32F2F, 77)};
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    // Even with no scale, the scale key is written as null. Keys come in a fixed order with
    // two-space indentation, and whole coordinates keep a decimal point (0.0).
    const QByteArray bezSkali = pomieszczeniaDoJson(pokoje, 3, QStringLiteral("plan.pdf"), std::nullopt, t);
    EXPECT_TRUE(bezSkali.startsWith("{\n  \"aplikacja\": \"kelvaro\",\n  \"typ\": \"pomieszczenia\",\n  \"wersja\": 1,\n"
                                    "  \"zapisano\": \"2026-03-04T05:06:07.089\",\n  \"plan\": \"plan.pdf\",\n"
                                    "  \"skala_pt_na_metr\": null,\n  \"licznik\": 3,\n  \"pomieszczenia\": [\n    {\n"
                                    "      \"id\": 3,\n      \"page\": 2,\n      \"pts\": [\n        0.0,\n"))
        << bezSkali.toStdString();
    EXPECT_TRUE(bezSkali.contains("\"oznaczenie\": \"0.05 Kuchnia\""));
    // A room with empty parametry has no such key at all.
    EXPECT_FALSE(bezSkali.contains("parametry"));
    EXPECT_TRUE(pomieszczeniaDoJson({}, 0, "p.pdf", 28.5, t).contains("\"skala_pt_na_metr\": 28.5,\n  \"licznik\": 0,\n  \"pomieszczenia\": []\n}"));

    QTemporaryDir dir;
    // Only the final .pdf is stripped before the suffix is added, so inner dots in the name
    // survive.
    const QString cel = dir.filePath(nazwaPlikuPomieszczen(QStringLiteral("/x/Rzut parteru.v2.pdf")));
    EXPECT_TRUE(cel.endsWith(QStringLiteral("/Rzut parteru.v2_pomieszczenia.json")));
    // The old content is longer than the new, so a write that kept the old length would leave a
    // tail and fail the comparison below.
    zapisz(cel, "stara treść, dłuższa niż nowa…………………………………………………………………………………………………………………………………………………………………………………………");
    zapiszPlikPomieszczen(cel, bezSkali);
    QFile f(cel);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bezSkali);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(cel).fileName()}) << "no temporary file left";
    // A missing parent directory makes saving throw std::runtime_error instead of creating the
    // folders.
    EXPECT_THROW(zapiszPlikPomieszczen(dir.filePath("brak/folderu/x.json"), bezSkali), std::runtime_error);
}

TEST(PlikPomieszczen, RoundTripIntoAnotherPlanKeepsParametersAndNumbersOn)
{
    QTemporaryDir dir;
    QList<Pomieszczenie> zrodlo;
    // Page 1 + i % 2 alternates the rooms between pages 2 and 1, and ts is 1000 + i, so a two-page
    // target keeps all twelve and their timestamps can be traced.
    for (int i = 1; i <= 12; ++i)
        zrodlo.append(Pomieszczenie(i, 1 + i % 2, kwadrat(i * 20.0, 0, 10), QStringLiteral("P%1").arg(i), 0x1565C0, 1000 + i));
    zrodlo[0].parametry = {{QStringLiteral("Hp"), QStringLiteral("0,85")}, {QStringLiteral("E [lx]"), QStringLiteral("500 / aw 1")}};
    zrodlo[0].rgb = 0x7E57C2;
    const QString plikPom = dir.filePath("pokoje.json");
    zapiszPlikPomieszczen(plikPom, pomieszczeniaDoJson(zrodlo, 12, QStringLiteral("a.pdf"), 28.35));

    PlikPomieszczen odczyt = wczytajPlikPomieszczen(plikPom);
    // Both pages exist, so nothing is dropped and the list read back equals the source, parameters
    // and colour included.
    odrzucBrakujaceStrony(odczyt, 2);
    ASSERT_EQ(odczyt.pomieszczenia, zrodlo);

    // the second plan already has rooms up to 30; the take-over is one edit of its session
    const QString pdf = dir.filePath("b.pdf");
    zapisz(pdf, "%PDF-1.4\n%%EOF\n");
    // The target plan starts with one room whose id is 30 and a room counter of 30.
    savePlanJson(pdf, {}, {}, 0, 0, std::nullopt, {}, {Pomieszczenie(30, 1, kwadrat(0, 0, 5), QStringLiteral("istniejący"), 0x212121)}, 30);
    zapewnijAplikacje();
    SesjaPlanu sesja(pdf);
    sesja.otworz();
    // zestawImportu renumbers from the plan's counter, so the ids become 31..42 while ts, labels,
    // points and pages stay. The counter ends at 30 + 12 = 42.
    sesja.wykonaj(zastapWiele(zestawImportu(odczyt.pomieszczenia, sesja.plan()->dane.licznikPomieszczen, "pokoje.json")));
    EXPECT_EQ(sesja.opisCofniecia(), QStringLiteral("Wczytanie pomieszczeń z „pokoje.json”"));
    // and it is on disk at once, parameters included
    const QList<Pomieszczenie> drugi = loadPlanPomieszczenia(pdf);
    EXPECT_EQ(loadPlanPomieszczenieSeq(pdf), 42);
    ASSERT_EQ(drugi.size(), 13);
    for (int i = 1; i <= 12; ++i) {
        // Index 0 is the pre-existing room, so imported room i sits at index i.
        const Pomieszczenie& p = drugi[i];
        EXPECT_EQ(p.id, 30 + i);
        EXPECT_EQ(p.ts, 1000 + i);
        EXPECT_EQ(p.oznaczenie, QStringLiteral("P%1").arg(i));
        EXPECT_EQ(p.pts, zrodlo[i - 1].pts);
        EXPECT_EQ(p.page, zrodlo[i - 1].page);
    }
    EXPECT_EQ(drugi[1].parametry, zrodlo[0].parametry);
    EXPECT_EQ(drugi[1].rgb, 0x7E57C2);
    // undo takes the whole take-over back
    sesja.cofnij();
    EXPECT_EQ(loadPlanPomieszczenia(pdf).size(), 1);
    // A count of 12 takes the plural ending and 1 the singular.
    EXPECT_EQ(komunikatDopisania(12, "pokoje.json"), QStringLiteral("Dopisano 12 pomieszczeń z „pokoje.json”"));
    EXPECT_EQ(komunikatDopisania(1, "pokoje.json"), QStringLiteral("Dopisano 1 pomieszczenie z „pokoje.json”"));
}

TEST(PlikPomieszczen, TooBigOrMissingFileIsRefusedBeforeReading)
{
    QTemporaryDir dir;
    const QString duzy = dir.filePath("duzy.json");
    {
        QFile f(duzy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize makes a 50 MiB file without writing its bytes. The reader refuses it from its
        // size alone, printing 50 MiB as 50,0 MB with a decimal comma against the 32 MB limit.
        ASSERT_TRUE(f.resize(50LL * 1024 * 1024));
    }
    try {
        wczytajPlikPomieszczen(duzy);
        ADD_FAILURE();
    } catch (const BladPlikuPomieszczen& b) {
        EXPECT_EQ(QString::fromUtf8(b.what()), QStringLiteral("plik jest za duży (50,0 MB, najwyżej 32 MB)"));
    }
    // A path that does not exist is reported with the same exception type.
    EXPECT_THROW(wczytajPlikPomieszczen(dir.filePath("nie-ma.json")), BladPlikuPomieszczen);
}

TEST(PlikPomieszczen, ImportPreviewTextsAndWarnings)
{
    PlikPomieszczen p;
    p.pomieszczenia = {Pomieszczenie(1, 1, kwadrat(0, 0, 100), {}, 0), Pomieszczenie(2, 1, kwadrat(0, 0, 50), {}, 0)};
    p.plan = QStringLiteral("a.pdf");
    p.zapisano = QStringLiteral("2026-01-01T10:00:00.000");

    // Squares of 100 and 50 pt give 10000 + 2500 = 12500 pt². At the file's 28.35 pt/m that is
    // 12500 / 28.35² ≈ 15,55 m², so the file's own scale wins over the plan's 27.5.
    p.skalaPtNaMetr = 28.35;
    PodgladImportu w = podgladImportu(p, 27.5, QStringLiteral("a.pdf"));
    EXPECT_EQ(w.liczba, 2);
    EXPECT_EQ(w.poleTekst, QStringLiteral("15,55 m²"));
    // A gap of 0.85 pt/m is flagged, and the warning prints the file's scale rounded to one
    // decimal, 28,4.
    EXPECT_TRUE(w.innaSkala);
    EXPECT_FALSE(w.innyPlan);
    EXPECT_EQ(linieImportu(p, w), (QStringList{
        QStringLiteral("Pomieszczenia: 2, razem 15,55 m²"), QStringLiteral("Zapisane: 2026-01-01T10:00:00.000"),
        QStringLiteral("Plan w pliku: a.pdf"),
        QStringLiteral("Plik zapisano w innej skali (28,4 pt/m, teraz 27,5 pt/m) — pola i wymiary mogą się nie zgadzać.")}));
    EXPECT_FALSE(podgladImportu(p, 28.0, QStringLiteral("a.pdf")).innaSkala) << "0.35 pt/m apart";

    // without any scale the sum is in pt²; the file's plan name differs
    p.skalaPtNaMetr.reset();
    p.zapisano.clear();
    // With neither a file scale nor a plan scale the sum stays in pt², and a plan name that
    // differs from the file's sets innyPlan.
    w = podgladImportu(p, std::nullopt, QStringLiteral("b.pdf"));
    EXPECT_EQ(w.poleTekst, QStringLiteral("12500 pt²"));
    EXPECT_FALSE(w.innaSkala);
    EXPECT_TRUE(w.innyPlan);
    const QStringList l = linieImportu(p, w);
    // With zapisano cleared and no scale warning, the different-plan warning becomes the third
    // line.
    ASSERT_EQ(l.size(), 3);
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("Plik pochodzi z innego planu")));
    // the plan's scale serves when the file has none
    EXPECT_EQ(podgladImportu(p, 50.0, QStringLiteral("a.pdf")).poleTekst, QStringLiteral("5,00 m²"));
}

TEST(PlikPomieszczen, HugeAndSelfCrossingOutlinesImportWhole)
{
    std::vector<double> duzo;
    // A circle of 100000 corners with radius 200 must come back whole, with a shoelace area within
    // 1 pt² of π·200² ≈ 125664.
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        duzo.push_back(300 + 200 * std::cos(a));
        duzo.push_back(300 + 200 * std::sin(a));
    }
    // The bow-tie's edges cross between its corners, and its area only has to come out finite.
    const std::vector<double> kokardka{0, 0, 10, 10, 10, 0, 0, 10};
    QList<Pomieszczenie> pokoje{Pomieszczenie(1, 1, duzo, {}, 0), Pomieszczenie(2, 1, kokardka, {}, 0)};
    const QByteArray t = pomieszczeniaDoJson(pokoje, 2, "a.pdf", std::nullopt);
    const PlikPomieszczen p = pomieszczeniaZJson(std::string_view(t.constData(), static_cast<size_t>(t.size())));
    ASSERT_EQ(p.pomieszczenia.size(), 2);
    EXPECT_EQ(p.pomieszczenia[0].liczbaWierzcholkow(), n);
    EXPECT_NEAR(poleWielokata(p.pomieszczenia[0].pts), M_PI * 200 * 200, 1.0);
    EXPECT_TRUE(std::isfinite(poleWielokata(p.pomieszczenia[1].pts)));
    // The circle's centre (300, 300) on page 1 finds room 1.
    EXPECT_EQ(pomieszczenieWPunkcie(p.pomieszczenia, 1, 300, 300)->id, 1);
    // the bow-tie's left half holds the point although its shoelace area is 0
    EXPECT_EQ(pomieszczenieWPunkcie(p.pomieszczenia, 1, 2, 5)->id, 2);
}

} // namespace
