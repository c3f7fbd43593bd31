// Every command of the program, as `Kelvaro --help` lists it, given what is not a file or not a
// PDF in each of its file arguments: it ends soon, non-zero, says in Polish what is wrong and
// writes nothing.
#include "plan_test_pomoc.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Outcome of one child run: skonczyl is false when the program did not end within the wait, and
// kod stays -1 for a crash or a kill. wyjscie and bledy hold standard output and standard error,
// decoded as UTF-8.
struct Wynik {
    bool skonczyl = false;
    int kod = -1;
    QString wyjscie;
    QString bledy;
};

// Runs the built program in the given working folder with the offscreen Qt platform. It waits up
// to 30 s and, if the program is still running, kills it and allows 5 s more, so a hanging command
// fails the test instead of stalling it.
Wynik kelvaro(const QStringList& argumenty, const QString& folder)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Being static, it is created on the first call and shared by every run in the test process,
    // so anything the program puts under LOCALAPPDATA lands in one temporary folder instead of the
    // user's.
    static QTemporaryDir dziennik;
    env.insert("LOCALAPPDATA", dziennik.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(KELVARO_BINARY_DIR "/bin/Kelvaro"), argumenty);
    Wynik w;
    w.skonczyl = p.waitForFinished(30000);
    if (!w.skonczyl) {
        p.kill();
        p.waitForFinished(5000);
    }
    // QProcess gives no meaningful exit code for a crash or a kill, so those become -1, which no
    // check below accepts.
    w.kod = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    w.wyjscie = QString::fromUtf8(p.readAllStandardOutput());
    w.bledy = QString::fromUtf8(p.readAllStandardError());
    return w;
}

// One command line from the help: the subcommand name and its positional file arguments, in the
// order the help lists them.
struct SkladniaKomendy {
    QString nazwa;
    QStringList pliki;  // positional file arguments, e.g. "PLAN.pdf", "INNY.json"
};

// The commands and their file arguments from the program's own help.
QList<SkladniaKomendy> komendyZPomocy(const QString& folder)
{
    // The list comes from the program's own help, so a newly added command is tested without any
    // change here.
    const Wynik pomoc = kelvaro({QStringLiteral("--help")}, folder);
    EXPECT_EQ(pomoc.kod, 0);
    QList<SkladniaKomendy> wynik;
    // Matches a help line indented by two spaces, then "Kelvaro", a lowercase name of letters and
    // hyphens, then space-separated words up to the first one starting with "[". For example, "
    // Kelvaro merge PLAN.pdf INNY.json [--x]" captures "merge" and " PLAN.pdf INNY.json", so
    // optional parts are left out.
    static const QRegularExpression wiersz(QStringLiteral("^  Kelvaro ([a-z][a-z-]*)((?: [^\\[ ]+)*)"));
    for (const QString& linia : pomoc.wyjscie.split(u'\n')) {
        const auto m = wiersz.match(linia);
        if (!m.hasMatch())
            continue;
        SkladniaKomendy k{m.captured(1), {}};
        // Only words containing a dot count as file arguments: "PLAN.pdf" stays, while "--json" or
        // a bare placeholder is dropped.
        for (const QString& t : m.captured(2).split(u' ', Qt::SkipEmptyParts))
            if (t.contains(u'.'))
                k.pliki << t;
        // A command with no file arguments is still added, but the loops below make no runs for
        // it.
        wynik << k;
    }
    return wynik;
}

// Every path under the folder, recursively and including hidden and system entries. The list is
// sorted so that two listings of the same tree compare equal whatever order the iterator yields.
QStringList zawartosc(const QString& folder)
{
    QStringList l;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        l << it.next();
    l.sort();
    return l;
}

// The smallest text this test treats as a good PDF. It fills every other argument and the
// unreadable case, so only the one bad argument can be blamed for a rejection.
const QByteArray kDobryPdf = "%PDF-1.4\n1 0 obj<<>>endobj\n%%EOF\n";

