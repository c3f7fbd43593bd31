// The notes workbook written from a plan fixture and read back from the package.
#include "app/home/ustawienia_projektu.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/reports/xlsx_formuly.h"
#include "app/reports/xlsx_marginesy.h"
#include "app/reports/xlsx_notatki.h"
#include "app/reports/xlsx_outline.h"
#include "tests/reports/plan_testowy.h"
#include "tests/reports/xlsx_czytnik.h"
#include "tests/support/zalaczniki_obce.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

// Writes the notes workbook once per test from the plan fixture and parses it; the raw bytes are
// kept so the post-processing passes can be run on exactly what the writer produced.
struct Skoroszyt_ : ::testing::Test {
    PlanTestowy plan;
    std::map<QString, ArkuszXlsx> arkusze;
    QByteArray bajty;
    void SetUp() override
    {
        const QString plik = writePdfXlsx(plan.pdf, loadPlanNotes(plan.pdf), wczytajUstawieniaProjektu(plan.dir.path()),
                                          loadPlanPomieszczenia(plan.pdf));
        // An ASSERT in SetUp stops the test, so no later expectation runs on a missing or
        // differently named file.
        ASSERT_EQ(plik, notesXlsx(plan.pdf));
        QFile f(plik);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bajty = f.readAll();
        auto a = czytajXlsx(bajty);
        ASSERT_TRUE(a);
        arkusze = *a;
    }
    // Uses operator[], so a missing sheet or cell yields an empty KomorkaXlsx and the expectation
    // fails on an empty value instead of throwing.
    const KomorkaXlsx& k(const char* arkusz, const char* ref) { return arkusze[arkusz].komorki[ref]; }
};

TEST_F(Skoroszyt_, SheetsInOrderAndNotesChronological)
{
    EXPECT_EQ(arkusze.size(), 6u);
    for (const char* n : {"Notatki", "Pomieszczenia", "Grupy", "OOG", "OAW", "OOZ"})
        EXPECT_TRUE(arkusze.count(n)) << n;
    EXPECT_EQ(k("Notatki", "F1").wartosc, QStringLiteral("Komentarz lub nazwa zdjęcia"));
    // the photo was taken before every note: first entry; the voice file is absent: the note's time
    EXPECT_EQ(k("Notatki", "F2").wartosc, QStringLiteral("20240101_100000.jpg"));
    EXPECT_EQ(k("Notatki", "A2").wartosc, QStringLiteral("1")) << "no number: position in the sorted list";
    // Compared through fmt rather than a fixed string, so the expectation follows the test
    // machine's local time zone; the expected time is 5000 ms before 1704099600000.
    EXPECT_EQ(k("Notatki", "G2").wartosc, fmt(1704099600000 - 5000));
    EXPECT_EQ(k("Notatki", "C2").wartosc, QStringLiteral("—"));
    // 150 pt × 25.4 / 72 = 52.916… mm, shown with one decimal as 52.9.
    EXPECT_EQ(k("Notatki", "D3").wartosc, QStringLiteral("52.9")) << "150 pt in mm with one decimal";
    EXPECT_EQ(k("Notatki", "C3").wartosc, QStringLiteral("1.01 Sala"));
    // a note text that looks like a formula is a plain text cell
    bool hyperlink = false, plus = false, malpa = false;
    // Note texts beginning with =HYPERLINK, +48 or @kierownik must arrive as shared-string cells
    // with no formula, so a spreadsheet shows them as text.
    for (const auto& [ref, c] : arkusze["Notatki"].komorki) {
        if (c.wartosc.startsWith(QLatin1String("=HYPERLINK"))) {
            hyperlink = true;
            EXPECT_TRUE(c.formula.isEmpty());
            EXPECT_EQ(c.typ, QStringLiteral("s"));
        }
        plus = plus || c.wartosc.startsWith(QLatin1String("+48"));
        malpa = malpa || c.wartosc.startsWith(QLatin1String("@kierownik"));
        if (c.wartosc.contains(QLatin1String(".m4a"))) {
            EXPECT_EQ(c.wartosc, QStringLiteral("20240101_100500.m4a (12 s)"));
        }
    }
    // Each of the three kinds must have been seen at least once, or the loop checked nothing.
    EXPECT_TRUE(hyperlink && plus && malpa);
    // No cell on the notes sheet may carry a formula at all.
    for (const auto& [ref, c] : arkusze["Notatki"].komorki) {
        EXPECT_TRUE(c.formula.isEmpty()) << ref.toStdString();
    }
}

