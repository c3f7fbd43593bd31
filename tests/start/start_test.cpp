// The application library as the program loads it: the entry brings up the log first, then
// shows the plan list as the only root screen; the command entry answers without a window.
#include "app/diag/dziennik.h"
#include "engine/engine.h"
#include "tests/support/qt_app.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
QString czytaj(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(StartAplikacji, LogsInOrderAndShowsThePlanList)
{
    ensureQtApp();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    qputenv("LOCALAPPDATA", tmp.path().toUtf8());

    engine::Engine eng;
    QString blad;
    ASSERT_TRUE(eng.run(KELVARO_APP_SO, {}, &blad)) << blad.toStdString();
    QWidget* root = eng.view()->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), "Home");
    EXPECT_EQ(eng.view()->depth(), 1);
    bool maWybor = false;
    for (auto* l : root->findChildren<QLabel*>())
        maWybor |= l->text() == "Wybierz folder z planami (PDF)";
    EXPECT_TRUE(maWybor);
    auto* wersja = root->findChild<QLabel*>("WersjaEtykieta");
    ASSERT_NE(wersja, nullptr);
    EXPECT_EQ(wersja->text(), "wersja 2026.11.031");

    // The library has its own copy of the log; read what it wrote to the file.
    const QString log = czytaj(tmp.path() + "/Kelvaro/logi/app.log");
    const qsizetype start = log.indexOf("[INFO] === start 2026.11.031 platforma=linux");
    const qsizetype uruchamiam = log.indexOf("[INFO] uruchamiam: wersja=2026.11.031 system=linux ");
    const qsizetype koniecStartu = log.indexOf("[INFO] start zakończony — pokazuję listę planów");
    EXPECT_GE(start, 0) << log.toStdString();
    EXPECT_GT(uruchamiam, start);
    EXPECT_GT(koniecStartu, uruchamiam);
    EXPECT_TRUE(QFile::exists(tmp.path() + "/Kelvaro/logi/sesja.txt"));
}

TEST(StartAplikacji, CommandEntryAnswersVersionHelpAndUnknown)
{
    ensureQtApp();
    QLibrary lib(KELVARO_APP_SO);
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    using Komenda = int (*)(const QStringList*);
    auto uruchom = reinterpret_cast<Komenda>(lib.resolve("kelvaro_app_command"));
    ASSERT_NE(uruchom, nullptr);
    const QStringList wersja{"--version"}, pomoc{"--help"}, nieznana{"zrob-cos"};
    EXPECT_EQ(uruchom(&wersja), 0);
    EXPECT_EQ(uruchom(&pomoc), 0);
    EXPECT_NE(uruchom(&nieznana), 0);
}

// The program opens the plan in its window, says when the first page is sharp and quits; a
// plan it cannot open ends it with code 1.
TEST(StartAplikacji, OpenProbeOpensThePlanAndQuitsAtTheSharpFirstPage)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString plan = tmp.filePath("Rzut parteru.pdf");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec/Rzut parteru.pdf"), plan));
    const QString zepsuty = tmp.filePath("zepsuty.pdf");
    {
        QFile f(zepsuty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.7\nto nie jest plik PDF\n");
    }
    // One screen of 1920 x 1080: the window takes its designed 1440 x 900.
    const QString ekran = tmp.filePath("ekran.json");
    {
        QFile f(ekran);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"windowFrameMargins": false, "screens": [{"name": "ekran", "x": 0, "y": 0, "width": 1920, )"
                R"("height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    struct Przypadek {
        const char* nazwa;
        QString plik;
        int kod;
        const char* oczekiwane;  // a regular expression over the whole output
    } przypadki[] = {
        {"plan", plan, 0, "(^|\\n)pierwsza strona: [0-9]+\\.[0-9]\\n"},
        {"damaged PDF", zepsuty, 1, "pierwsza strona: nie wczytano planu: "},
        {"no file", tmp.filePath("brak.pdf"), 1, "pierwsza strona: nie ma pliku planu"},
    };
    for (const Przypadek& p : przypadki) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + ekran);
        env.insert("LOCALAPPDATA", tmp.filePath("lokalne"));
        env.insert("HOME", tmp.path());
        env.insert("XDG_RUNTIME_DIR", tmp.path());
        env.insert("KELVARO_OPEN_PROBE", p.plik);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(KELVARO_BINARY_DIR "/bin/Kelvaro"), {});
        ASSERT_TRUE(program.waitForFinished(120000)) << p.nazwa;
        const QString wyjscie = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << p.nazwa << ": " << wyjscie.toStdString();
        EXPECT_EQ(program.exitCode(), p.kod) << p.nazwa << ": " << wyjscie.toStdString();
        EXPECT_TRUE(wyjscie.contains(QRegularExpression(QString::fromUtf8(p.oczekiwane)))) << p.nazwa << ": " << wyjscie.toStdString();
    }
    // The plan was opened as from the list: its attachments folder is there.
    EXPECT_TRUE(QFileInfo(tmp.filePath("zalaczniki")).isDir());
}
