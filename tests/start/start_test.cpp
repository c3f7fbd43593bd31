// The application library as the program loads it: the entry brings up the log first, then
// shows the plan list as the only root screen; the command entry answers without a window.
#include "app/diag/dziennik.h"
#include "engine/engine.h"
#include "tests/support/qt_app.h"

#include <QFile>
#include <QLabel>
#include <QLibrary>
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