TEST_F(Skoroszyt_, RoomsAndGroups)
{
    EXPECT_EQ(k("Pomieszczenia", "D1").wartosc, QStringLiteral("Pole (m²)"));
    // room order: page, then designation in lower case
    EXPECT_EQ(k("Pomieszczenia", "A2").wartosc, QStringLiteral("0.05 Kuchnia"));
    EXPECT_EQ(k("Pomieszczenia", "A3").wartosc, QStringLiteral("1.01 Sala"));
    EXPECT_EQ(k("Pomieszczenia", "D3").wartosc, QStringLiteral("4"));
    // Read together with D3: the room's cell holds 4 in the m² column and 3 in the next one.
    EXPECT_EQ(k("Pomieszczenia", "E3").wartosc, QStringLiteral("3")) << "0.2 pt outside the wall still counts";
    EXPECT_EQ(k("Pomieszczenia", "A6").wartosc, QStringLiteral("Hol"));
    EXPECT_EQ(k("Pomieszczenia", "A5").wartosc, QStringLiteral("pomieszczenie #5"));

    EXPECT_EQ(k("Grupy", "A1").wartosc, QStringLiteral("ID 2"));
    // The group header row carries the room's area; the parameter rows follow in column C.
    EXPECT_EQ(k("Grupy", "C1").wartosc, QStringLiteral("Pole 1.00 m²"));
    EXPECT_EQ(k("Grupy", "C2").wartosc, QStringLiteral("150"));
    // An empty t attribute marks a numeric cell, so 150 was written as a number and not as text.
    EXPECT_EQ(k("Grupy", "C2").typ, QString()) << "a number cell";
    EXPECT_EQ(k("Grupy", "C3").wartosc, QStringLiteral("≥1000lx"));
    EXPECT_EQ(k("Grupy", "C4").wartosc, QStringLiteral("12.5"));
    EXPECT_EQ(k("Grupy", "C5").wartosc, QStringLiteral("ok"));
    // Group ID 2 uses rows 1–5: the header and four parameter rows. The next header is at row 6
    // because the empty tag produced no row.
    EXPECT_EQ(k("Grupy", "A6").wartosc, QStringLiteral("ID 1")) << "the empty #OOG_014= gave no row";
    const auto& grupy = arkusze["Grupy"];
    // Parameter rows are outlined under their header row and the header itself is not.
    // summaryBelow="0" places the summary above the detail rows.
    EXPECT_TRUE(grupy.wiersze.at(2).contains("outlineLevel=\"1\""));
    EXPECT_FALSE(grupy.wiersze.at(1).contains("outlineLevel"));
    EXPECT_TRUE(grupy.xml.contains("<outlinePr summaryBelow=\"0\" summaryRight=\"0\"/>"));
    // At least one room on the groups sheet must show the placeholder for having no notes.
    bool brak = false;
    for (const auto& [ref, c] : grupy.komorki)
        brak = brak || c.wartosc == QStringLiteral("brak notatek w pomieszczeniu");
    EXPECT_TRUE(brak);
}

