#include "app/home/ustawienia_projektu.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void zapisz(const QString& plik, const QByteArray& tekst)
{
    QDir().mkpath(QFileInfo(plik).absolutePath());
    QFile f(plik);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tekst);
}

TEST(UstawieniaZJson, AcceptsOnlyVersionOneObjectsWithTextFields)
{
    const auto u = ustawieniaZJson(R"({"wersja":1,"nazwaProjektu":"Szkoła","numerProjektu":" 12 ","wykonawca":"A\nB","miernikLux":"LXP"})");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->nazwaProjektu, QStringLiteral("Szkoła"));
    EXPECT_EQ(u->wykonawca, QStringLiteral("A\nB"));
    EXPECT_EQ(u->miernikRez, QString());
    EXPECT_EQ(u->naglowek(), QStringLiteral("12 Szkoła"));
    EXPECT_TRUE(ustawieniaZJson(R"({"nazwaProjektu":"x"})")) << "no version is version 1";
    for (const char* zly : {R"({"wersja":2})", R"({"wykonawca":5})", R"({"miernikLux":null})", "[]", "nie json", "",
                            R"({"nazwaProjektu":["a"]})"})
        EXPECT_FALSE(ustawieniaZJson(zly)) << zly;
}

TEST(Naglowek, WhicheverPartIsPresent)
{
    UstawieniaProjektu u;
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
    EXPECT_FALSE(wczytajUstawieniaProjektu(dir.path()));
    zapisz(staryPlikUstawienProjektu(dir.path()), R"({"wersja":1,"numerProjektu":"7"})");
    const auto u = wczytajUstawieniaProjektu(dir.path());
    ASSERT_TRUE(u);
    EXPECT_EQ(u->numerProjektu, QStringLiteral("7"));
    EXPECT_TRUE(QFile::exists(plikUstawienProjektu(dir.path())));
    EXPECT_FALSE(QFile::exists(staryPlikUstawienProjektu(dir.path())));
    zapisz(plikUstawienProjektu(dir.path()), R"({"wersja":2,"numerProjektu":"7"})");
    EXPECT_FALSE(wczytajUstawieniaProjektu(dir.path()));
    EXPECT_FALSE(wczytajUstawieniaProjektu(dir.filePath("nie-ma")));
}

TEST(WczytajUstawieniaProjektu, ReadOnlyFolderReadsTheOldFileInPlace)
{
    QTemporaryDir dir;
    zapisz(staryPlikUstawienProjektu(dir.path()), R"({"numerProjektu":"8"})");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto u = wczytajUstawieniaProjektu(dir.path());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (QFileInfo(dir.filePath("zalaczniki")).exists())
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    ASSERT_TRUE(u);
    EXPECT_EQ(u->numerProjektu, QStringLiteral("8"));
}

} // namespace