TEST(WejscieKomend, CoNiePlikiemAlboNiePdfOdrzucaKazdaKomenda)
{
    FolderPlanu f;
    const QString folder = f.sciezka(QStringLiteral("projekt"));
    QDir().mkpath(folder);
    const QList<SkladniaKomendy> komendy = komendyZPomocy(folder);
    // With fewer than four commands, the help text no longer matches the pattern above, and the
    // test fails here instead of passing with almost no runs.
    ASSERT_GE(komendy.size(), 4);

    // Bad inputs, made once; each row says which file arguments it applies to.
    auto plik = [&](const QString& nazwa, const QByteArray& tresc) {
        f.zapisz(QStringLiteral("wejscie/") + nazwa, tresc);
        return f.sciezka(QStringLiteral("wejscie/") + nazwa);
    };
    QByteArray losowe(4096, '\0');
    for (char& c : losowe)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString potok = f.sciezka(QStringLiteral("wejscie/potok.pdf"));
    // A directory named like a PDF, so the extension alone cannot get it accepted.
    QDir().mkpath(f.sciezka(QStringLiteral("wejscie/folder.pdf")));
    // Opening a named pipe for reading blocks until a writer appears. A program that opens it
    // before checking its type would hang and hit the 30 s limit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(potok).constData(), 0600), 0);
    // The link points at a path that never exists, so the link itself is present but leads
    // nowhere.
    ASSERT_TRUE(QFile::link(f.sciezka(QStringLiteral("wejscie/nie-ma.pdf")), f.sciezka(QStringLiteral("wejscie/dowiazanie.pdf"))));
    struct Przypadek {
        const char* opis;
        QString sciezka;
        const char* powod;   // a piece of the Polish reason
        // Cases marked tylkoPdf are skipped for JSON arguments: random bytes or JSON text are a
        // fault of content only where a PDF is expected.
        bool tylkoPdf;       // a fault of content, judged only where a PDF is expected
    };
    QList<Przypadek> przypadki = {
        {"brak pliku", f.sciezka(QStringLiteral("wejscie/brak.pdf")), "Nie ma takiego pliku", false},
        {"folder", f.sciezka(QStringLiteral("wejscie/folder.pdf")), "To jest folder", false},
        {"/dev/zero", QStringLiteral("/dev/zero"), "To nie jest zwykły plik", false},
        {"potok", potok, "To nie jest zwykły plik", false},
        {"zerwane dowiązanie", f.sciezka(QStringLiteral("wejscie/dowiazanie.pdf")), "Dowiązanie prowadzi", false},
        {"pusty plik", plik(QStringLiteral("pusty.pdf"), {}), "Plik jest pusty", false},
        {"losowe bajty", plik(QStringLiteral("losowe.pdf"), losowe), "To nie jest plik PDF", true},
        {"tekst JSON", plik(QStringLiteral("notatki.pdf"), R"({"notatki":[]})"), "To nie jest plik PDF", true},
    };
    // Root reads files whatever their permission bits, so the unreadable case is added only for
    // other users.
    if (::geteuid() != 0) {
        const QString zamkniety = plik(QStringLiteral("zamkniety.pdf"), kDobryPdf);
        // An empty permission set clears every bit, including the owner's read permission.
        QFile::setPermissions(zamkniety, QFileDevice::Permissions());
        przypadki.append({"bez prawa odczytu", zamkniety, "Brak uprawnień do odczytu", false});
    }

    // English texts the C library uses for system errors. If any of them appears in standard
    // error, a system message reached the user untranslated.
    const QStringList angielskie = {"No such file", "Is a directory", "Permission denied", "Unknown error",
                                    "No such device", "Not a directory", "Invalid argument", "Operation not permitted"};
    int uruchomien = 0;
    for (const SkladniaKomendy& k : komendy) {
        for (int i = 0; i < k.pliki.size(); ++i) {
            for (const Przypadek& p : przypadki) {
                const bool pdf = k.pliki[i].endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
                if (p.tylkoPdf && !pdf)
                    continue;
                SCOPED_TRACE(QStringLiteral("%1 %2 ← %3").arg(k.nazwa, k.pliki[i], QString::fromUtf8(p.opis)).toStdString());
                // The other arguments get good files, each in its own place.
                QDir(folder).removeRecursively();
                QDir().mkpath(folder);
                QStringList argumenty{k.nazwa};
                for (int j = 0; j < k.pliki.size(); ++j) {
                    if (j == i) {
                        argumenty << p.sciezka;
                        continue;
                    }
                    const bool jPdf = k.pliki[j].endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
                    // Each good file is named after its position, e.g. "dobry1.json" for a second
                    // argument named INNY.json, so two good arguments never share one file.
                    const QString dobry = folder + QStringLiteral("/dobry%1").arg(j) + (jPdf ? ".pdf" : ".json");
                    QFile d(dobry);
                    EXPECT_TRUE(d.open(QIODevice::WriteOnly));
                    d.write(jPdf ? kDobryPdf : QByteArray(R"({"notatki":[]})"));
                    d.close();
                    argumenty << dobry;
                }
                // Only the paths are compared afterwards: equal listings show that nothing was
                // created or removed, not that existing files kept their contents.
                const QStringList przed = zawartosc(folder);
                const QStringList przedWejscia = zawartosc(f.sciezka(QStringLiteral("wejscie")));
                const Wynik w = kelvaro(argumenty, folder);
                ++uruchomien;
                EXPECT_TRUE(w.skonczyl);
                // The exit code must be exactly 1, so a crash or a timeout, both giving -1, does
                // not pass as a rejection.
                EXPECT_EQ(w.kod, 1) << w.bledy.toStdString();
                EXPECT_TRUE(w.bledy.contains(QString::fromUtf8(p.powod))) << w.bledy.toStdString();
                for (const QString& a : angielskie)
                    EXPECT_FALSE(w.bledy.contains(a)) << w.bledy.toStdString();
                EXPECT_EQ(zawartosc(folder), przed);
                EXPECT_EQ(zawartosc(f.sciezka(QStringLiteral("wejscie"))), przedWejscia);
            }
        }
    }
    // A floor showing the loops really ran. For example, four commands with one PDF argument each
    // and the eight cases that always apply give 4 × 8 = 32 runs.
    EXPECT_GE(uruchomien, 4 * 8);
}

