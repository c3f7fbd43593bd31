// "Kelvaro rooms" as a real child process over real plan files.
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "tests/viewer/pdf_testowy.h"
#include "tests/support/program_kelvaro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Wynik = WynikKelvaro;

// Returns the whole file, or an empty array when it cannot be opened. The refusal test uses it to
// compare the plan's notes file byte for byte before and after each refused command.
QByteArray czytaj(const QString& sciezka)
{
    QFile f(sciezka);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class KomendaRooms : public ::testing::Test {
protected:
    // Writes a PDF with `stron` pages into the temporary folder and returns its path. A failed
    // open is only an EXPECT, so the test carries on and fails later.
    QString plan(const QString& nazwa, int stron)
    {
        const QString pdf = dir.filePath(nazwa);
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdfStron(stron));
        return pdf;
    }
    // Holds the PDFs, the files written beside them and the exports, and is removed with the
    // fixture.
    QTemporaryDir dir;
};

TEST_F(KomendaRooms, ListsExportsAndImportsWithParametersKept)
{
    const QString a = plan("a.pdf", 2);
    // A 100 x 100 pt square on page 1, so its area is 10000 pt². At 28.3465 pt a metre that is
    // 10000 / 803.52 ≈ 12.445 m², the area checked below.
    Pomieszczenie kuchnia(1, 1, {0, 0, 100, 0, 100, 100, 0, 100}, QStringLiteral("0.05 Kuchnia"), 0x1565C0, 11,
                          ParametryPomieszczenia{{QStringLiteral("Hp"), QStringLiteral("0,85")},
                                                 {QStringLiteral("E [lx]"), QStringLiteral("500")}});
    // The triangle 0,0 / 50,0 / 50,20 has 500 pt², which is 500 / 803.52 ≈ 0.62 m². Its empty
    // designation makes the listing fall back to "pomieszczenie #4".
    Pomieszczenie hol(4, 2, {0, 0, 50, 0, 50, 20}, QString(), 0xD32F2F, 12);
    // The sequence 4 matches the highest id. The 28.3465 in the last argument is what makes the
    // areas come out in m² rather than pt².
    savePlanJson(a, {}, {}, 0, 0, std::nullopt, {}, {kuchnia, hol}, 4, {std::nullopt, std::nullopt, 28.3465});

    Wynik w = kelvaro({"rooms", a, "--json"});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    const Json j = parseJson(w.wyjscie.trimmed().toStdString());
    ASSERT_EQ(j.find("pomieszczenia")->arr().size(), 2u);
    const Json& p0 = j.find("pomieszczenia")->arr()[0];
    EXPECT_EQ(p0.find("oznaczenie")->str(), "0.05 Kuchnia");
    EXPECT_NEAR(p0.find("pole")->asDouble(), 12.445, 1e-3);
    EXPECT_EQ(p0.find("jednostka")->str(), "m²");
    // The parameters are written back in the order they were given, not sorted by key.
    EXPECT_EQ(zapiszJson(*p0.find("parametry")), R"({"Hp":"0,85","E [lx]":"500"})");
    EXPECT_EQ(j.find("pomieszczenia")->arr()[1].find("opis")->str(), "pomieszczenie #4");

    w = kelvaro({"rooms", a});
    ASSERT_EQ(w.kod, 0);
    // The plain listing uses a decimal comma and two decimals, so 12.445 is printed as "12,45".
    EXPECT_TRUE(w.wyjscie.contains("#1 · strona 1 · 0.05 Kuchnia · 12,45 m² · Hp = 0,85; E [lx] = 500")) << w.wyjscie.toStdString();
    EXPECT_TRUE(w.wyjscie.contains("#4 · strona 2 · pomieszczenie #4 · 0,62 m²")) << w.wyjscie.toStdString();

    // export into a folder takes the screen's file name
    w = kelvaro({"rooms", a, "--export", dir.path()});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    // The export name is the PDF's base name with "_pomieszczenia.json" added.
    const QString plik = dir.filePath("a_pomieszczenia.json");
    EXPECT_EQ(w.wyjscie.trimmed(), QStringLiteral("Pomieszczenia (2) zapisane: ") + plik);

    // a one-page copy of the plan that already numbers rooms up to 30 and has no scale
    const QString b = plan("b.pdf", 1);
    // Plan b has one page, already holds room 30 with sequence 30, and has no scale. This is what
    // makes page 2's room skipped and the new id 31.
    savePlanJson(b, {}, {}, 0, 0, std::nullopt, {}, {Pomieszczenie(30, 1, {0, 0, 5, 0, 5, 5}, "stary", 0)}, 30);
    // Only the kitchen from page 1 can be added. It takes id 31 (sequence + 1) and keeps its ts
    // and parameters, while the file's other plan name triggers the warning lines.
    w = kelvaro({"rooms", b, "--import", plik});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_TRUE(w.wyjscie.contains("Pomieszczenia: 1, razem 12,45 m²")) << w.wyjscie.toStdString();
    EXPECT_TRUE(w.wyjscie.contains("Plan w pliku: a.pdf"));
    EXPECT_TRUE(w.wyjscie.contains("Plik pochodzi z innego planu"));
    EXPECT_TRUE(w.wyjscie.contains("Pominięto 1 obrys: 1 na stronach, których plan nie ma"));
    EXPECT_TRUE(w.wyjscie.contains("Dopisano 1 pomieszczenie z „a_pomieszczenia.json”"));
    const QList<Pomieszczenie> wB = loadPlanPomieszczenia(b);
    ASSERT_EQ(wB.size(), 2);
    EXPECT_EQ(wB[1].id, 31);
    EXPECT_EQ(wB[1].ts, 11);
    EXPECT_EQ(wB[1].parametry, kuchnia.parametry);
    EXPECT_EQ(loadPlanPomieszczenieSeq(b), 31);
    // A successful import also writes the workbook beside the PDF.
    EXPECT_TRUE(QFileInfo(notesXlsx(b)).size() > 0) << "the workbook follows the take-over";

    w = kelvaro({"rooms", b, "--json"});
    const Json jb = parseJson(w.wyjscie.trimmed().toStdString());
    // Without a scale, the area stays in pt², here the plain 100 x 100 = 10000.
    EXPECT_EQ(jb.find("pomieszczenia")->arr()[1].find("jednostka")->str(), "pt²");
    EXPECT_DOUBLE_EQ(jb.find("pomieszczenia")->arr()[1].find("pole")->asDouble(), 10000.0);
}

