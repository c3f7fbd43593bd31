/*
 * Tests for the Dziennik log: rotation at the size limit, line format and levels, the session
 * marker and unclean-end reports, the in-memory fallback, the tail read, guarded calls, and
 * capture of Qt criticals and escaping errors. Most tests run on the temporary folder of
 * FolderDziennika. Cases inside one test call resetDlaTestow and rebuild the folder, because
 * Dziennik is global and start does nothing a second time. The two process tests run the
 * dziennik_dziecko helper with LOCALAPPDATA pointed at a temporary folder, then read the files it
 * leaves behind.
 */
#include "app/diag/bezpiecznie.h"
#include "app/diag/dziennik.h"
#include "tests/diag/folder_dziennika.h"
#include "engine/uncaught.h"
#include "tests/support/qt_app.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A file that is missing reads as an empty string.
QString czytaj(const QString& p) { return czytajPlik(p); }

// Writes exactly n bytes as 1024-byte lines: 1023 copies of c and a newline. The last line is cut
// short when n is not a multiple of 1024; for example, 2097153 gives 2048 full lines and one byte
// more.
void zapiszBajty(const QString& p, qint64 n, char c = 'x')
{
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray linia(1023, c);
    linia.append('\n');
    qint64 zostalo = n;
    while (zostalo > 0) {
        const qint64 k = qMin<qint64>(zostalo, linia.size());
        f.write(linia.constData(), k);
        zostalo -= k;
    }
}

using DziennikTest = FolderDziennika;

} // namespace

TEST_F(DziennikTest, RotatesOnlyPastTwoMebibytes)
{
    struct Case {
        qint64 rozmiar;
        bool obraca;
    } cases[] = {{2097152, false}, {2097153, true}};
    for (const auto& c : cases) {
        // The reset and the fresh folder let start run again for this case.
        Dziennik::resetDlaTestow();
        QDir(logi).removeRecursively();
        QDir().mkpath(logi);
        zapiszBajty(logi + "/app.log", c.rozmiar);
        // A pre-existing app.1.log checks that rotation replaces the older rotated file.
        zapiszBajty(logi + "/app.1.log", 10, 'o');
        Dziennik::start("2026.11.031", "linux");
        const QString nowy = log();
        if (c.obraca) {
            // After rotation, app.1.log holds the whole old file, and the 10 'o' bytes are gone.
            EXPECT_EQ(QFileInfo(logi + "/app.1.log").size(), c.rozmiar);
            EXPECT_TRUE(nowy.section('\n', 0, 0).contains("[INFO] === start 2026.11.031 platforma=linux"));
        } else {
            // Kept at start: the start line still lands in the old file, which the next write
            // then finds over the limit and rotates.
            const QString stary = czytaj(logi + "/app.1.log");
            EXPECT_TRUE(stary.startsWith(QString(1023, 'x')));
            EXPECT_TRUE(stary.trimmed().section('\n', -1).contains("=== start"));
            // The new file opens with the line naming the log path, written after rotation.
            EXPECT_TRUE(nowy.section('\n', 0, 0).contains("[INFO] dziennik: " + logi + "/app.log"));
        }
    }
}

TEST_F(DziennikTest, RotatesBeforeAWriteThatFindsTheFileFull)
{
    Dziennik::start("2026.11.031", "linux");
    Dziennik::info("przed");
    // Another writer fills the file past the limit while we run.
    {
        QFile f(logi + "/app.log");
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Adding kMaksRozmiar bytes to what is already there puts the file past the limit,
        // whatever the limit is.
        f.write(QByteArray(Dziennik::kMaksRozmiar, 'y'));
    }
    Dziennik::info("po obrocie");
    EXPECT_TRUE(czytaj(logi + "/app.1.log").contains("przed"));
    const QString nowy = log();
    EXPECT_TRUE(nowy.contains("po obrocie"));
    // The rotated file took "przed" with it.
    EXPECT_FALSE(nowy.contains("przed"));
}

TEST_F(DziennikTest, LineFormatLevelsAndStack)
{
    Dziennik::start("2026.11.031", "linux");
    Dziennik::info("zwykły wpis");
    Dziennik::ostrzezenie("uwaga na to");
    QStringList stos;
    // Fifty frames padded with spaces on both sides test trimming and the cut-off count.
    for (int i = 0; i < 50; ++i)
        stos << QString("  ramka %1  ").arg(i);
    // The stack starts and ends with a newline, so empty ends must not turn into log lines.
    Dziennik::blad("zapis nie wyszedł", "dysk pełny", "\n" + stos.join('\n') + "\n");

    const QStringList linie = log().split('\n', Qt::SkipEmptyParts);
    // Every line, each stack frame included, carries its own timestamp and level tag.
    const QRegularExpression format(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[(INFO|UWAGA|BŁĄD)\] .+$)");
    for (const QString& l : linie)
        EXPECT_TRUE(format.match(l).hasMatch()) << l.toStdString();
    const qsizetype i = linie.indexOf(QRegularExpression(".*\\[BŁĄD\\] zapis nie wyszedł: dysk pełny$"));
    ASSERT_GE(i, 0);
    EXPECT_TRUE(linie.at(i - 1).endsWith("[UWAGA] uwaga na to"));
    // Only the first 30 of the 50 frames are logged, each on its own line after the error line.
    ASSERT_EQ(linie.size(), i + 1 + 30);
    // The trailing spaces are gone, since the line ends at "ramka 0", and the frame sits indented
    // past the level tag.
    EXPECT_TRUE(linie.at(i + 1).endsWith("[BŁĄD]     ramka 0"));
    EXPECT_TRUE(linie.last().endsWith("[BŁĄD]     ramka 29"));
}

