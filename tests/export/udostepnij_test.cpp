/*
 * Checks how a finished export is shared: the PDF is copied into a downloads folder, or the plan
 * and its attachments are packed into one ZIP there. It also covers the names files get inside the
 * archive and the clean-up of temporary writes and work folders left by killed exports. Results
 * come back as WynikUdostepniania, whose ok, komunikat, sciezka, plikow and bajtow fields the
 * tests read. A callback receives the final path, and in these tests it is reached only after a
 * write succeeded. Archives are inspected by running the unzip tool, and each test works in its
 * own temporary folders.
 */
#include "app/export/udostepnij.h"
#include "app/plan/pliki_robocze.h"

#include "plan_eksportu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

namespace {

// Gives the archive's entries in stored order, one name per line from unzip -Z1. A non-zero exit
// is reported with unzip's error text, and the empty piece after the last newline is dropped.
QStringList wpisyZipu(const QString& zip)
{
    const WynikProgramu w = uruchom(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip});
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    return QString::fromUtf8(w.wyjscie).split(u'\n', Qt::SkipEmptyParts);
}

// A folder the program may not write into (root ignores the bits, so the test checks first).
bool tylkoDoOdczytu(const QString& folder)
{
    // The owner keeps read and enter rights only, and they stay that way after return, so the
    // caller must give write access back before the temporary folder is removed.
    QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile proba(folder + QStringLiteral("/proba"));
    // The probe write tells whether the bits are enforced. If it succeeds, the probe file is
    // removed and false tells the caller to skip the read-only checks.
    if (proba.open(QIODevice::WriteOnly)) {
        proba.remove();
        return false;
    }
    return true;
}

} // namespace

TEST(Udostepnij, NazwyWZipie)
{
    const QStringList we{QStringLiteral("/a/plan.pdf"), QStringLiteral("/b/Plan.pdf"), QStringLiteral("/c/Foto.jpg"),
                         QStringLiteral("/d/foto.jpg"), QStringLiteral("/e/FOTO.JPG"), QStringLiteral("/f/foto-2.jpg"),
                         QStringLiteral("/g/README"), QStringLiteral("/h/readme"), QStringLiteral("/i/.ukryty")};
    // Names clash case-insensitively, and a later clash keeps its own spelling with -2, -3 put
    // before the extension. So /e/FOTO.JPG, the third foto.jpg, becomes FOTO-3.JPG, and
    // /f/foto-2.jpg then clashes with the generated foto-2.jpg and becomes foto-2-2.jpg. A name
    // with no extension takes the suffix at the end (readme-2), and .ukryty stays whole.
    EXPECT_EQ(nazwyWZipie(we), (QStringList{QStringLiteral("plan.pdf"), QStringLiteral("Plan-2.pdf"), QStringLiteral("Foto.jpg"),
                                            QStringLiteral("foto-2.jpg"), QStringLiteral("FOTO-3.JPG"), QStringLiteral("foto-2-2.jpg"),
                                            QStringLiteral("README"), QStringLiteral("readme-2"), QStringLiteral(".ukryty")}));
}

