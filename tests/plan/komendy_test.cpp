// The plan commands and the save as real child processes.
#include "app/plan/plan_json.h"

#include "plan_test_pomoc.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct Wynik {
    int kod = -1;
    QString wyjscie;
    QString bledy;
};

Wynik kelvaro(const QStringList& argumenty)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVARO_BINARY_DIR "/bin/Kelvaro"), argumenty);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(KomendyPlanu, CheckOtwieraDanePlanuIRaportuje)
{
    FolderPlanu f;
    f.pdfPlanu();
    f.zapisz("plan.json",
             R"([{"id":1,"nr":2,"page":1,"x":1,"y":1,"text":"#OOG_4=5lx"},{"id":2,"page":1,"x":1,"y":1,"text":"b","ts":5}])");
    const Wynik w = kelvaro({"check", f.pdf(), "--json"});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    const Json j = parseJson(w.wyjscie.trimmed().toStdString());
    EXPECT_EQ(j.find("notatki")->asInt(), 2);
    EXPECT_EQ(zapiszJson(*j.find("licznik")), R"({"notatka":2,"rysunek":0,"pomieszczenie":0})");
    EXPECT_EQ(zapiszJson(*j.find("kody")), R"({"OOG":5})");
    EXPECT_TRUE(j.find("zapisano")->asBool());
    EXPECT_FALSE(j.find("sumy_rozne")->asBool());
    EXPECT_EQ(j.find("sha256_pliku")->str(), j.find("sha256_zapisana")->str());
    // The file was migrated and saved in the current form.
    EXPECT_FALSE(f.jest("plan.json"));
    EXPECT_EQ(loadPlanSeq(f.pdf()).first, 2);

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
    const QByteArray zepsuty = "{\"notatki\":[{\"id\":1,\"page\":1,\"x\":1,";
    f.zapisz("zalaczniki/plan.json", zepsuty);
    const Wynik w = kelvaro({"check", f.pdf()});
    EXPECT_NE(w.kod, 0);
    EXPECT_TRUE(w.bledy.contains("Uszkodzony plik notatek planu")) << w.bledy.toStdString();
    EXPECT_EQ(f.czytaj("zalaczniki/plan.json"), zepsuty);
    EXPECT_NE(kelvaro({"check", f.sciezka("brak.pdf")}).kod, 0);
    EXPECT_NE(kelvaro({"check"}).kod, 0);
}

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
    const Wynik drugi = kelvaro({"merge", f.pdf(), f.sciezka("inny.json"), "--json"});
    EXPECT_EQ(drugi.wyjscie.trimmed(), R"({"notatki":0,"pomieszczenia":0,"rysunki":0,"razem":0})");
    EXPECT_NE(kelvaro({"merge", f.pdf(), f.sciezka("brak.json")}).kod, 0);
}

// A save killed at any moment leaves the previous or the next whole file, never a torn one.
TEST(ZapisPlanu, PrzerwanyZapisNigdyNieZostawiaNieczytelnegoPliku)
{
    FolderPlanu f;
    for (int proba = 0; proba < 25; ++proba) {
        QProcess p;
        p.start(QStringLiteral(KELVARO_BINARY_DIR "/tests/plan_zapis_petla"), {f.pdf()});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(p.waitForReadyRead(20000));
        QThread::msleep(QRandomGenerator::global()->bounded(5, 80));
        p.kill();
        ASSERT_TRUE(p.waitForFinished(10000));
        QList<Note> notes;
        ASSERT_NO_THROW(notes = loadPlanNotes(f.pdf())) << "próba " << proba;
        ASSERT_FALSE(notes.isEmpty());
        EXPECT_EQ(notes.last().nr, notes.size());
        EXPECT_EQ(loadPlanStrokes(f.pdf()).size(), notes.size());
    }
}

} // namespace