TEST_F(DziennikTest, StartCleansCrashFilesAndWritesMarker)
{
    QDir().mkpath(logi);
    // At start, numbered crash files are removed while awaria.txt stays, so the cleanup matches
    // only that naming.
    zapiszBajty(logi + "/awaria-1.log", 5);
    zapiszBajty(logi + "/awaria.txt", 5);
    Dziennik::start("2026.11.031", "linux");
    EXPECT_FALSE(QFile::exists(logi + "/awaria-1.log"));
    EXPECT_TRUE(QFile::exists(logi + "/awaria.txt"));
    const QString znacznik = czytaj(logi + "/sesja.txt");
    // The marker holds the start time in ISO form with milliseconds.
    EXPECT_TRUE(QDateTime::fromString(znacznik, Qt::ISODateWithMs).isValid()) << znacznik.toStdString();
    EXPECT_FALSE(Dziennik::nieczystyKoniec());
    EXPECT_EQ(Dziennik::sciezka(), logi + "/app.log");

    Dziennik::start("2026.11.031", "linux"); // a second call does nothing
    EXPECT_EQ(log().count("=== start"), 1);

    Dziennik::czystyKoniec();
    // A clean end removes the marker. Its presence at the next start is what marks an unclean end.
    EXPECT_FALSE(QFile::exists(logi + "/sesja.txt"));
    EXPECT_TRUE(log().trimmed().endsWith("[INFO] === koniec"));
}

TEST_F(DziennikTest, DamagedMarkerStillStartsAndIsReported)
{
    struct Case {
        const char* nazwa;
        QByteArray tresc;
        bool katalog;
    } cases[] = {
        {"binarne śmieci", QByteArray("\xff\xfe\x00\x01garbage", 11), false},
        {"ogromny", QByteArray(5 * 1024 * 1024, 'a'), false},
        {"katalog zamiast pliku", {}, true},
    };
    for (const auto& c : cases) {
        Dziennik::resetDlaTestow();
        QDir(logi).removeRecursively();
        QDir().mkpath(logi);
        Dziennik::info("linia sprzed startu");
        if (c.katalog) {
            QDir().mkpath(logi + "/sesja.txt");
        } else {
            QFile f(logi + "/sesja.txt");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.tresc);
        }
        zapiszBajty(logi + "/app.log", 100);
        Dziennik::start("2026.11.031", "linux");
        EXPECT_TRUE(Dziennik::nieczystyKoniec()) << c.nazwa;
        // A damaged or huge marker is reported with at most 256 characters of its content.
        EXPECT_LE(Dziennik::poprzedniStart().size(), 256) << c.nazwa;
        const QString l = log();
        EXPECT_TRUE(l.startsWith(QString(100, 'x').left(99))) << c.nazwa; // nothing already written is lost
        EXPECT_TRUE(l.contains("nie zakończyło się czysto")) << c.nazwa;
        // Whatever was there before, the marker is a regular file again for this run.
        EXPECT_TRUE(QFileInfo(logi + "/sesja.txt").isFile()) << c.nazwa;
    }
}

TEST_F(DziennikTest, WithoutAnyWritableFolderTheLogLivesInMemory)
{
    // A folder that is a file, and a folder below a file: neither can hold the log.
    zapiszBajty(tmp.path() + "/plik", 10);
    // Both candidates fail: the first is a file, the second lies below that file.
    Dziennik::ustawKandydatowDlaTestow({tmp.path() + "/plik", tmp.path() + "/plik/logi"});
    Dziennik::start("2026.11.031", "linux");
    EXPECT_TRUE(Dziennik::sciezka().isEmpty());
    for (int i = 0; i < 700; ++i)
        Dziennik::info(QString("wpis %1").arg(i));
    const QStringList ostatnie = Dziennik::ostatnie();
    // Memory keeps only the newest 400 lines: 700 − 400 = 300 is the first one kept.
    ASSERT_EQ(ostatnie.size(), 400);
    EXPECT_TRUE(ostatnie.first().endsWith("wpis 300"));
    EXPECT_TRUE(ostatnie.last().endsWith("wpis 699"));
    // The file standing where the folder would be is left untouched.
    EXPECT_EQ(QFileInfo(tmp.path() + "/plik").size(), 10);
}

