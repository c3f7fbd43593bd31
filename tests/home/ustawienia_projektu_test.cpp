/*
 * Tests reading, checking and writing the per-project settings file. ustawieniaZJson parses text
 * into UstawieniaProjektu and rejects anything it cannot use. wczytajUstawieniaProjektu loads from
 * a project folder and moves an older file to its current place. odczytajUstawieniaProjektu also
 * gives the reason a file could not be used and logs it through Dziennik. zapiszUstawieniaProjektu
 * writes version 1 JSON in a fixed key order, and the tests read it back with the loader.
 */
#include "app/home/ustawienia_projektu.h"
#include "app/diag/dziennik.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void zapisz(const QString& plik, const QByteArray& tekst)
{
    // Creates the parent folders first, because the settings path may lie inside a subfolder that
    // does not exist yet.
    QDir().mkpath(QFileInfo(plik).absolutePath());
    QFile f(plik);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tekst);
}

TEST(UstawieniaZJson, AcceptsOnlyVersionOneObjectsWithTextFields)
{
    // Text fields are kept as written, and missing fields stay empty. naglowek trims " 12 " and
    // joins it with the name as "12 Szkoła".
    const auto u = ustawieniaZJson(R"({"wersja":1,"nazwaProjektu":"Szkoła","numerProjektu":" 12 ","wykonawca":"A\nB","miernikLux":"LXP"})");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->nazwaProjektu, QStringLiteral("Szkoła"));
    EXPECT_EQ(u->wykonawca, QStringLiteral("A\nB"));
    EXPECT_EQ(u->miernikRez, QString());
    EXPECT_EQ(u->naglowek(), QStringLiteral("12 Szkoła"));
    EXPECT_TRUE(ustawieniaZJson(R"({"nazwaProjektu":"x"})")) << "no version is version 1";
    // Rejected: a higher version, a non-text or null field, a non-object, text that is not JSON,
    // empty text, and an array in a text field.
    for (const char* zly : {R"({"wersja":2})", R"({"wykonawca":5})", R"({"miernikLux":null})", "[]", "nie json", "",
                            R"({"nazwaProjektu":["a"]})"})
        EXPECT_FALSE(ustawieniaZJson(zly)) << zly;
}

TEST(Naglowek, WhicheverPartIsPresent)
{
    UstawieniaProjektu u;
    // An empty number and name give an empty header. Otherwise the header is whichever trimmed
    // part is present.
    EXPECT_EQ(u.naglowek(), QString());
    u.numerProjektu = QStringLiteral("  12 ");
    EXPECT_EQ(u.naglowek(), QStringLiteral("12"));
    u.numerProjektu.clear();
    u.nazwaProjektu = QStringLiteral(" Hala ");
    EXPECT_EQ(u.naglowek(), QStringLiteral("Hala"));
}

TEST(WczytajUstawieniaProjektu, MovesTheOlderFileAndReadsIt)
{
    QTemporaryDir dir;
    // A folder with no file gives nothing.
    EXPECT_FALSE(wczytajUstawieniaProjektu(dir.path()));
    zapisz(staryPlikUstawienProjektu(dir.path()), R"({"wersja":1,"numerProjektu":"7"})");
    const auto u = wczytajUstawieniaProjektu(dir.path());
    ASSERT_TRUE(u);
    EXPECT_EQ(u->numerProjektu, QStringLiteral("7"));
    // Loading moved the old file: it exists at the new path and no longer at the old one.
    EXPECT_TRUE(QFile::exists(plikUstawienProjektu(dir.path())));
    EXPECT_FALSE(QFile::exists(staryPlikUstawienProjektu(dir.path())));
    zapisz(plikUstawienProjektu(dir.path()), R"({"wersja":2,"numerProjektu":"7"})");
    // A newer-version file at the new path gives nothing, and no other file is tried instead.
    EXPECT_FALSE(wczytajUstawieniaProjektu(dir.path()));
    EXPECT_FALSE(wczytajUstawieniaProjektu(dir.filePath("nie-ma")));
}

// A file that is there but cannot be used says why, in the log once while it stays as it is.
TEST(WczytajUstawieniaProjektu, DamagedFileIsReportedWithItsReason)
{
    QTemporaryDir dir;
    const QString plik = plikUstawienProjektu(dir.path());
    // Counts log lines that name this file, to see how many times a damaged state was reported.
    auto wpisy = [&] {
        int n = 0;
        for (const QString& l : Dziennik::ostatnie())
            n += l.contains(QStringLiteral("[UWAGA] PROJEKT dane projektu pominięte (") + plik) ? 1 : 0;
        return n;
    };
    EXPECT_FALSE(odczytajUstawieniaProjektu(dir.path()).problem) << "no file is no problem";
    const std::pair<QByteArray, const char*> przypadki[] = {
        {R"({"wersja":1,"numerProjektu":"7")", "to nie jest poprawny tekst JSON"},
        {R"({"wykonawca":5})", "nieprawidłowa zawartość"},
        {R"({"wersja":3})", "plik z nowszej wersji programu"},
        {"", "to nie jest poprawny tekst JSON"},
    };
    int oczekiwane = 0;
    // Each damaged content is read twice, but the count goes up by one per case. An unchanged file
    // is reported once, and a change in content is reported again, even when the reason text is
    // the same.
    for (const auto& [tekst, powod] : przypadki) {
        zapisz(plik, tekst);
        for (int raz = 0; raz < 2; ++raz) {
            const OdczytUstawienProjektu o = odczytajUstawieniaProjektu(dir.path());
            EXPECT_FALSE(o.dane);
            ASSERT_TRUE(o.problem) << tekst.constData();
            EXPECT_TRUE(o.problem->startsWith(QString::fromUtf8(powod))) << o.problem->toStdString();
        }
        EXPECT_EQ(wpisy(), ++oczekiwane) << tekst.constData();
    }
    QFile::remove(plik);
    // A folder standing at the file's path is reported as not a regular file.
    QDir().mkpath(plik);
    EXPECT_EQ(odczytajUstawieniaProjektu(dir.path()).problem, QStringLiteral("to nie jest zwykły plik"));
    QDir().rmdir(plik);
    // After a good file is written, the problem is gone and the data is read.
    zapisz(plik, R"({"numerProjektu":"8"})");
    const OdczytUstawienProjektu dobry = odczytajUstawieniaProjektu(dir.path());
    EXPECT_FALSE(dobry.problem);
    ASSERT_TRUE(dobry.dane);
    EXPECT_EQ(dobry.dane->numerProjektu, QStringLiteral("8"));
}

