/*
 * Tests the home-screen plan list helpers as plain functions on values: listing PDF files of a
 * local folder, merging cloud file lists, reading a stored folder string, building title, row and
 * refresh-summary texts, and the text of the lock dialog. Each case builds its own input, often in
 * a fresh QTemporaryDir, so no test depends on another. Only the refresh summary test calls
 * przygotujAplikacje first. The lock dialog test swaps in a fixed clock with ustawZegarBlokad and
 * resets it with an empty function at the end, so later tests see the normal clock.
 */
#include "app/home/plan_lista.h"
#include "tests/home/srodowisko.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a PDF header so the file exists and is not empty. ASSERT_TRUE in a void helper returns
// only from the helper, so a failed open is reported but the calling test goes on.
void utworz(const QString& sciezka)
{
    QFile f(sciezka);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
}

// Reduces entries to their names, so one EXPECT_EQ checks both which files were kept and their
// order.
QStringList nazwy(const QList<WpisPlanu>& lista)
{
    QStringList n;
    for (const auto& w : lista)
        n << w.nazwa;
    return n;
}

TEST(PlanyLokalne, KolejnoscIFiltr)
{
    struct P {
        QStringList pliki;
        QStringList katalogi;
        QStringList oczekiwane;
    };
    // Expected results: the ".pdf" suffix matches in any letter case ("b.PDF" kept, "x.pdfx",
    // "plan.pdf.lock" and "pdf" dropped, ".pdf" kept), and folders are left out even when named
    // like PDFs. The order puts "A.pdf" before "b.PDF" and "a10.pdf" before "a2.pdf", so digits
    // are not compared as numbers.
    const P przypadki[] = {
        {{"b.PDF", "A.pdf", "c.txt"}, {"d.pdf"}, {"A.pdf", "b.PDF"}},
        {{"plan.pdf.lock", "x.pdfx", "pdf", ".pdf"}, {}, {".pdf"}},
        {{"Z.pdf", "a10.pdf", "a2.pdf", "ą.pdf"}, {"zalaczniki"}, {"a10.pdf", "a2.pdf", "Z.pdf", "ą.pdf"}},
        {{}, {"tylko.pdf"}, {}},
    };
    for (const P& p : przypadki) {
        // A new folder for each case keeps files from earlier cases out of the listing.
        QTemporaryDir dir;
        for (const QString& f : p.pliki)
            utworz(dir.filePath(f));
        for (const QString& k : p.katalogi)
            ASSERT_TRUE(QDir(dir.path()).mkdir(k));
        const auto lista = planyLokalne(dir.path());
        // Prints the case's file names, so a failure shows which row broke.
        EXPECT_EQ(nazwy(lista), p.oczekiwane) << p.pliki.join(QLatin1Char(',')).toStdString();
        for (const auto& w : lista) {
            EXPECT_FALSE(w.wChmurze());
            // Local entries carry no cloud part, and their path is the absolute path of the name
            // inside the listed folder.
            EXPECT_EQ(w.sciezka, QDir(dir.path()).absoluteFilePath(w.nazwa));
        }
    }
}

// The folder is deleted when the inner block ends, so the second call lists a path that no longer
// exists. That path, and an empty path, both give an empty list, not an error.
TEST(PlanyLokalne, ZnikniętyFolderToPustaLista)
{
    QString sciezka;
    {
        QTemporaryDir dir;
        sciezka = dir.path();
        utworz(dir.filePath(QStringLiteral("a.pdf")));
        EXPECT_EQ(planyLokalne(sciezka).size(), 1);
    }
    EXPECT_TRUE(planyLokalne(sciezka).isEmpty());
    EXPECT_TRUE(planyLokalne(QString()).isEmpty());
}

TEST(Chmura, ScalanieList)
{
    // "b.pdf" is in both lists. The expected result keeps one entry per name, taken from the first
    // list ("u1", not "u3"), and sorts "a.pdf", "A/x.pdf", "b.pdf" without regard to letter case.
    const QList<QList<PlikWChmurze>> listy = {
        {{"u1", "b.pdf", 10, 1}, {"u2", "A/x.pdf", 20, 2}},
        {{"u3", "b.pdf", 99, 9}, {"u4", "a.pdf", 30, 3}},
    };
    const auto lista = scalListyChmury(listy, QStringLiteral("T"));
    EXPECT_EQ(nazwy(lista), (QStringList{"a.pdf", "A/x.pdf", "b.pdf"}));
    EXPECT_EQ(lista.at(2).chmura->uri, QStringLiteral("u1"));
    EXPECT_EQ(lista.at(2).drzewo, QStringLiteral("T"));
    EXPECT_TRUE(lista.at(0).sciezka.isEmpty());
}