TEST_F(Skoroszyt_, ProtocolVerdictsAndHeads)
{
    EXPECT_EQ(k("OOG", "E1").wartosc, QStringLiteral("Obiekt: P-12 Szkoła Podstawowa"));
    EXPECT_EQ(k("OOG", "E3").wartosc, QStringLiteral("Parter ąę"));
    // The company text keeps its line break inside one cell.
    EXPECT_EQ(k("OOG", "A1").wartosc, QStringLiteral("ELEKTRO Sp. z o.o.\nul. Łąkowa 1"));
    // Kuchnia first (12.5 < 200), then Sala (480 < 500)
    EXPECT_EQ(k("OOG", "A6").wartosc, QStringLiteral("0.05 Kuchnia"));
    // Minimum 12.5 appears as 13, rounded half away from zero.
    EXPECT_EQ(k("OOG", "I6").wartosc, QStringLiteral("13"));
    EXPECT_EQ(k("OOG", "K6").wartosc, QStringLiteral("SPR"));
    EXPECT_EQ(k("OOG", "C8").wartosc, QStringLiteral("150"));
    // The protocol table shows the point number instead of a value when the value is not a number
    // or is empty.
    EXPECT_EQ(k("OOG", "D8").wartosc, QStringLiteral("012")) << "a value that is no number shows the point";
    EXPECT_EQ(k("OOG", "F8").wartosc, QStringLiteral("014")) << "an empty value too";
    EXPECT_EQ(k("OOG", "A10").wartosc, QStringLiteral("1.01 Sala"));
    EXPECT_EQ(k("OOG", "K10").wartosc, QStringLiteral("SPR"));
    EXPECT_EQ(k("OOG", "J10").wartosc, QStringLiteral("1.25"));
    EXPECT_EQ(k("OAW", "K6").wartosc, QStringLiteral("OK")) << "Sala with aw 1";
    EXPECT_EQ(k("OAW", "J6").wartosc, QStringLiteral("1.3"));
    EXPECT_EQ(k("OAW", "A10").wartosc, QStringLiteral("Korytarz"));
    EXPECT_EQ(k("OAW", "K10").wartosc, QStringLiteral("SPR")) << "Korytarz: 0.5 < 2";
    EXPECT_EQ(k("OOZ", "K6").wartosc, QStringLiteral("—"));
    EXPECT_EQ(k("OOZ", "G18").wartosc, QStringLiteral("SONEL LXP-II BL1726/CC2375"));
    EXPECT_TRUE(k("OAW", "A24").wartosc.startsWith("Występują pomieszczenia niespełniające wymagań.\n W pozostałych"));
    EXPECT_TRUE(k("OOZ", "A20").wartosc.startsWith("Uzupełnij Ezał"));
    EXPECT_EQ(k("OAW", "I26").formula, QStringLiteral("EDATE(D26,5*12)"));
    // 45292 is the spreadsheet serial of 2024-01-01. Five years on is 47119: 1827 days, 5 × 365
    // plus the leap days of 2024 and 2028.
    EXPECT_EQ(k("OAW", "D26").wartosc, QStringLiteral("45292")) << "2024-01-01";
    EXPECT_EQ(k("OAW", "I26").wartosc, QStringLiteral("47119")) << "2029-01-01";
    EXPECT_EQ(k("OAW", "B28").wartosc, QStringLiteral("KONIEC"));
    // Margins are in inches: 0.79 in is about 2 cm on the binding side and 0.39 in about 1 cm.
    EXPECT_TRUE(arkusze["OOG"].xml.contains("<pageMargins left=\"0.79\" right=\"0.39\" top=\"0.75\" bottom=\"0.75\" header=\"0.31\" footer=\"0.31\"/>"));
    EXPECT_TRUE(arkusze["OOG"].xml.contains("<printOptions horizontalCentered=\"1\"/>"));
}

// Each post-processing pass must return the bytes unchanged, proving the writer already emits
// grouped rows, margins, no orphan drawings and cached formula values.
TEST_F(Skoroszyt_, WrittenDirectlySoThePassesFindNothingToChange)
{
    GrupyWierszy grupy;
    // Rebuilds the row-group input the grouping pass expects from the rows the writer marked with
    // outlineLevel="1", one entry per sheet that has any.
    for (const auto& [name, a] : arkusze) {
        std::set<int> w;
        for (const auto& [nr, tag] : a.wiersze)
            if (tag.contains("outlineLevel=\"1\""))
                w.insert(nr);
        if (!w.empty())
            grupy.emplace_back(name, w);
    }
    // Exactly four sheets carry grouped rows in this fixture.
    ASSERT_EQ(grupy.size(), 4u);
    EXPECT_EQ(pogrupujArkuszeXlsx(bajty, grupy), bajty);
    EXPECT_EQ(ustawMarginesyXlsx(bajty), bajty);
    EXPECT_EQ(usunOsieroconeRysunkiXlsx(bajty), bajty);
    EXPECT_EQ(uzupelnijWartosciFormulXlsx(bajty), bajty);
    // every formula carries a cached value
    for (const auto& [name, a] : arkusze)
        for (const auto& [ref, c] : a.komorki)
            if (!c.formula.isEmpty()) {
                // A formula cell without a cached value would show empty until recalculated.
                EXPECT_FALSE(c.wartosc.isEmpty()) << name.toStdString() << "!" << ref.toStdString();
            }
}