TEST(WczytajUstawieniaProjektu, ReadOnlyFolderReadsTheOldFileInPlace)
{
    QTemporaryDir dir;
    zapisz(staryPlikUstawienProjektu(dir.path()), R"({"numerProjektu":"8"})");
    // The folder is made read-only so that moving the old file fails. Permissions are restored
    // before any assertion, so QTemporaryDir can still delete the folder if the test fails.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto u = wczytajUstawieniaProjektu(dir.path());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // If "zalaczniki" was created anyway, the process ignores folder permissions, and the case
    // cannot be tested.
    if (QFileInfo(dir.filePath("zalaczniki")).exists())
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    ASSERT_TRUE(u);
    EXPECT_EQ(u->numerProjektu, QStringLiteral("8"));
}

} // namespace

TEST(ZapiszUstawieniaProjektu, WritesVersionOneInKeyOrderAndReadsBack)
{
    QTemporaryDir dir;
    UstawieniaProjektu u;
    u.numerProjektu = QStringLiteral("12");
    u.wykonawca = QStringLiteral("Elektro Sp. z o.o.\nul. Łąkowa 3");
    u.miernikRez = QStringLiteral("Sonel MRU-120");
    ASSERT_TRUE(zapiszUstawieniaProjektu(dir.path(), u));
    QFile f(plikUstawienProjektu(dir.path()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray tekst = f.readAll();
    // Two-space indent, "wersja" first, then fields in a fixed order ending with miernikRizo and
    // miernikRez, and no newline after the closing brace.
    EXPECT_TRUE(tekst.startsWith("{\n  \"wersja\": 1,\n  \"nazwaProjektu\": \"\",\n  \"numerProjektu\": \"12\",\n"));
    EXPECT_TRUE(tekst.endsWith("  \"miernikRizo\": \"\",\n  \"miernikRez\": \"Sonel MRU-120\"\n}"));
    // A line break in a value is written as the JSON escape \n.
    EXPECT_TRUE(tekst.contains("\"wykonawca\": \"Elektro Sp. z o.o.\\nul. Łąkowa 3\""));
    const auto wczytane = wczytajUstawieniaProjektu(dir.path());
    ASSERT_TRUE(wczytane);
    // Reading back gives a value equal to the one saved.
    EXPECT_EQ(*wczytane, u);
    EXPECT_EQ(wczytane->naglowek(), QStringLiteral("12"));
}

TEST(ZapiszUstawieniaProjektu, OverwritesAFileOfANewerProgramWithVersionOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("zalaczniki")));
    {
        QFile f(plikUstawienProjektu(dir.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A newer-version file with fields this program does not know.
        f.write(R"({"wersja":2,"nazwaProjektu":"Nowy program","inneDane":[1,2,3],"numerProjektu":"X"})");
    }
    ASSERT_FALSE(wczytajUstawieniaProjektu(dir.path()));
    UstawieniaProjektu u;
    u.nazwaProjektu = QStringLiteral("Szkoła");
    // Saving replaces the unreadable newer file. Its "numerProjektu" value does not survive, as
    // the next lines check.
    ASSERT_TRUE(zapiszUstawieniaProjektu(dir.path(), u));
    const auto wczytane = wczytajUstawieniaProjektu(dir.path());
    ASSERT_TRUE(wczytane);
    EXPECT_EQ(wczytane->nazwaProjektu, QStringLiteral("Szkoła"));
    EXPECT_TRUE(wczytane->numerProjektu.isEmpty());
}

TEST(ZapiszUstawieniaProjektu, FailsWhereTheAttachmentsFolderCannotBeMade)
{
    QTemporaryDir dir;
    // A file standing where the attachments folder belongs.
    QFile blokada(dir.filePath(QStringLiteral("zalaczniki")));
    ASSERT_TRUE(blokada.open(QIODevice::WriteOnly));
    blokada.close();
    // A file standing where the attachments folder belongs makes saving fail, and so does an empty
    // folder path.
    EXPECT_FALSE(zapiszUstawieniaProjektu(dir.path(), UstawieniaProjektu{}));
    EXPECT_FALSE(zapiszUstawieniaProjektu(QString(), UstawieniaProjektu{}));
}
