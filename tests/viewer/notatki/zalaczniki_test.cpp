/*
 * Exercises the attachment helpers: the size text, the rule that turns a stored name into a path
 * inside the attachments folder, opening through an injected opener, copying under timestamp
 * names, the choice of extension and removal. Each Folder test works in its own QTemporaryDir, and
 * the attachments folder is its zalaczniki subfolder. plik writes a file at any relative path and
 * creates its parent folders, so a test can place files both inside and outside that folder. The
 * openers are lambdas that record every URL, so a test can prove that a refused name never reached
 * one.
 */
#include "app/viewer/notatki/zalaczniki.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../../support/zalaczniki_obce.h"

#include <gtest/gtest.h>

namespace {

TEST(RozmiarZalacznika, UnitsAndRounding)
{
    // Below 1024 the count is shown in bytes. Below 1048576 it is shown in whole kB, rounded:
    // 1535/1024 ≈ 1.499 gives 1, 1536 gives exactly 1.5 and rounds up to 2, and 1048575 rounds to
    // 1024 kB. From there on MB is shown with one decimal and a comma separator. A negative size
    // gives an empty string.
    const std::pair<qint64, const char*> przypadki[] = {
        {0, "0 B"},          {1023, "1023 B"},      {1024, "1 kB"},      {1535, "1 kB"},
        {1536, "2 kB"},      {1048575, "1024 kB"},  {1048576, "1,0 MB"}, {1572864, "1,5 MB"},
        {2147483648, "2048,0 MB"}, {-1, ""},
    };
    for (const auto& [b, t] : przypadki)
        EXPECT_EQ(rozmiarZalacznika(b), QString::fromUtf8(t)) << b;
}

class Folder : public ::testing::Test {
protected:
    // The path is not created here; tests that need the folder make it themselves or let a copy
    // create it.
    QString zal() const { return dir.path() + QStringLiteral("/zalaczniki"); }
    QString plik(const QString& nazwa, const QByteArray& tresc = "dane") const
    {
        const QString p = dir.path() + u'/' + nazwa;
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tresc);
        return p;
    }
    // Lists only files, sorted by name, so subfolders do not count as leftovers.
    QStringList wZalacznikach() const { return QDir(zal()).entryList(QDir::Files, QDir::Name); }
    QTemporaryDir dir;
};

TEST_F(Folder, OnlyBareNamesInsideTheFolderArePaths)
{
    QDir().mkpath(zal());
    // Refused are empty names, dot entries, parent steps, either slash, a drive prefix and an
    // absolute path: anything but a bare file name.
    for (const char* zla : {"", ".", "..", "../plan.pdf", "a/b.jpg", "a\\b.jpg", "C:x.jpg", "/etc/passwd"})
        EXPECT_FALSE(sciezkaZalacznika(zal(), QString::fromUtf8(zla))) << zla;
    EXPECT_EQ(sciezkaZalacznika(zal(), QStringLiteral("20240305_141502.jpg")),
              zal() + QStringLiteral("/20240305_141502.jpg"));
    // A link inside the folder that leads out of it is refused too.
    const QString poza = plik(QStringLiteral("tajne.txt"));
    // The link target is outside the folder, so the name itself is bare, yet the path is still
    // refused.
    ASSERT_TRUE(QFile::link(poza, zal() + QStringLiteral("/link.jpg")));
    EXPECT_FALSE(sciezkaZalacznika(zal(), QStringLiteral("link.jpg")));
}

TEST_F(Folder, OpeningNeverReachesFilesOutsideTheFolder)
{
    plik(QStringLiteral("plan.pdf"));
    const QString wew = plik(QStringLiteral("zalaczniki/20240101_101010.jpg"));
    QList<QUrl> otwarte;
    auto otwieracz = [&](const QUrl& u) { otwarte << u; return true; };
    // Both a relative escape and an absolute path outside the folder give odmowa, and a bare name
    // with no file behind it gives brakPliku. None of them reaches the opener.
    EXPECT_EQ(otworzZalacznik(zal(), QStringLiteral("../plan.pdf"), otwieracz).stan, WynikOtwarcia::Stan::odmowa);
    EXPECT_EQ(otworzZalacznik(zal(), dir.path() + QStringLiteral("/plan.pdf"), otwieracz).stan, WynikOtwarcia::Stan::odmowa);
    EXPECT_EQ(otworzZalacznik(zal(), QStringLiteral("brak.jpg"), otwieracz).stan, WynikOtwarcia::Stan::brakPliku);
    EXPECT_TRUE(otwarte.isEmpty());
    const auto w = otworzZalacznik(zal(), QStringLiteral("20240101_101010.jpg"), otwieracz);
    EXPECT_EQ(w.stan, WynikOtwarcia::Stan::otwarty);
    ASSERT_EQ(otwarte.size(), 1);
    EXPECT_EQ(otwarte[0], QUrl::fromLocalFile(wew));
    // An opener that returns false turns into the blad state.
    EXPECT_EQ(otworzZalacznik(zal(), QStringLiteral("20240101_101010.jpg"), [](const QUrl&) { return false; }).stan,
              WynikOtwarcia::Stan::blad);
}