TEST(WritePdfXlsx, PlanWithoutRoomsOrScaleOrSettings)
{
    // Loads the rooms now, before the scale is changed on disk, for the second write. The first
    // write passes no rooms and no settings and must give only the notes sheet.
    PlanTestowy plan(QStringLiteral("A.pdf"), false);
    QList<Pomieszczenie> pokoje = loadPlanPomieszczenia(plan.pdf);
    const QString plik = writePdfXlsx(plan.pdf, loadPlanNotes(plan.pdf), std::nullopt, {});
    auto a = czytajPlikXlsx(plik);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size(), 1u);
    EXPECT_TRUE(a->count("Notatki"));

    // no scale: areas in square points
    QFile j(notesJson(plan.pdf));
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    QByteArray tekst = j.readAll();
    j.close();
    // The replacement must match the JSON text exactly; if the file were formatted otherwise
    // nothing would change and the pt² expectations below would fail.
    tekst.replace("\"skala_pt_na_metr\":100.0", "\"skala_pt_na_metr\":0");
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(tekst);
    j.close();
    a = czytajPlikXlsx(writePdfXlsx(plan.pdf, loadPlanNotes(plan.pdf), std::nullopt, pokoje));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)["Pomieszczenia"].komorki["D1"].wartosc, QStringLiteral("Pole (pt²)"));
    // At the original 100 pt per metre, 4 m² is 4 × 100² = 40000 pt²; the group header's 1 m²
    // likewise becomes 10000.0 pt².
    EXPECT_EQ((*a)["Pomieszczenia"].komorki["D3"].wartosc, QStringLiteral("40000"));
    EXPECT_EQ((*a)["Grupy"].komorki["C1"].wartosc, QStringLiteral("Pole 10000.0 pt²"));
    // With no project settings, the object line shows A, the PDF's base name.
    EXPECT_EQ((*a)["OOG"].komorki["E1"].wartosc, QStringLiteral("Obiekt: A"));
}

TEST(WritePdfXlsx, HostileInputStillGivesAWorkbook)
{
    PlanTestowy plan(QStringLiteral("Z.pdf"), false);
    QList<Note> notes;
    Note n;
    n.id = n.ts = 1704099600000;
    n.nr = 1;
    n.page = 1;
    n.x = 150;
    n.y = 150;
    for (int i = 1; i <= 50; ++i)
        n.text += QStringLiteral("#OOG_%1=%2lx\n").arg(i, 3, 10, QChar(u'0')).arg(i * 7);
    // Adds oversized point numbers, an extreme value, a tag for another protocol and 40000 extra
    // characters to the same note.
    n.text += QStringLiteral("#OOG_123456789=OL\n#OAW_001=≥1000lx\n#OOG_999999999=1e308\n") + QString(40000, u'ż');
    notes.append(n);
    QList<Pomieszczenie> pokoje;
    // A 200 × 200 pt square with a 500-character name. The following rooms have too few
    // coordinates, a self-crossing outline, enormous coordinates and a NaN.
    pokoje.append(Pomieszczenie(1, 1, {100, 100, 300, 100, 300, 300, 100, 300}, QString(500, u'Ł'), 0, {},
                                ParametryPomieszczenia{{QStringLiteral("Natężenie"), QStringLiteral("500")}}));
    pokoje.append(Pomieszczenie(2, 1, {0, 0, 1}, QStringLiteral("za mało"), 0));
    pokoje.append(Pomieszczenie(3, 1, {0, 0, 10, 10, 10, 0, 0, 10}, QStringLiteral("ósemka"), 0));
    pokoje.append(Pomieszczenie(4, 1, {0, 0, 1e300, 0, 1e300, 1e300}, QStringLiteral("ogromny"), 0));
    pokoje.append(Pomieszczenie(5, 1, {0, 0, std::nan(""), 0, 5, 5}, QStringLiteral("nan"), 0));
    const QString plik = writePdfXlsx(plan.pdf, notes, std::nullopt, pokoje);
    auto a = czytajPlikXlsx(plik);
    ASSERT_TRUE(a);
    // 350 and 7 are 50 × 7 and 1 × 7, the largest and smallest of the padded tags.
    EXPECT_EQ((*a)["OOG"].komorki["H6"].wartosc, QStringLiteral("350"));
    EXPECT_EQ((*a)["OOG"].komorki["I6"].wartosc, QStringLiteral("7"));
    EXPECT_EQ((*a)["OOG"].komorki["K6"].wartosc, QStringLiteral("SPR"));
    // The long room name is kept whole in the protocol.
    EXPECT_EQ((*a)["OOG"].komorki["A6"].wartosc, QString(500, u'Ł'));
    // 32767 is the spreadsheet's per-cell character limit; each ż is one UTF-16 unit, so size()
    // counts characters here.
    EXPECT_EQ((*a)["Notatki"].komorki["F2"].wartosc.size(), 32767) << "a text beyond the cell limit is cut";
}