TEST_F(KomendaRooms, RefusalsLeaveThePlanUntouched)
{
    const QString b = plan("b.pdf", 1);
    // An empty plan, so the export below has nothing to write.
    savePlanJson(b, {}, {}, 0, 0, std::nullopt, {}, {}, 0);
    // The first opening stores the PDF's checksum; the refusals below must change nothing more.
    ASSERT_EQ(kelvaro({"rooms", b}).kod, 0);
    // The snapshot is taken after the first opening, so it includes the stored checksum.
    const QByteArray przed = czytaj(notesJson(b));

    Wynik w = kelvaro({"rooms", b, "--export", dir.path()});
    EXPECT_EQ(w.kod, 1);
    EXPECT_TRUE(w.bledy.trimmed().endsWith(QStringLiteral("Nie ma pomieszczeń do zapisania"))) << w.bledy.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("b_pomieszczenia.json")));

    const QString zly = dir.filePath("zly.json");
    {
        QFile f(zly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The list entry is a number, not an object, which makes the file unreadable.
        f.write(R"({"typ":"pomieszczenia","pomieszczenia":[1]})");
    }
    w = kelvaro({"rooms", b, "--import", zly});
    EXPECT_EQ(w.kod, 1);
    EXPECT_TRUE(w.bledy.trimmed().endsWith(QStringLiteral("Nie udało się odczytać „zly.json”: błędny wpis na liście „pomieszczenia”")))
        << w.bledy.toStdString();

    const QString pusty = dir.filePath("pusty.json");
    {
        QFile f(pusty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The single entry is skipped, which leaves nothing to add, so the import is refused.
        f.write(R"({"typ":"pomieszczenia","pomieszczenia":[{"page":1,"pts":[0,0,1,1]}]})");
    }
    w = kelvaro({"rooms", b, "--import", pusty});
    EXPECT_EQ(w.kod, 1);
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("Plik nie ma żadnego pomieszczenia\nPominięto 1 obrys"))) << w.bledy.toStdString();
    // None of the refusals touched the notes file or created a workbook.
    EXPECT_EQ(czytaj(notesJson(b)), przed);
    EXPECT_FALSE(QFileInfo::exists(notesXlsx(b)));

    // Exit code 2 is for a missing argument or an unknown option. A plan that does not exist gives
    // 1, like the refusals.
    EXPECT_EQ(kelvaro({"rooms", b, "--import"}).kod, 2);
    EXPECT_EQ(kelvaro({"rooms", b, "--bogus"}).kod, 2);
    EXPECT_EQ(kelvaro({"rooms", dir.filePath("nie-ma.pdf")}).kod, 1);
}

} // namespace
