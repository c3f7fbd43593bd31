/*
 * Widget tests for the log screen and for the message bar. The log-screen tests run on the
 * temporary log folder of FolderDziennika: they fill the log through Dziennik, build a
 * DziennikPage and find its parts by object name, so renaming those objects breaks the tests. The
 * message tests call komunikat on a plain widget and wait on real timers for the bar to hide.
 */
#include "app/diag/dziennik.h"
#include "app/diag/dziennik_ekran.h"
#include "tests/diag/folder_dziennika.h"
#include "app/diag/komunikaty.h"
#include "tests/support/qt_app.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using EkranDziennika = FolderDziennika;

} // namespace

TEST_F(EkranDziennika, ShowsLastLinesAndCopiesWithHeader)
{
    Dziennik::start("2026.11.031", "linux");
    for (int i = 0; i < 1000; ++i)
        Dziennik::info(QString("wpis %1").arg(i));
    DziennikPage strona;
    strona.resize(800, 600);
    strona.show();
    const auto* linie = strona.findChild<QPlainTextEdit*>("linieDziennika");
    ASSERT_NE(linie, nullptr);
    // The view holds exactly 400 lines, although the log has over 1000 by now.
    EXPECT_EQ(linie->document()->blockCount(), 400);
    EXPECT_TRUE(linie->toPlainText().endsWith("wpis 999"));
    EXPECT_FALSE(strona.findChild<QWidget*>("banerAwarii")->isVisible());
    EXPECT_EQ(strona.findChild<QLabel*>("sciezkaDziennika")->text(), logi + "/app.log");

    strona.findChild<QToolButton*>("kopiuj")->click();
    const QStringList schowek = QApplication::clipboard()->text().split('\n');
    // The copy is a title, the path and an empty line, then the 400 shown lines: 3 + 400 = 403.
    ASSERT_GE(schowek.size(), 403);
    EXPECT_EQ(schowek[0], "Kelvaro — dziennik");
    EXPECT_EQ(schowek[1], logi + "/app.log");
    EXPECT_EQ(schowek[2], "");
    // The first copied log line is entry 600, since 1000 − 400 = 600. The start lines written
    // earlier have fallen out of view.
    EXPECT_TRUE(schowek[3].endsWith("wpis 600"));
    EXPECT_EQ(pasekKomunikatu(&strona)->tekst(), "Skopiowano dziennik");
}

TEST_F(EkranDziennika, UncleanEndShowsBannerAndWarnsInCopy)
{
    // A leftover session marker stands for a run that never ended cleanly, so start reports it and
    // the page shows the banner.
    QDir().mkpath(logi);
    QFile f(logi + "/sesja.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("2026-12-01T08:00:00.000");
    f.close();
    Dziennik::start("2026.11.031", "linux");
    DziennikPage strona;
    strona.show();
    EXPECT_TRUE(strona.findChild<QWidget*>("banerAwarii")->isVisible());
    const QStringList t = strona.tekstDoSchowka().split('\n');
    // The warning line takes index 2 and pushes the blank separator to index 3.
    EXPECT_EQ(t[2], "UWAGA: poprzednie uruchomienie padło");
    EXPECT_EQ(t[3], "");
}

TEST_F(EkranDziennika, EmptyLogWithoutFile)
{
    // A regular file named "brak" makes the candidate folder below it impossible to create, so the
    // log has no file.
    QFile blok(tmp.path() + "/brak");
    ASSERT_TRUE(blok.open(QIODevice::WriteOnly));
    blok.close();
    Dziennik::ustawKandydatowDlaTestow({tmp.path() + "/brak/logi"});
    DziennikPage strona;
    strona.show();
    EXPECT_EQ(strona.findChild<QLabel*>("sciezkaDziennika")->text(), "dziennik: (brak pliku)");
    EXPECT_FALSE(strona.findChild<QPlainTextEdit*>("linieDziennika")->isVisible());
    // With no log folder, opening it only shows a message on the bar.
    strona.otworzFolder();
    EXPECT_EQ(pasekKomunikatu(&strona)->tekst(), "Brak katalogu dziennika");
}

TEST(Komunikaty, OnlyTheNewestMessageIsShownAndItExpires)
{
    ensureQtApp();
    QWidget ekran;
    ekran.resize(600, 400);
    ekran.show();
    komunikat(&ekran, "pierwszy");
    // The second message replaces the first on the one bar instead of stacking a second bar.
    komunikat(&ekran, "drugi", 80);
    const auto paski = ekran.findChildren<PasekKomunikatu*>();
    ASSERT_EQ(paski.size(), 1);
    EXPECT_EQ(paski[0]->tekst(), "drugi");
    EXPECT_TRUE(paski[0]->isVisible());
    // The bar sits on the widget's bottom edge: bottom() is height − 1.
    EXPECT_EQ(paski[0]->geometry().bottom(), ekran.height() - 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !paski[0]->isVisible(); }, 2000));
}

TEST(Komunikaty, ActionKeepsTheBarUntilUsedAndCloseHides)
{
    ensureQtApp();
    QWidget ekran;
    ekran.resize(600, 400);
    ekran.show();
    int uzyto = 0;
    komunikat(&ekran, "Usunięto notatkę", 50, AkcjaKomunikatu{"Cofnij", [&] { ++uzyto; }});
    auto* pasek = pasekKomunikatu(&ekran);
    // The wait outlasts the 50 passed to the message, so only the action is keeping the bar
    // visible.
    QTest::qWait(150);
    ASSERT_TRUE(pasek->isVisible());
    for (auto* b : pasek->findChildren<QPushButton*>())
        if (b->text() == "Cofnij")
            b->click();
    EXPECT_EQ(uzyto, 1);
    EXPECT_FALSE(pasek->isVisible());

    // The same bar is reused for the next message, so the pointer taken earlier stays valid.
    komunikat(&ekran, "jeszcze raz", 10000);
    auto* zamknij = pasek->findChild<ZamknijKomunikat*>();
    ASSERT_NE(zamknij, nullptr);
    EXPECT_EQ(zamknij->toolTip(), "Zamknij komunikat");
    zamknij->click();
    EXPECT_FALSE(pasek->isVisible());
}