TEST_F(Folder, CopiesInTheSameSecondGetNumberedNames)
{
    const QDateTime czas(QDate(2024, 3, 5), QTime(14, 15, 2));
    const QString a = plik(QStringLiteral("wybor/IMG_1.JPG"), "pierwszy");
    const QString b = plik(QStringLiteral("wybor/IMG_2.jpeg"), "drugi");
    const QString c = plik(QStringLiteral("wybor/bez_rozszerzenia"), "trzeci");
    // Names are the given time as yyyyMMdd_HHmmss plus the extension. A name already taken gets
    // _2, then _3, whatever the source file is.
    EXPECT_EQ(skopiujZalacznik(a, zal(), QStringLiteral(".jpg"), czas), QStringLiteral("20240305_141502.jpg"));
    EXPECT_EQ(skopiujZalacznik(c, zal(), QStringLiteral(".jpg"), czas), QStringLiteral("20240305_141502_2.jpg"));
    EXPECT_EQ(skopiujZalacznik(a, zal(), QStringLiteral(".jpg"), czas), QStringLiteral("20240305_141502_3.jpg"));
    // .jpeg keeps its own extension and does not collide with the .jpg names, so it gets no
    // number. A source without an extension takes the default passed in.
    EXPECT_EQ(skopiujZalacznik(b, zal(), QStringLiteral(".jpg"), czas), QStringLiteral("20240305_141502.jpeg"));
    const QString v = plik(QStringLiteral("wybor/film"), "v");
    EXPECT_EQ(skopiujZalacznik(v, zal(), QStringLiteral(".mp4"), czas), QStringLiteral("20240305_141502.mp4"));
    QFile f(zal() + QStringLiteral("/20240305_141502_2.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("trzeci"));
}

TEST_F(Folder, ExtensionsTheFileSystemMightRefuseFallBackToTheDefault)
{
    // The extension is lowercased. It falls back to the default when it is missing or empty, when
    // the whole name is a dot file, when it holds ':', a space or '*', or when it is too long.
    const std::pair<const char*, const char*> przypadki[] = {
        {"a.JPG", ".jpg"},     {"a", ".jpg"},          {"a.", ".jpg"},       {".profil", ".jpg"},
        {"a.j:pg", ".jpg"},    {"a.jp g", ".jpg"},     {"a.bardzodlugierozszerzenie", ".jpg"},
        {"a.HEIC", ".heic"},   {"film.MOV", ".mov"},   {"a.jp*g", ".jpg"},
    };
    for (const auto& [nazwa, r] : przypadki)
        EXPECT_EQ(rozszerzenieWybranego(QString::fromUtf8(nazwa), QStringLiteral(".jpg")), QString::fromUtf8(r)) << nazwa;
}

TEST_F(Folder, FailedCopyLeavesNothingBehind)
{
    // A source that does not exist throws BladZalacznika and leaves no file in the folder.
    EXPECT_THROW(skopiujZalacznik(dir.path() + QStringLiteral("/nie_ma.jpg"), zal(), QStringLiteral(".jpg")), BladZalacznika);
    EXPECT_TRUE(wZalacznikach().isEmpty());
    // A folder cannot be read as a file: the half-made copy is removed.
    QDir().mkpath(dir.path() + QStringLiteral("/katalog.jpg"));
    // A folder named like an image passes the existence check but fails when it is read. The
    // partly written target must be deleted before the throw.
    EXPECT_THROW(skopiujZalacznik(dir.path() + QStringLiteral("/katalog.jpg"), zal(), QStringLiteral(".jpg")), BladZalacznika);
    EXPECT_TRUE(wZalacznikach().isEmpty());
}

TEST_F(Folder, RemovingAnAttachment)
{
    plik(QStringLiteral("zalaczniki/a.wav"));
    plik(QStringLiteral("plan.pdf"));
    // An empty name, a missing file and an escaping name are each ignored without throwing, and
    // the file outside the folder survives.
    usunZalacznik(zal(), QString());
    usunZalacznik(zal(), QStringLiteral("nie_ma.wav"));
    usunZalacznik(zal(), QStringLiteral("../plan.pdf"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/plan.pdf")));
    usunZalacznik(zal(), QStringLiteral("a.wav"));
    EXPECT_TRUE(wZalacznikach().isEmpty());
    // The size text for a file that is gone is empty. 2048 bytes gives 2 kB.
    EXPECT_EQ(rozmiarZalacznikaPliku(zal(), QStringLiteral("a.wav")), QString());
    plik(QStringLiteral("zalaczniki/b.mp4"), QByteArray(2048, 'x'));
    EXPECT_EQ(rozmiarZalacznikaPliku(zal(), QStringLiteral("b.mp4")), QStringLiteral("2 kB"));
}

// Stored names that lead outside the folder, or to no regular file, are never handed to the opener.
TEST(ZalacznikiObce_, OpeningRefusesEveryNameOfTheTable)
{
    ZalacznikiObce z;
    QList<QUrl> otwarte;
    // plikZalacznika must refuse the same names, so lookup and opening agree on the whole table.
    for (const QString& nazwa : z.nazwy()) {
        const auto w = otworzZalacznik(z.zalaczniki(), nazwa, [&](const QUrl& u) { otwarte << u; return true; });
        EXPECT_NE(w.stan, WynikOtwarcia::Stan::otwarty) << nazwa.toStdString();
        EXPECT_FALSE(plikZalacznika(z.zalaczniki(), nazwa)) << nazwa.toStdString();
    }
    EXPECT_TRUE(otwarte.isEmpty());
}

} // namespace