TEST_F(DziennikTest, OstatnieReadsTheFileTail)
{
    Dziennik::start("2026.11.031", "linux");
    for (int i = 0; i < 1000; ++i)
        Dziennik::info(QString("wpis %1").arg(i));
    const QStringList o = Dziennik::ostatnie();
    // ostatnie also caps at 400 lines when it reads from the file.
    ASSERT_EQ(o.size(), 400);
    EXPECT_TRUE(o.last().endsWith("wpis 999"));
}

TEST_F(DziennikTest, GuardsLogAndSwallowFailures)
{
    Dziennik::start("2026.11.031", "linux");
    EXPECT_TRUE(bezpiecznie::zabezpiecz("miernik", [] {}));
    // A throwing callable makes zabezpiecz return false and log the error instead of passing the
    // exception on.
    EXPECT_FALSE(bezpiecznie::zabezpiecz("miernik", [] { throw std::runtime_error("port zajęty"); }));
    bezpiecznie::checkpoint("miernik/start");
    bezpiecznie::checkpoint("miernik/start-odpowiedz", "ok=true");
    const QString l = log();
    EXPECT_TRUE(l.contains("[BŁĄD] MODUL miernik: port zajęty"));
    // A checkpoint without detail has no parentheses. The newline pins where the line ends.
    EXPECT_TRUE(l.contains("[INFO] checkpoint: miernik/start\n"));
    EXPECT_TRUE(l.contains("[INFO] checkpoint: miernik/start-odpowiedz (ok=true)\n"));
}

TEST_F(DziennikTest, CapturesQtCriticalsAndErrorsEscapingHandlers)
{
    Dziennik::start("2026.11.031", "linux");
    Dziennik::instalujPrzechwytywanie();
    qCritical("nie można otworzyć portu");
    // Only criticals are captured; Qt warnings do not reach the log.
    qWarning("tylko ostrzeżenie Qt");
    engine::reportUncaught("std::runtime_error (zdarzenie MouseButtonPress dla QPushButton)", "zły indeks");
    const QString l = log();
    EXPECT_TRUE(l.contains("[BŁĄD] QtCritical (Qt): nie można otworzyć portu")) << l.toStdString();
    EXPECT_FALSE(l.contains("tylko ostrzeżenie Qt"));
    EXPECT_TRUE(l.contains("[BŁĄD] std::runtime_error (zdarzenie MouseButtonPress dla QPushButton): zły indeks"));
    // The handlers are removed so they do not reach later tests, which reset the log's folder.
    qInstallMessageHandler(nullptr);
    engine::setUncaughtHandler({});
}

TEST(DziennikProces, UncaughtExceptionIsLoggedBeforeTheProcessEnds)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child's log folder is built under this path, as the files read below show.
    env.insert("LOCALAPPDATA", tmp.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(DZIENNIK_DZIECKO, {"wyjatek"});
    ASSERT_TRUE(p.waitForFinished(20000));
    // The escaping exception ends the child abnormally, after the error is logged.
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    const QString l = czytaj(tmp.path() + "/Kelvaro/logi/app.log");
    EXPECT_TRUE(l.contains("[BŁĄD] nieprzechwycony błąd platformy: nikt tego nie złapie")) << l.toStdString();
    // The marker stays because the run never reached a clean end.
    EXPECT_TRUE(QFile::exists(tmp.path() + "/Kelvaro/logi/sesja.txt"));
}

TEST(DziennikProces, KilledRunIsReportedAtTheNextStart)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LOCALAPPDATA", tmp.path());
    const QString logi = tmp.path() + "/Kelvaro/logi";

    QProcess zabity;
    zabity.setProcessEnvironment(env);
    zabity.start(DZIENNIK_DZIECKO, {"czekaj"});
    // Waiting for "gotowy" on stdout makes sure the child has started the log and written the
    // marker before it is killed.
    ASSERT_TRUE(zabity.waitForReadyRead(20000));
    const QString startZabitego = czytaj(logi + "/sesja.txt");
    ASSERT_FALSE(startZabitego.isEmpty());
    ::kill(static_cast<pid_t>(zabity.processId()), SIGKILL);
    ASSERT_TRUE(zabity.waitForFinished(10000));
    EXPECT_EQ(zabity.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(QFile::exists(logi + "/sesja.txt"));

    QProcess czysty;
    czysty.setProcessEnvironment(env);
    czysty.start(DZIENNIK_DZIECKO, {"czysto"});
    ASSERT_TRUE(czysty.waitForFinished(20000));
    EXPECT_EQ(czysty.exitCode(), 0);
    const QString l = czytaj(logi + "/app.log");
    // The next clean run reports the killed run's start time, taken from the marker.
    EXPECT_TRUE(l.contains("[UWAGA] poprzednie uruchomienie (" + startZabitego +
                           ") nie zakończyło się czysto — ogon powyżej w tym samym pliku"))
        << l.toStdString();
    EXPECT_TRUE(l.trimmed().endsWith("=== koniec"));
    // The clean run then removes the marker.
    EXPECT_FALSE(QFile::exists(logi + "/sesja.txt"));
}
