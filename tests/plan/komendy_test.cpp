// The plan commands and the save as real child processes.
#include "app/plan/plan_json.h"

#include "plan_test_pomoc.h"
#include "tests/support/program_kelvaro.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Wynik = WynikKelvaro;

// The bare-array file sits at "plan.json" beside the pdf, not under "zalaczniki"; the note with no
// "nr" still counts, and OOG=5 follows from the tag "#OOG_4", one past its number, as IZO_12 gives
// 13 in plan_json_test.
TEST(KomendyPlanu, CheckOtwieraDanePlanuIRaportuje)
{
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz("plan.json",
             R"([{"id":1,"nr":2,"page":1,"x":1,"y":1,"text":"#OOG_4=5lx"},{"id":2,"page":1,"x":1,"y":1,"text":"b","ts":5}])");
    // kelvaro runs the real program as a child and hands back its exit code, standard output and
    // standard error as kod, wyjscie and bledy.
    const Wynik w = kelvaro({"check", f.pdf(), "--json"});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    const Json j = parseJson(w.wyjscie.trimmed().toStdString());
    EXPECT_EQ(j.find("notatki")->asInt(), 2);
    EXPECT_EQ(zapiszJson(*j.find("licznik")), R"({"notatka":2,"rysunek":0,"pomieszczenie":0})");
    EXPECT_EQ(zapiszJson(*j.find("kody")), R"({"OOG":5})");
    // The migration is saved as part of check itself, so "zapisano" is true even though only a
    // check was asked for.
    EXPECT_TRUE(j.find("zapisano")->asBool());
    EXPECT_FALSE(j.find("sumy_rozne")->asBool());
    // Right after that save the stored checksum must equal the one computed from the file, so
    // "sumy_rozne" is false.
    EXPECT_EQ(j.find("sha256_pliku")->str(), j.find("sha256_zapisana")->str());
    // The file was migrated and saved in the current form.
    EXPECT_FALSE(f.jest("plan.json"));
    // The saved note counter is 2, the largest "nr" found, not the number of the last note.
    EXPECT_EQ(loadPlanSeq(f.pdf()).first, 2);

    // The second run reads the already migrated file, so the text report must give the same counts
    // as the JSON one.
    const Wynik tekst = kelvaro({"check", f.pdf()});
    ASSERT_EQ(tekst.kod, 0);
    EXPECT_TRUE(tekst.wyjscie.contains("Notatki: 2, rysunki: 0, pomieszczenia: 0")) << tekst.wyjscie.toStdString();
    EXPECT_TRUE(tekst.wyjscie.contains("Liczniki kodów: OOG=5"));
    EXPECT_TRUE(tekst.wyjscie.contains("Sumy zgodne"));
}

TEST(KomendyPlanu, CheckUszkodzonegoPlanuKonczySieBledemIZostawiaPlik)
{
    FolderPlanu f;
    f.pdfPlanu();
    // The text breaks off inside the first note, so it cannot parse as any form of the plan.
    const QByteArray zepsuty = "{\"notatki\":[{\"id\":1,\"page\":1,\"x\":1,";
    f.zapisz("zalaczniki/plan.json", zepsuty);
    const Wynik w = kelvaro({"check", f.pdf()});
    EXPECT_NE(w.kod, 0);
    EXPECT_TRUE(w.bledy.contains("Uszkodzony plik notatek planu")) << w.bledy.toStdString();
    // The damaged file must keep its exact bytes: check neither rewrites nor replaces it.
    EXPECT_EQ(f.czytaj("zalaczniki/plan.json"), zepsuty);
    // A pdf that does not exist and a missing pdf argument both end with a non-zero exit.
    EXPECT_NE(kelvaro({"check", f.sciezka("brak.pdf")}).kod, 0);
    EXPECT_NE(kelvaro({"check"}).kod, 0);
}

// Note id 1 is in both files with different text, yet only note 2 and room 4 are counted as taken,
// so a note whose id is already present is not taken again.
TEST(KomendyPlanu, MergeLiczyPrzejete)
{
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz("zalaczniki/plan.json", R"({"notatki":[{"id":1,"nr":1,"page":1,"x":1,"y":1,"text":"a"}]})");
    f.zapisz("inny.json", R"({"notatki":[{"id":1,"nr":1,"page":1,"x":1,"y":1,"text":"a2"},{"id":2,"nr":2,"page":1,"x":1,"y":1,"text":"b"}],)"
                          R"("pomieszczenia":[{"id":4,"page":1,"pts":[0,0,1,0,1,1]}]})");
    const Wynik w = kelvaro({"merge", f.pdf(), f.sciezka("inny.json")});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_TRUE(w.wyjscie.contains("Przejęto notatek: 1, pomieszczeń: 1 (razem 2)")) << w.wyjscie.toStdString();
    EXPECT_EQ(loadPlanNotes(f.pdf()).size(), 2);
    // Merging the same file again must take nothing, and the --json form reports all four counts
    // as zero.
    const Wynik drugi = kelvaro({"merge", f.pdf(), f.sciezka("inny.json"), "--json"});
    EXPECT_EQ(drugi.wyjscie.trimmed(), R"({"notatki":0,"pomieszczenia":0,"rysunki":0,"razem":0})");
    EXPECT_NE(kelvaro({"merge", f.pdf(), f.sciezka("brak.json")}).kod, 0);
}

// A damaged other copy is refused with its reason and a non-zero exit; the plan stays as it was.
TEST(KomendyPlanu, MergeUszkodzonegoPlikuKonczySieBledem)
{
    // Each case pairs the other file's content with text that standard error must contain: an
    // empty file, a cut record, a NaN literal and bytes that are not valid UTF-8.
    const std::pair<QByteArray, QString> przypadki[] = {
        {"", "pusty"},
        {R"({"notatki":[{"id":2,"nr":2,"page":1,"x":1,"y":1,"te)", "niepoprawny JSON"},
        {R"({"notatki":[{"id":2,"nr":2,"page":1,"x":NaN,"y":1,"text":"b"}]})", "niepoprawny JSON"},
        {"{\"notatki\":[{\"id\":2,\"nr\":2,\"page\":1,\"x\":1,\"y\":1,\"text\":\"\xFF\xFE\"}]}", "UTF-8"},
    };
    for (const auto& [tresc, powod] : przypadki) {
        SCOPED_TRACE(tresc.toStdString());
        // A fresh folder for each case, so one case's result cannot leak into the next.
        FolderPlanu f;
        f.pdfPlanu();
        const QByteArray plan = R"({"notatki":[{"id":1,"nr":1,"page":1,"x":1,"y":1,"text":"a"}]})";
        f.zapisz("zalaczniki/plan.json", plan);
        f.zapisz("inny.json", tresc);
        const Wynik w = kelvaro({"merge", f.pdf(), f.sciezka("inny.json")});
        EXPECT_NE(w.kod, 0);
        EXPECT_TRUE(w.bledy.contains(powod)) << w.bledy.toStdString();
        // A refused file must not be reported as if it simply had nothing new to take.
        EXPECT_FALSE(w.wyjscie.contains("Nic nowego"));
        EXPECT_EQ(f.czytaj("zalaczniki/plan.json"), plan);
    }
}

// Records this version cannot read stay in the file byte for byte, where they stood, through
// check, a merge and its further saves; check says how many there are.
TEST(KomendyPlanu, NieczytelneRekordyZostajaWPlikuPrzezCheckIMerge)
{
    // The same fixture as in plan_json_test, where strokes 1 and 3 and rooms 1 and 3 are readable
    // and record 2 of each list is not.
    QFile fixture(QStringLiteral(KELVARO_TEST_DATA "/plan/uszkodzony_rysunek_i_pomieszczenie.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz("zalaczniki/plan.json", fixture.readAll());
    // The exact bytes that must survive: this stroke has no "color" and the room below has a
    // string inside "pts".
    const QByteArray rysunek = R"({"id":2,"page":1,"pts":[5.0,6.0],"width":2.0})";
    const QByteArray pokoj = R"({"id":2,"page":1,"pts":[0.0,"x",10.0,0.0],"oznaczenie":"0.02 Kuchnia","rgb":1402304,"ts":2})";
    auto zostaly = [&] {
        const QByteArray b = f.czytaj("zalaczniki/plan.json");
        // In place: between the readable records that stood around them.
        const qsizetype r = b.indexOf(rysunek), p = b.indexOf(pokoj);
        // The neighbours are found by fragments of their own text; each unreadable record must lie
        // after the record before it and before the record after it.
        return r > b.indexOf(R"("id":1,"page":1,"pts":[1.0)") && r < b.indexOf(R"("id":3,"page":2)") &&
               p > b.indexOf(R"(0.01 Hol)") && p < b.indexOf(R"(0.03 Biuro)");
    };
    const Wynik check = kelvaro({"check", f.pdf()});
    ASSERT_EQ(check.kod, 0) << check.bledy.toStdString();
    // The fixture stores no checksum, so check also saves, and that save must keep both unreadable
    // records.
    EXPECT_TRUE(check.wyjscie.contains("pominięte rekordy: 2, zachowane w pliku")) << check.wyjscie.toStdString();
    EXPECT_TRUE(check.wyjscie.contains("Zapisano plik notatek"));
    EXPECT_TRUE(zostaly()) << f.czytaj("zalaczniki/plan.json").toStdString();

    // The other file holds one readable new note, one note with a string id and one stroke with a
    // string in "pts", giving the two unreadable records the merge reports.
    f.zapisz("inny.json", R"({"notatki":[{"id":5,"nr":2,"page":1,"x":1,"y":1,"text":"nowa"},{"id":"zły"}],)"
                          R"("rysunki":[{"id":9,"page":1,"pts":[1,"?"],"color":1,"width":1}]})");
    const Wynik merge = kelvaro({"merge", f.pdf(), f.sciezka("inny.json")});
    ASSERT_EQ(merge.kod, 0) << merge.bledy.toStdString();
    EXPECT_TRUE(merge.wyjscie.contains("Przejęto notatek: 1")) << merge.wyjscie.toStdString();
    EXPECT_TRUE(merge.wyjscie.contains("Nieczytelne rekordy drugiego pliku: 2 (notatki pominięte: 1"))
        << merge.wyjscie.toStdString();
    EXPECT_TRUE(zostaly()) << f.czytaj("zalaczniki/plan.json").toStdString();
    // The other copy's unreadable stroke is kept too, unchanged, and only once however often it comes.
    ASSERT_EQ(kelvaro({"merge", f.pdf(), f.sciezka("inny.json")}).kod, 0);
    EXPECT_EQ(f.czytaj("zalaczniki/plan.json").count(R"({"id":9,"page":1,"pts":[1,"?"],"color":1,"width":1})"), 1);
    // Three skipped records: the plan's own two and the other file's stroke; the unreadable note
    // is not among them.
    EXPECT_EQ(kelvaro({"check", f.pdf()}).wyjscie.count("pominięte rekordy: 3, zachowane w pliku"), 1);
}

// Two windows and a merge command saving one plan at once: every save leaves a readable file, and
// every change a writer was told is saved is in the file at the end.
TEST(ZapisPlanu, RownoczesneZapisyNieGubiaPotwierdzonychZmian)
{
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz("zalaczniki/plan.json", R"({"notatki":[{"id":1,"nr":1,"page":1,"x":1,"y":1,"text":"a"}]})");
    // Two writers in screen mode and one in merge mode; each gets the pdf and its own number 1 to
    // 3 as arguments.
    const QStringList tryby{"ekran", "ekran", "scal"};
    std::vector<std::unique_ptr<QProcess>> procesy;
    for (qsizetype i = 0; i < tryby.size(); ++i) {
        // QProcess is a QObject and cannot be copied or moved, so each one lives behind a
        // unique_ptr.
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(KELVARO_BINARY_DIR "/tests/plan_zapis_rownolegly"),
                 {tryby[i], f.pdf(), QString::number(i + 1)});
        ASSERT_TRUE(p->waitForStarted(10000));
        procesy.push_back(std::move(p));
    }
    int odczytow = 0;
    auto trwa = [&] {
        return std::any_of(procesy.begin(), procesy.end(),
                           [](const auto& p) { return p->state() != QProcess::NotRunning; });
    };
    // While any writer runs, the plan is read again and again; every read must parse and still
    // hold at least the starting note 1.
    while (trwa()) {
        QList<Note> notes;
        ASSERT_NO_THROW(notes = loadPlanNotes(f.pdf())) << "odczyt " << odczytow;
        ASSERT_FALSE(notes.isEmpty());
        ++odczytow;
        // No event loop runs here, so these short waits are what let each QProcess notice its
        // child has ended, and they also pace the reads.
        for (auto& p : procesy)
            p->waitForFinished(5);
    }
    QSet<int64_t> potwierdzone;
    for (auto& p : procesy) {
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // Each non-empty output line is the id of a note its writer was told had been saved.
        for (const QByteArray& l : p->readAllStandardOutput().split('\n'))
            if (!l.isEmpty())
                potwierdzone.insert(l.toLongLong());
    }
    // The set drops repeated ids, so the writers together must confirm 150 distinct notes.
    EXPECT_EQ(potwierdzone.size(), 150);
    QSet<int64_t> wPliku;
    for (const Note& n : loadPlanNotes(f.pdf()))
        wPliku.insert(n.id);
    for (int64_t id : potwierdzone)
        EXPECT_TRUE(wPliku.contains(id)) << "zgubiona notatka " << id;
    EXPECT_TRUE(wPliku.contains(1));
    // Nothing of the writers is left beside the plan.
    EXPECT_EQ(QDir(f.sciezka("zalaczniki")).entryList(QDir::Files), QStringList{"plan.json"});
    // At least one read happened while the writers were still running.
    EXPECT_GT(odczytow, 0);
}

// A save killed at any moment leaves the previous or the next whole file, never a torn one.
TEST(ZapisPlanu, PrzerwanyZapisNigdyNieZostawiaNieczytelnegoPliku)
{
    // One folder for all tries, so each try starts from the file the killed try before it left
    // behind.
    FolderPlanu f;
    for (int proba = 0; proba < 25; ++proba) {
        QProcess p;
        p.start(QStringLiteral(KELVARO_BINARY_DIR "/tests/plan_zapis_petla"), {f.pdf()});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Waiting for the first output means the loop is already saving when the kill comes.
        ASSERT_TRUE(p.waitForReadyRead(20000));
        // bounded(5, 80) excludes its upper bound, so the delay is 5 to 79 ms.
        QThread::msleep(QRandomGenerator::global()->bounded(5, 80));
        p.kill();
        ASSERT_TRUE(p.waitForFinished(10000));
        QList<Note> notes;
        ASSERT_NO_THROW(notes = loadPlanNotes(f.pdf())) << "próba " << proba;
        ASSERT_FALSE(notes.isEmpty());
        // The last note's number equals the note count and the stroke count matches too, so the
        // notes and strokes came from one and the same save.
        EXPECT_EQ(notes.last().nr, notes.size());
        EXPECT_EQ(loadPlanStrokes(f.pdf()).size(), notes.size());
    }
}

} // namespace