TEST(Folder, Rozpoznanie)
{
    struct P {
        const char* zapisany;
        const char* wartosc;
        bool chmura;
        bool doOdzyskania;
    };
    const P przypadki[] = {
        {"/home/jan/plany", "/home/jan/plany", false, false},
        {"C:\\Plany", "C:\\Plany", false, false},
        {"saf:content://com.android/tree/x", "content://com.android/tree/x", true, false},
        {"content://com.android/tree/x", "content://com.android/tree/x", true, false},
        {"saf:tree;doc=abc", "tree;doc=abc", true, true},
        {"saf:x?doc=encoded", "x?doc=encoded", true, true},
        {"saf:/plain/path", "/plain/path", false, false},
        {"", "", false, false},
    };
    for (const P& p : przypadki) {
        const auto f = rozpoznajFolder(QString::fromUtf8(p.zapisany));
        EXPECT_EQ(f.wartosc, QString::fromUtf8(p.wartosc)) << p.zapisany;
        EXPECT_EQ(f.chmura, p.chmura) << p.zapisany;
        EXPECT_EQ(f.doOdzyskania, p.doOdzyskania) << p.zapisany;
    }
    EXPECT_TRUE(czyFolderDysku(QStringLiteral("content://com.google.android.apps.docs.storage/tree/1")));
    EXPECT_FALSE(czyFolderDysku(QStringLiteral("content://com.other/tree/1")));
}

TEST(Tytul, Przypadki)
{
    struct P {
        const char* naglowek;
        const char* nazwa;
        const char* folder;
        const char* sciezka;
        const char* pierwsza;
        const char* druga;
        const char* podpowiedz;
    };
    // Expected rules: the main title tries header, then name, then the last part of the folder (a
    // trailing "/" and "\" separators both handled), then "Kelvaro". The second line tries path,
    // folder, name, then "wybierz folder". The hint tries path, name, then "Kelvaro".
    const P przypadki[] = {
        {"P-12 Szkoła", "Plany", "/d/Plany", "/d/Plany", "P-12 Szkoła", "/d/Plany", "/d/Plany"},
        {"", "Plany", "/d/Plany", "/d/Plany", "Plany", "/d/Plany", "/d/Plany"},
        {"", "", "/d/Budowa/", "", "Budowa", "/d/Budowa/", "Kelvaro"},
        {"", "", "C:\\Plany\\Szkola", "", "Szkola", "C:\\Plany\\Szkola", "Kelvaro"},
        {"", "Dysk", "", "", "Dysk", "Dysk", "Dysk"},
        {"", "", "", "", "Kelvaro", "wybierz folder", "Kelvaro"},
    };
    for (const P& p : przypadki) {
        const QString nazwa = QString::fromUtf8(p.nazwa), folder = QString::fromUtf8(p.folder),
                      sciezka = QString::fromUtf8(p.sciezka);
        EXPECT_EQ(tytulGlowny(QString::fromUtf8(p.naglowek), nazwa, folder), QString::fromUtf8(p.pierwsza));
        EXPECT_EQ(tytulDrugi(sciezka, folder, nazwa), QString::fromUtf8(p.druga));
        EXPECT_EQ(tytulPodpowiedz(sciezka, nazwa), QString::fromUtf8(p.podpowiedz));
    }
}

TEST(Wiersz, DrugaLinia)
{
    LockOwner laptop;
    laptop.name = QStringLiteral("laptop");
    const WpisPlanu lokalny{QStringLiteral("a.pdf"), QStringLiteral("/d/a.pdf"), std::nullopt, {}};
    // Size 1572864 bytes is 1.5 × 1048576, shown as "1.5 MB". Parts are joined with " · ", and the
    // lock owner comes last.
    WpisPlanu wChmurze{QStringLiteral("x/b.pdf"), {}, PlikWChmurze{"u", "x/b.pdf", 1572864, 0}, QStringLiteral("T")};
    EXPECT_EQ(drugaLiniaWpisu(lokalny, std::nullopt), QString());
    EXPECT_EQ(drugaLiniaWpisu(lokalny, laptop), QStringLiteral("edytowany na: laptop"));
    EXPECT_EQ(drugaLiniaWpisu(wChmurze, std::nullopt), QStringLiteral("1.5 MB · chmura, kopia lokalna"));
    EXPECT_EQ(drugaLiniaWpisu(wChmurze, laptop), QStringLiteral("1.5 MB · chmura, kopia lokalna · edytowany na: laptop"));
}

TEST(Podsumowanie, Odswiezenie)
{
    przygotujAplikacje();
    const QTime t(9, 5);
    // The expected time goes through the same QLocale short format, so the check does not depend
    // on the machine's locale.
    const QString godz = QLocale().toString(t, QLocale::ShortFormat);
    // New count 5 against old 3 gives "Doszło 2", 1 against 3 gives "Ubyło 2", and equal counts
    // give "Bez zmian" with the total.
    EXPECT_EQ(podsumowanieOdswiezenia(5, 3, t), QStringLiteral("Doszło 2 · razem 5 · ") + godz);
    EXPECT_EQ(podsumowanieOdswiezenia(1, 3, t), QStringLiteral("Ubyło 2 · razem 1 · ") + godz);
    EXPECT_EQ(podsumowanieOdswiezenia(3, 3, t), QStringLiteral("Bez zmian · 3 · ") + godz);
}

TEST(DialogBlokady, Tekst)
{
    // The clock is fixed at 1000 and the owner's ts is 875, so 125 seconds appear as "2 min".
    ustawZegarBlokad([] { return qint64(1000); });
    LockOwner o;
    o.name = QStringLiteral("laptop");
    o.ts = 1000 - 125;
    EXPECT_EQ(tekstDialoguBlokady(o), QStringLiteral("Rysunek jest teraz otwarty na: laptop\nOstatni sygnał: 2 min temu.\n\n"
                                                     "Otwarcie tutaj może nadpisać zmiany z tamtego urządzenia."));
    // The empty function restores the default clock for later tests.
    ustawZegarBlokad({});
}

} // namespace