// An encrypted drawing is named so; an encrypted plan keeps its notes and says it is encrypted.
TEST(WejscieKomend, ZaszyfrowanyPdfNazwanyPoImieniu)
{
    // qpdf makes the encrypted file; without it on the PATH the test is skipped rather than
    // failed.
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty())
        GTEST_SKIP() << "no qpdf";
    FolderPlanu f;
    const QString czysty = f.sciezka(QStringLiteral("czysty.pdf"));
    ASSERT_EQ(QProcess::execute(qpdf, {QStringLiteral("--empty"), czysty}), 0);
    // The user password is empty and the owner password is "wlasciciel", with a 256-bit key. The
    // file then opens without a password, yet it is still encrypted.
    ASSERT_EQ(QProcess::execute(qpdf, {QStringLiteral("--encrypt"), QString(), QStringLiteral("wlasciciel"),
                                       QStringLiteral("256"), QStringLiteral("--"), czysty, f.pdf()}),
              0);
    const Wynik warstwy = kelvaro({QStringLiteral("layers"), f.pdf()}, f.sciezka(QString()));
    EXPECT_EQ(warstwy.kod, 1);
    EXPECT_TRUE(warstwy.bledy.contains(QStringLiteral("Plik PDF jest zaszyfrowany"))) << warstwy.bledy.toStdString();
    EXPECT_TRUE(warstwy.wyjscie.isEmpty());
    // On the same file, check succeeds and reports the encryption on standard output. The
    // unencrypted file must not get that note, so it cannot be a message printed for every file.
    const Wynik sprawdz = kelvaro({QStringLiteral("check"), f.pdf()}, f.sciezka(QString()));
    EXPECT_EQ(sprawdz.kod, 0) << sprawdz.bledy.toStdString();
    EXPECT_TRUE(sprawdz.wyjscie.contains(QStringLiteral("Plik PDF jest zaszyfrowany"))) << sprawdz.wyjscie.toStdString();
    const Wynik czystyCheck = kelvaro({QStringLiteral("check"), czysty}, f.sciezka(QString()));
    EXPECT_EQ(czystyCheck.kod, 0);
    EXPECT_FALSE(czystyCheck.wyjscie.contains(QStringLiteral("zaszyfrowany")));
}

// A damaged project data file still gives a workbook, and the report says why its heads are bare.
TEST(WejscieKomend, RaportMowiOUszkodzonychDanychProjektu)
{
    FolderPlanu f;
    f.pdfPlanu(kDobryPdf);
    // The JSON is cut off after a comma, so it cannot be parsed.
    f.zapisz(QStringLiteral("zalaczniki/ustawienia-projektu.json"), R"({"numerProjektu":"7",)");
    const Wynik w = kelvaro({QStringLiteral("report"), f.pdf()}, f.sciezka(QString()));
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("Uwaga: dane projektu pominięte w nagłówkach"))) << w.bledy.toStdString();
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("to nie jest poprawny tekst JSON"))) << w.bledy.toStdString();
    EXPECT_TRUE(f.jest(QStringLiteral("zalaczniki/plan.xlsx")));
    // The same data made whole must give no warning at all, which ties the warning to the damage.
    f.zapisz(QStringLiteral("zalaczniki/ustawienia-projektu.json"), R"({"numerProjektu":"7"})");
    const Wynik dobry = kelvaro({QStringLiteral("report"), f.pdf()}, f.sciezka(QString()));
    EXPECT_EQ(dobry.kod, 0);
    EXPECT_FALSE(dobry.bledy.contains(QStringLiteral("Uwaga"))) << dobry.bledy.toStdString();
}

} // namespace