TEST(WritePdfXlsx, FailureIsReportedAndLeavesNothingHalfWritten)
{
    PlanTestowy plan(QStringLiteral("B.pdf"), false);
    const QString cel = notesXlsx(plan.pdf);
    // A directory at the workbook's path makes the write fail.
    QDir().mkpath(cel); // a folder where the workbook should go
    try {
        writePdfXlsx(plan.pdf, loadPlanNotes(plan.pdf), std::nullopt, loadPlanPomieszczenia(plan.pdf));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The error text must name the target path so the user can see which file failed.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(cel)) << e.what();
    }
    // After the failure no scratch file, whether named like the workbook plus a suffix or ending
    // in .tmp, may remain beside it.
    QDirIterator it(QFileInfo(cel).absolutePath());
    while (it.hasNext()) {
        const QString p = it.next();
        EXPECT_FALSE(p.contains(QLatin1String(".xlsx.")) || p.endsWith(QLatin1String(".tmp"))) << p.toStdString();
    }
}

// The encoder's scratch lies beside the workbook while it works and is gone afterwards; nothing
// is left in the system's temporary folder.
TEST(WritePdfXlsx, ScratchOnlyBesideTheWorkbookAndGoneAfter)
{
    PlanTestowy plan(QStringLiteral("C.pdf"), false);
    // Created before TMPDIR is changed, so this folder itself lies in the original temporary
    // location.
    QTemporaryDir systemowy;
    const std::optional<QByteArray> poprzedni =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    // Redirects the process temporary folder so any scratch written there would show up in a
    // folder the test can inspect.
    qputenv("TMPDIR", QFile::encodeName(systemowy.path()));
    const QString plik = writePdfXlsx(plan.pdf, loadPlanNotes(plan.pdf), std::nullopt, loadPlanPomieszczenia(plan.pdf));
    // Restored before any expectation runs, so a failing check cannot leave the redirect in place
    // for later tests.
    if (poprzedni)
        qputenv("TMPDIR", *poprzedni);
    else
        qunsetenv("TMPDIR");
    EXPECT_TRUE(czytajPlikXlsx(plik));
    // Hidden entries are included, so even dot-files in the redirected folder count as leftovers.
    EXPECT_TRUE(QDir(systemowy.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    for (const QString& n : QDir(QFileInfo(plik).absolutePath()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(n.endsWith(QLatin1String(".tmp"))) << n.toStdString();
}

} // namespace

namespace {

// Switches the process's local time zone for one test.
struct StrefaCzasu {
    QByteArray poprzednia;
    bool byla;
    // Remembers whether TZ was set at all, because an unset TZ and an empty one can mean different
    // zones.
    explicit StrefaCzasu(const char* tz) : poprzednia(qgetenv("TZ")), byla(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // tzset makes the C library reread TZ; without it local-time conversions would keep the
        // old zone.
        tzset();
    }
    ~StrefaCzasu()
    {
        if (byla)
            qputenv("TZ", poprzednia);
        else
            qunsetenv("TZ");
        // Re-read after restoring, so later tests see the original zone.
        tzset();
    }
};

TEST(Fmt, LocalTimeAcrossOffsetChangesMatchesTheFullConversion)
{
    const StrefaCzasu strefa("Europe/Warsaw");
    // 2024-03-31 01:00 UTC: clocks go from 02:00 to 03:00; 2024-10-27 01:00 UTC: from 03:00 back to 02:00.
    const int64_t wiosna = 1711846800000, jesien = 1729990800000;
    // If no offset change happens at the spring instant, the zone database lacks the zone and the
    // comparisons would test nothing.
    if (QDateTime::fromMSecsSinceEpoch(wiosna - 1).offsetFromUtc() == QDateTime::fromMSecsSinceEpoch(wiosna).offsetFromUtc())
        GTEST_SKIP() << "no time-zone data for Europe/Warsaw";
    const auto pelna = [](int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    // Forwards, backwards and jumping about, so the remembered hour is both reused and replaced.
    std::vector<int64_t> chwile;
    // Each change is sampled every 7 min 13 ms from −3 h to +3 h, giving 52 instants per change.
    // The odd step keeps the instants off whole minutes.
    for (int64_t zmiana : {wiosna, jesien})
        for (int64_t d = -3 * 3600000; d <= 3 * 3600000; d += 7 * 60000 + 13)
            chwile.push_back(zmiana + d);
    for (int64_t zmiana : {wiosna, jesien})
        for (int64_t d : {0, -1, 1, -1000, 1000, 3599999, -3600000, 3600000})
            chwile.push_back(zmiana + d);
    std::vector<int64_t> wstecz(chwile.rbegin(), chwile.rend());
    // The same list is appended in reverse, so each instant is also reached from a later one.
    chwile.insert(chwile.end(), wstecz.begin(), wstecz.end());
    chwile.push_back(-1);
    chwile.push_back(0);
    // Negative instants, one with a 1234 ms remainder, would show the wrong second if milliseconds
    // were truncated toward zero instead of floored.
    chwile.push_back(-86400000LL * 365 * 30 - 1234);
    for (int64_t ms : chwile)
        EXPECT_EQ(fmt(ms), pelna(ms)) << ms;
    // Spring: 01:00 UTC is 03:00 CEST while one second earlier is 01:59:59 CET. Autumn: one second
    // before 01:00 UTC is 02:59:59 CEST and 01:00 UTC is 02:00 CET.
    EXPECT_EQ(fmt(wiosna), QStringLiteral("2024-03-31 03:00:00"));
    EXPECT_EQ(fmt(wiosna - 1000), QStringLiteral("2024-03-31 01:59:59"));
    EXPECT_EQ(fmt(jesien - 1000), QStringLiteral("2024-10-27 02:59:59"));
    EXPECT_EQ(fmt(jesien), QStringLiteral("2024-10-27 02:00:00"));
}

// The workbook takes no time from a file outside the attachments folder: every entry of a name
// from the table keeps its note's time.
TEST(WritePdfXlsx, NamesOutsideTheFolderGiveTheNotesTime)
{
    ZalacznikiObce z;
    QFile pdf(z.pdf());
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    // A minimal PDF body is enough for the writer to accept the path.
    pdf.write("%PDF-1.4\n%%EOF\n");
    pdf.close();
    QList<Note> notes;
    int64_t ts = 1704099600000;
    // One note per foreign name, one minute apart, with the name as both photo and voice file.
    // Each note therefore yields two rows on the notes sheet.
    for (const QString& nazwa : z.nazwy()) {
        Note n;
        n.id = n.ts = ts;
        ts += 60000;
        // nr is the note's index plus one, which the loop below reverses with id.toInt() - 1.
        n.nr = notes.size() + 1;
        n.page = 1;
        n.photo = nazwa;
        n.audio = nazwa;
        notes.append(n);
    }
    auto a = czytajPlikXlsx(writePdfXlsx(z.pdf(), notes, std::nullopt, {}));
    ASSERT_TRUE(a);
    const auto& komorki = (*a)["Notatki"].komorki;
    // Rows 2 to 1 + 2N hold the photo and voice entries. Each row's time must equal its own note's
    // time whatever the order of the rows.
    for (int wiersz = 2; wiersz < 2 + 2 * notes.size(); ++wiersz) {
        const QString id = komorki.at(QStringLiteral("A%1").arg(wiersz)).wartosc;
        const Note& n = notes[id.toInt() - 1];
        EXPECT_EQ(komorki.at(QStringLiteral("G%1").arg(wiersz)).wartosc, fmt(n.ts))
            << komorki.at(QStringLiteral("F%1").arg(wiersz)).wartosc.toStdString();
    }
    // Row 2 + 2N must be empty, so no note gained an extra row.
    EXPECT_EQ(komorki.count(QStringLiteral("A%1").arg(2 + 2 * notes.size())), 0u);
}

} // namespace