TEST(Udostepnij, ZipPlanuZRegulamiNazw)
{
    FolderEksportu f;
    QTemporaryDir pobrane;
    f.zapisz(QStringLiteral("wysylka/plan.pdf"), "%PDF wypalony");
    f.zapisz(QStringLiteral("zalaczniki/Foto.jpg"), "A");
    f.zapisz(QStringLiteral("zalaczniki/sub/foto.jpg"), "B");
    f.zapisz(QStringLiteral("zalaczniki/Plan.pdf"), "inny pdf");
    f.zapisz(QStringLiteral("zalaczniki/plan.json"), "{}");
    // The list holds a missing file, which is skipped, and the main PDF again, which is packed
    // once. sub/foto.jpg clashes with Foto.jpg by case and is stored as foto-2.jpg.
    const QStringList pliki{f.sciezka(QStringLiteral("zalaczniki/Foto.jpg")), f.sciezka(QStringLiteral("zalaczniki/sub/foto.jpg")),
                            f.sciezka(QStringLiteral("zalaczniki/brak.jpg")), f.sciezka(QStringLiteral("wysylka/plan.pdf")),
                            f.sciezka(QStringLiteral("zalaczniki/Plan.pdf")), f.sciezka(QStringLiteral("zalaczniki/plan.json"))};
    QStringList pokazane;
    const WynikUdostepniania w = udostepnijZip(QStringLiteral("plan"), f.sciezka(QStringLiteral("wysylka/plan.pdf")), pliki,
                                               [&](const QString& p) { pokazane << p; }, pobrane.path());
    ASSERT_TRUE(w.ok) << w.komunikat.toStdString();
    const QString zip = pobrane.path() + QStringLiteral("/plan.zip");
    EXPECT_EQ(*w.sciezka, zip);
    EXPECT_EQ(w.komunikat, QStringLiteral("zapisano: ") + zip);
    // Five entries: the main PDF first, then the existing attachments in list order.
    EXPECT_EQ(w.plikow, 5);
    EXPECT_EQ(w.bajtow, QFileInfo(zip).size());
    EXPECT_EQ(pokazane, QStringList{zip});
    // unzip -tq tests every entry's data, so exit 0 means the archive reads back whole, not merely
    // that it lists.
    EXPECT_EQ(uruchom(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip}).kod, 0);
    EXPECT_EQ(wpisyZipu(zip), (QStringList{QStringLiteral("plan.pdf"), QStringLiteral("Foto.jpg"), QStringLiteral("foto-2.jpg"),
                                           QStringLiteral("Plan-2.pdf"), QStringLiteral("plan.json")}));
    // Printing foto-2.jpg to stdout proves the renamed entry holds the bytes of sub/foto.jpg
    // ("B"), not those of the first Foto.jpg.
    const WynikProgramu tresc = uruchom(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("foto-2.jpg")});
    EXPECT_EQ(tresc.wyjscie, QByteArray("B"));

    // Packed again with less: the archive is replaced, not added to.
    const WynikUdostepniania drugi = spakujZipPlanu(QStringLiteral("plan"), f.sciezka(QStringLiteral("wysylka/plan.pdf")),
                                                    {f.sciezka(QStringLiteral("zalaczniki/plan.json"))}, pobrane.path());
    ASSERT_TRUE(drugi.ok);
    EXPECT_EQ(wpisyZipu(zip), (QStringList{QStringLiteral("plan.pdf"), QStringLiteral("plan.json")}));
    // Hidden files are listed too, so a temporary file left beside the archive would fail this
    // check.
    EXPECT_EQ(QDir(pobrane.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plan.zip")});

    // With the main PDF missing and an empty list there is nothing to pack, so it fails without an
    // archive.
    const WynikUdostepniania pusty = spakujZipPlanu(QStringLiteral("plan"), f.sciezka(QStringLiteral("nie.pdf")), {}, pobrane.path());
    EXPECT_FALSE(pusty.ok);
    EXPECT_EQ(pusty.komunikat, QStringLiteral("brak plików do spakowania"));
}

TEST(Udostepnij, ZapisPdfDoPobranych)
{
    FolderEksportu f;
    QTemporaryDir pobrane;
    f.zapisz(QStringLiteral("udostepnij/plan_zalaczniki.pdf"), "%PDF pierwszy");
    QStringList pokazane;
    auto pokaz = [&](const QString& p) { pokazane << p; };
    const QString zrodlo = f.sciezka(QStringLiteral("udostepnij/plan_zalaczniki.pdf"));
    WynikUdostepniania w = udostepnijPdf(zrodlo, pokaz, pobrane.path());
    ASSERT_TRUE(w.ok) << w.komunikat.toStdString();
    const QString cel = pobrane.path() + QStringLiteral("/plan_zalaczniki.pdf");
    EXPECT_EQ(w.komunikat, QStringLiteral("zapisano: ") + cel);
    // 13 is the byte length of "%PDF pierwszy", all ASCII, which is the size of the copy.
    EXPECT_EQ(w.bajtow, 13);
    // Shared again: replaced and shown again.
    f.zapisz(QStringLiteral("udostepnij/plan_zalaczniki.pdf"), "%PDF drugi, dłuższy");
    // The new content is longer and has a non-ASCII letter; reading it back below shows the copy
    // now holds exactly these bytes.
    w = udostepnijPdf(zrodlo, pokaz, pobrane.path());
    ASSERT_TRUE(w.ok);
    QFile c(cel);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), QByteArray("%PDF drugi, dłuższy"));
    // Each successful share shows the file again, even when the path is the same.
    EXPECT_EQ(pokazane, (QStringList{cel, cel}));
    EXPECT_EQ(QDir(pobrane.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plan_zalaczniki.pdf")});

    // A missing source fails with its path in the message, and the show callback is not called.
    const WynikUdostepniania brak = udostepnijPdf(f.sciezka(QStringLiteral("nie.pdf")), pokaz, pobrane.path());
    EXPECT_FALSE(brak.ok);
    EXPECT_EQ(brak.komunikat, QStringLiteral("brak pliku: ") + f.sciezka(QStringLiteral("nie.pdf")));
    EXPECT_EQ(pokazane.size(), 2);

    // Downloads read-only: a clear failure, no file under the final name, nothing shown.
    const QString zamkniety = pobrane.path() + QStringLiteral("/zamkniety");
    QDir().mkpath(zamkniety);
    if (tylkoDoOdczytu(zamkniety)) {
        const WynikUdostepniania ro = udostepnijPdf(zrodlo, pokaz, zamkniety);
        EXPECT_FALSE(ro.ok);
        EXPECT_FALSE(ro.komunikat.isEmpty());
        EXPECT_TRUE(QDir(zamkniety).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // Here the PDF exists, so there is one file to pack, and the failure comes from writing
        // the archive, marked by the ZIP: prefix.
        const WynikUdostepniania zip = spakujZipPlanu(QStringLiteral("plan"), zrodlo, {}, zamkniety);
        EXPECT_FALSE(zip.ok);
        EXPECT_TRUE(zip.komunikat.startsWith(QStringLiteral("ZIP: "))) << zip.komunikat.toStdString();
        EXPECT_TRUE(QDir(zamkniety).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(pokazane.size(), 2);
    }
    // Write access is restored whether or not the checks ran, so QTemporaryDir can delete the
    // folder.
    QFile(zamkniety).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A place nobody can write into, root included.
    const QString nigdzie = QStringLiteral("/proc/kelvaro-pobrane");
    const WynikUdostepniania ro = udostepnijPdf(zrodlo, pokaz, nigdzie);
    EXPECT_FALSE(ro.ok);
    EXPECT_FALSE(ro.komunikat.isEmpty());
    const WynikUdostepniania zip = spakujZipPlanu(QStringLiteral("plan"), zrodlo, {}, nigdzie);
    EXPECT_FALSE(zip.ok);
    EXPECT_TRUE(zip.komunikat.startsWith(QStringLiteral("ZIP: "))) << zip.komunikat.toStdString();
    EXPECT_EQ(pokazane.size(), 2);
}

TEST(Udostepnij, KopiaDoWysylkiBezFolderowWNazwie)
{
    const FolderRoboczyEksportu roboczy;
    // Only the last part of the name is kept: ../../plan.pdf lands as plan.pdf directly in the
    // work folder, holding the given bytes.
    const QString a = kopiaDoWysylki("abc", QStringLiteral("../../plan.pdf"), roboczy.sciezka());
    EXPECT_EQ(a, QDir(roboczy.sciezka()).filePath(QStringLiteral("plan.pdf")));
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("abc"));
    // Names with no file part left, such as .. or one ending in a slash, throw instead of writing.
    EXPECT_THROW(kopiaDoWysylki("abc", QStringLiteral(".."), roboczy.sciezka()), std::runtime_error);
    EXPECT_THROW(kopiaDoWysylki("abc", QStringLiteral("a/"), roboczy.sciezka()), std::runtime_error);
}

TEST(Udostepnij, PozostawioneZapisyZabitychEksportowZnikaja)
{
    QTemporaryDir pobrane;
    const QString d = pobrane.path() + u'/';
    // Moves the modification time five minutes back so the clean-up sees the file as old; files
    // not aged count as fresh.
    const auto postarz = [](const QString& f) {
        std::filesystem::last_write_time(f.toStdString(), std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    };
    // A killed export's, a running one's (held open), a fresh one and files that are no writer's.
    for (const char* n : {"plan.pdf.0123456789abcdef.tmp", "plan.zip.00000000000000aa.tmp", "plan.pdf.fedcba9876543210.tmp",
                          "plan.pdf.1111111111111111.tmp", "notatki.tmp", "plan.pdf"})
        QFile(d + QLatin1String(n)).open(QIODevice::WriteOnly);
    // plan.pdf.1111111111111111.tmp is left out, so it stays fresh and must survive although it
    // has a writer's name form.
    for (const char* n : {"plan.pdf.0123456789abcdef.tmp", "plan.zip.00000000000000aa.tmp", "plan.pdf.fedcba9876543210.tmp",
                          "notatki.tmp", "plan.pdf"})
        postarz(d + QLatin1String(n));
    QFile trwa(d + QStringLiteral("plan.pdf.fedcba9876543210.tmp"));
    ASSERT_TRUE(trwa.open(QIODevice::ReadWrite));
    // Marks the open file as held by a running export, so its age alone must not get it removed.
    zajmijPlikRoboczy(trwa);
    FolderEksportu f;
    f.zapisz(QStringLiteral("plan_zalaczniki.pdf"), "%PDF");
    ASSERT_TRUE(udostepnijPdf(f.sciezka(QStringLiteral("plan_zalaczniki.pdf")), {}, pobrane.path()).ok);
    QStringList zostaly = QDir(pobrane.path()).entryList(QDir::Files | QDir::Hidden);
    zostaly.sort();
    // Gone are only the two aged name.<16 hex>.tmp files that nobody holds. notatki.tmp and
    // plan.pdf lack that form, and the fresh and the held ones stay.
    EXPECT_EQ(zostaly, (QStringList{QStringLiteral("notatki.tmp"), QStringLiteral("plan.pdf"), QStringLiteral("plan.pdf.1111111111111111.tmp"),
                                    QStringLiteral("plan.pdf.fedcba9876543210.tmp"), QStringLiteral("plan_zalaczniki.pdf")}));
    trwa.close();
    // Once the handle is closed, the held file is an ordinary old leftover; a direct clean-up
    // removes it and reports 1, while the fresh one still stays.
    EXPECT_EQ(usunPozostawioneZapisy(pobrane.path()), 1);
}

TEST(Udostepnij, FolderyRoboczeOsobneISprzatanePoZabitych)
{
    QString sciezkaA;
    {
        const FolderRoboczyEksportu a;
        const FolderRoboczyEksportu b;
        sciezkaA = a.sciezka();
        EXPECT_NE(a.sciezka(), b.sciezka());
        // Each work folder's name starts with kPrzedrostek, the prefix the clean-up looks for.
        EXPECT_TRUE(QFileInfo(a.sciezka()).fileName().startsWith(QLatin1String(FolderRoboczyEksportu::kPrzedrostek)));
        const QString pdf = a.podfolder(QStringLiteral("pdf"));
        QFile(pdf + QStringLiteral("/x.pdf")).open(QIODevice::WriteOnly);
        EXPECT_TRUE(QFileInfo::exists(pdf + QStringLiteral("/x.pdf")));
    }
    // Destroying the object at the end of the scope removes its folder with the files inside.
    EXPECT_FALSE(QFileInfo::exists(sciezkaA));

    // Left by killed exports: an old folder with nobody holding it, one without its marker, one
    // still in use by a live export, a fresh one and a foreign one.
    QTemporaryDir tmp;
    const auto postarz = [](const QString& f) {
        std::filesystem::last_write_time(f.toStdString(), std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    };
    const QString przedrostek = tmp.path() + u'/' + QLatin1String(FolderRoboczyEksportu::kPrzedrostek);
    for (const char* n : {"zabity", "bezZnacznika", "swiezy"})
        ASSERT_TRUE(QDir().mkpath(przedrostek + QLatin1String(n)));
    // zabity has its marker file, yet with nobody holding it the folder still counts as abandoned.
    QFile(przedrostek + QStringLiteral("zabity/.w-uzyciu")).open(QIODevice::WriteOnly);
    QFile(przedrostek + QStringLiteral("zabity/plan.pdf")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/obcy")));
    postarz(przedrostek + QStringLiteral("zabity"));
    postarz(przedrostek + QStringLiteral("bezZnacznika"));
    // obcy is old too, but without the prefix it must be left alone.
    postarz(tmp.path() + QStringLiteral("/obcy"));
    const QByteArray stary = qgetenv("TMPDIR");
    // TMPDIR sends new work folders into tmp, and making one also clears old leftovers there.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    {
        const FolderRoboczyEksportu zywy;
        // The variable is restored right after the folder is made, and one that was unset is unset
        // again rather than set to empty.
        if (stary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", stary);
        ASSERT_TRUE(zywy.sciezka().startsWith(tmp.path()));
        // Ageing the live folder shows that while its object exists, age alone does not get it
        // removed.
        postarz(zywy.sciezka());
        EXPECT_EQ(FolderRoboczyEksportu::usunPozostawione(tmp.path()), 0);  // already done when it was made
        QStringList zostaly = QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList oczekiwane{QFileInfo(zywy.sciezka()).fileName(),
                               QString::fromLatin1(FolderRoboczyEksportu::kPrzedrostek) + QStringLiteral("swiezy"), QStringLiteral("obcy")};
        zostaly.sort();
        oczekiwane.sort();
        EXPECT_EQ(zostaly, oczekiwane);
    }
}
