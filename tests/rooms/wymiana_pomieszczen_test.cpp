// The rooms exchange actions of the plan screen with their choosers answered by the test.
#include "app/diag/komunikaty.h"
#include "app/plan/plan_json.h"
#include "app/rooms/wymiana_pomieszczen_ekran.h"
#include "app/viewer/tap_guard.h"

#include "tests/support/qt_app.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Each test gets a shown 600×400 widget, a plan document holding one room, and an exchange object
// built by wymiana() whose file choosers and confirmation are answered from the fixture's fields
// instead of dialogs.
class Wymiana : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        ekran.resize(600, 400);
        ekran.show();
        pdf = dir.filePath("Parter.pdf");
        // A single room with id 1 and counter 1, so imported rooms are expected to be renumbered
        // from 2 onward regardless of the ids stored in the file.
        dane.pomieszczenia << Pomieszczenie(1, 1, {0, 0, 100, 0, 100, 100}, QStringLiteral("A"), 0x1565C0, 5,
                                            ParametryPomieszczenia{{QStringLiteral("Hp"), QStringLiteral("1,2")}});
        dane.licznikPomieszczen = 1;
    }
    // The Plan callbacks read dane and pdf through this at call time, so later changes to the
    // fixture are seen; only the page count is captured by value and fixed for the object's life.
    std::unique_ptr<WymianaPomieszczen> wymiana(int stron = 2)
    {
        WymianaPomieszczen::Plan p;
        p.dokument = [this]() -> const PlanDokument* { return &dane; };
        p.pdfPath = [this] { return pdf; };
        p.liczbaStron = [stron] { return stron; };
        // Appends the accepted rooms and takes the last appended room's id as the new counter,
        // which is what the import test checks as id 2.
        p.dopisz = [this](ZestawZmian z) {
            dane.pomieszczenia.append(z.pomieszczenia);
            dane.licznikPomieszczen = z.pomieszczenia.last().id;
        };
        // The shared TapGuard reads its clock from czas, so a repeated action is let through only
        // after a test advances czas by 1000.
        auto w = std::make_unique<WymianaPomieszczen>(&ekran, guard, p);
        // Both choosers record the dialog title they were asked with; an empty optional in folder
        // or plik means the user cancelled.
        w->wybierzFolder = [this](const QString& t) {
            tytuly << t;
            return folder;
        };
        w->wybierzPlik = [this](const QString& t) {
            tytuly << t;
            return plik;
        };
        // Keeps every import preview for inspection and answers the confirmation with tak.
        w->potwierdz = [this](const QString&, const PlikPomieszczen&, const PodgladImportu& podglad) {
            podglady << podglad;
            return tak;
        };
        return w;
    }
    // Returns an empty string when no message bar has been created on the widget yet.
    QString wiadomosc() { return pasekKomunikatu(&ekran) ? pasekKomunikatu(&ekran)->tekst() : QString(); }

    QTemporaryDir dir;
    // Members are built in declaration order, so the application must exist before the QWidget
    // member below is constructed.
    QApplication* app_ = ensureQtApp();  // before any widget member
    QWidget ekran;
    QString pdf;
    PlanDokument dane;
    qint64 czas = 0;
    TapGuard guard{[this] { return czas; }};
    std::optional<QString> folder, plik;
    bool tak = true;
    QStringList tytuly;
    QList<PodgladImportu> podglady;
};

TEST_F(Wymiana, SaveAsksForAFolderAndFallsBackToThePlansOwn)
{
    auto w = wymiana();
    w->pomieszczeniaEksport();
    EXPECT_EQ(tytuly, QStringList{QStringLiteral("Gdzie zapisać „Parter_pomieszczenia.json”?")});
    const QString obok = dir.filePath("Parter_pomieszczenia.json");
    EXPECT_TRUE(QFile::exists(obok)) << "cancelled: saved next to the plan";
    EXPECT_EQ(wiadomosc(), QStringLiteral("Pomieszczenia (1) zapisane: ") + QDir::toNativeSeparators(obok));

    // czas is unchanged since the first press, so the guard blocks the call before any chooser is
    // asked.
    w->pomieszczeniaEksport();
    EXPECT_EQ(tytuly.size(), 1) << "a second press within a second is ignored";
    czas += 1000;
    QDir(dir.path()).mkdir("inny");
    folder = dir.filePath("inny");
    w->pomieszczeniaEksport();
    EXPECT_TRUE(QFile::exists(dir.filePath("inny/Parter_pomieszczenia.json")));

    czas += 1000;
    // A folder that does not exist makes the write fail, which must surface as the failure message
    // rather than a silent fallback.
    folder = dir.filePath("nie/ma/takiego");
    w->pomieszczeniaEksport();
    EXPECT_TRUE(wiadomosc().startsWith(QStringLiteral("Nie udało się zapisać pomieszczeń: "))) << wiadomosc().toStdString();

    czas += 1000;
    dane.pomieszczenia.clear();
    w->pomieszczeniaEksport();
    EXPECT_EQ(wiadomosc(), QStringLiteral("Nie ma pomieszczeń do zapisania"));
}

TEST_F(Wymiana, LoadAddsTheFilesRoomsOnceConfirmed)
{
    const QString f = dir.filePath("pokoje.json");
    {
        QFile q(f);
        ASSERT_TRUE(q.open(QIODevice::WriteOnly));
        // Two rooms on pages 2 and 5, with counter 8, stored as belonging to a plan named Inny.pdf
        // while the fixture's plan is Parter.pdf.
        q.write(pomieszczeniaDoJson({Pomieszczenie(7, 2, {0, 0, 10, 0, 10, 10}, QStringLiteral("B"), 0, 70),
                                     Pomieszczenie(8, 5, {0, 0, 10, 0, 10, 10}, QStringLiteral("C"), 0, 80)},
                                    8, "Inny.pdf", std::nullopt));
    }
    plik = f;
    // With a 2-page plan the room on page 5 must be dropped, so only one of the two rooms is
    // added.
    auto w = wymiana(2);
    w->pomieszczeniaImport();
    EXPECT_EQ(tytuly.last(), QStringLiteral("Wybierz plik z pomieszczeniami (JSON)"));
    ASSERT_EQ(podglady.size(), 1);
    EXPECT_TRUE(podglady[0].innyPlan);
    ASSERT_EQ(dane.pomieszczenia.size(), 2) << "page 5 is not in a 2-page plan";
    // The added room gets id 2, one past the plan's counter, not the file's 7, while its value 70
    // is carried over.
    EXPECT_EQ(dane.pomieszczenia[1].id, 2);
    EXPECT_EQ(dane.pomieszczenia[1].ts, 70);
    EXPECT_EQ(wiadomosc(), QStringLiteral("Dopisano 1 pomieszczenie z „pokoje.json”"));

    czas += 1000;
    // Refusing the confirmation must leave the rooms untouched even though the file is valid.
    tak = false;
    w->pomieszczeniaImport();
    EXPECT_EQ(dane.pomieszczenia.size(), 2) << "Anuluj adds nothing";

    czas += 1000;
    {
        QFile q(f);
        ASSERT_TRUE(q.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A JSON object whose typ is not the rooms type, so reading fails with a message naming
        // the file and the cause.
        q.write("{\"typ\":\"inne\"}");
    }
    w->pomieszczeniaImport();
    EXPECT_EQ(wiadomosc(), QStringLiteral("Nie udało się odczytać „pokoje.json”: to nie jest plik pomieszczeń (brak „typ”: „pomieszczenia”)"));
    EXPECT_EQ(dane.pomieszczenia.size(), 2);
}

} // namespace
