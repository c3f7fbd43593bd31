/*
 * Tests the manual screen EkranInstrukcji, which reads doc/instrukcja.md under a given folder in
 * the background. While it loads it shows a progress bar; afterwards it shows a WidokInstrukcji
 * page of Markdown elements ending in a version line, or a label saying why the file could not be
 * read. The fixture writes the manual into a temporary folder and waits for gotowe, while the last
 * tests build pages straight from text with buildInstrukcja. They cover element counts for odd and
 * broken input and closing through a Navigator. They also cover a page that measures its elements
 * in slices, keeping the loop free and holding the reading place when the width changes.
 */
#include "app/help/instrukcja_ekran.h"
#include "app/help/widok_instrukcji_ekran.h"
#include "engine/navigator.h"
#include "tests/support/qt_app.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class EkranInstrukcjiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        ASSERT_TRUE(folder.isValid());
    }

    void zapisz(const QByteArray& bajty)
    {
        // Writing again truncates the file, so each case replaces the last one's bytes.
        QDir(folder.path()).mkpath(QStringLiteral("doc"));
        QFile f(folder.filePath(QStringLiteral("doc/instrukcja.md")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bajty);
    }

    // Loading is asynchronous; the generous limit is for sanitizer builds, never a speed check.
    static bool poczekaj(EkranInstrukcji& e)
    {
        // The load may finish before the spy exists, so a screen already done, loaded or failed,
        // returns at once instead of waiting for a signal already sent.
        if (e.wczytana() || !e.tekstBledu().isEmpty())
            return true;
        QSignalSpy spy(&e, &EkranInstrukcji::gotowe);
        return spy.wait(60000);
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(EkranInstrukcjiTest, ShowsLoadingThenThePageWithItsVersionLine)
{
    // The data row has three cells against a two-column header and still counts as one row.
    zapisz("# Kelvaro\n\nAkapit **gruby**.\n\n| A | B |\n|---|---|\n| 1 | 2 | 3 |\n\n- punkt\n");
    EkranInstrukcji e(nullptr, folder.path(), QStringLiteral("2026.11.031"));
    e.resize(900, 700);
    e.show();
    auto* postep = e.findChild<QProgressBar*>(QStringLiteral("postep"));
    ASSERT_NE(postep, nullptr);
    EXPECT_TRUE(postep->isVisible());
    // These run before the event loop has turned, while the screen still shows loading.
    EXPECT_EQ(e.findChild<QLabel*>(QStringLiteral("tytul"))->text(), QStringLiteral("Co robi program"));

    ASSERT_TRUE(poczekaj(e));
    ASSERT_TRUE(e.wczytana());
    EXPECT_FALSE(postep->isVisible());
    WidokInstrukcji* s = e.strona();
    EXPECT_TRUE(s->isVisible());
    // Heading, paragraph, two table rows, bullet, version line.
    EXPECT_EQ(s->liczbaElementow(), 6);
    EXPECT_EQ(s->tekstWersji(), QStringLiteral("Wersja: 2026.11.031"));
    auto* wersja = s->findChild<QLabel*>(QStringLiteral("wersjaInstrukcji"));
    ASSERT_NE(wersja, nullptr);
    EXPECT_TRUE(wersja->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(wersja->isVisible());
    // The short page fits, so the version line's centre is inside the viewport without scrolling.
    EXPECT_TRUE(s->viewport()->geometry().contains(wersja->geometry().center()));
    EXPECT_TRUE(s->hasFocus());
    EXPECT_TRUE(e.tekstBledu().isEmpty());
}

TEST_F(EkranInstrukcjiTest, VersionLineFollowsTheVersionText)
{
    zapisz("tekst\n");
    // The text wersja testowa appears unchanged. An empty version drops the label entirely,
    // leaving just the one paragraph.
    for (const auto& [wersja, linia] : {std::pair<QString, QString>{"wersja testowa", "wersja testowa"}, {"", ""}}) {
        EkranInstrukcji e(nullptr, folder.path(), wersja);
        ASSERT_TRUE(poczekaj(e));
        EXPECT_EQ(e.strona()->tekstWersji(), linia);
        EXPECT_EQ(e.strona()->findChild<QLabel*>(QStringLiteral("wersjaInstrukcji")) != nullptr, !linia.isEmpty());
        EXPECT_EQ(e.strona()->liczbaElementow(), linia.isEmpty() ? 1 : 2);
    }
}

TEST_F(EkranInstrukcjiTest, EmptyOrUnfinishedFilesShowWhatTheyHave)
{
    // File bytes, pieces shown (the version line included).
    const std::vector<std::pair<QByteArray, int>> przypadki = {
        {"", 1},
        {"\xef\xbb\xbf", 1},
        {"# Tytu\xb3\n```\nkod bez ko\xf1" "ca", 3},
        {"| a | b |\n|---|\n", 2},
    };
    // Counts include the version line. Empty and BOM-only files give just that line. The heading
    // with non-UTF-8 bytes and an unclosed code fence gives three. The table whose separator is
    // shorter than its header gives two.
    for (const auto& [bajty, elementow] : przypadki) {
        zapisz(bajty);
        EkranInstrukcji e(nullptr, folder.path(), QStringLiteral("1.0"));
        e.resize(600, 400);
        e.show();
        ASSERT_TRUE(poczekaj(e));
        ASSERT_TRUE(e.wczytana()) << bajty.toStdString();
        EXPECT_EQ(e.strona()->liczbaElementow(), elementow) << bajty.toStdString();
        // Painting the page into a pixmap must work for every broken input.
        EXPECT_FALSE(e.strona()->grab().isNull());
    }
}

TEST_F(EkranInstrukcjiTest, MissingFileSaysWhichAndWhy)
{
    // Each test gets a fresh folder, and none was written here.
    EkranInstrukcji e(nullptr, folder.path(), QStringLiteral("1.0"));
    e.show();
    ASSERT_TRUE(poczekaj(e));
    EXPECT_FALSE(e.wczytana());
    const QString t = e.tekstBledu();
    EXPECT_TRUE(t.startsWith(QStringLiteral("Brak pliku instrukcji (doc/instrukcja.md).\n"))) << t.toStdString();
    // After the first line, which names the file relative to the folder, more text must follow.
    EXPECT_GT(t.size(), QStringLiteral("Brak pliku instrukcji (doc/instrukcja.md).\n").size());
    EXPECT_TRUE(e.findChild<QLabel*>(QStringLiteral("brakInstrukcji"))->isVisible());
}

TEST_F(EkranInstrukcjiTest, TheShippedManualOpens)
{
    // :/ is the root of the Qt resources, so this reads the manual built into the program, not a
    // file on disk.
    EkranInstrukcji e(nullptr, QStringLiteral(":/"), QStringLiteral("2026.11.031"));
    ASSERT_TRUE(poczekaj(e));
    ASSERT_TRUE(e.wczytana()) << e.tekstBledu().toStdString();
    EXPECT_GT(e.strona()->liczbaElementow(), 50);
}

TEST_F(EkranInstrukcjiTest, EscapeAndBackButtonClose)
{
    zapisz("# Tytuł\n");
    for (int sposob = 0; sposob < 3; ++sposob) {
        engine::Navigator nav;
        nav.setRoot(new QWidget);
        nav.resize(800, 600);
        nav.show();
        // The third way closes the screen that could not find its file.
        auto* e = new EkranInstrukcji(nullptr, sposob == 2 ? folder.filePath(QStringLiteral("nie-ma")) : folder.path());
        nav.push(e);
        // The window is made active so that a focus widget exists to take the key.
        QApplication::setActiveWindow(&nav);
        ASSERT_TRUE(poczekaj(*e));
        ASSERT_EQ(nav.depth(), 2);
        if (sposob == 1) {
            e->findChild<QToolButton*>(QStringLiteral("wstecz"))->click();
        } else {
            QWidget* cel = QApplication::focusWidget();
            ASSERT_NE(cel, nullptr);
            // Escape goes to whatever holds focus, which must be the screen or one of its
            // children.
            EXPECT_TRUE(cel == e || e->isAncestorOf(cel));
            QTest::keyClick(cel, Qt::Key_Escape);
        }
        EXPECT_EQ(nav.depth(), 1) << sposob;
    }
}

TEST_F(EkranInstrukcjiTest, HugeDocumentKeepsTheEventLoopRunning)
{
    // 10,000 table rows, a line of 100,000 characters and CP1250 text, about 5 MB in all.
    QByteArray tekst = "# Du\xbfy plik\n\n| Nr | Opis | Warto\x9c\xe6 |\n|---|---|---|\n";
    for (int i = 0; i < 10000; ++i)
        tekst += "| " + QByteArray::number(i) + " | wiersz **" + QByteArray::number(i) + "** | `x` |\n";
    tekst += "\n" + QByteArray(100000, 'w') + "\n\n";
    while (tekst.size() < 5 * 1024 * 1024)
        tekst += "Akapit z **pogrubieniem** i `kodem`, zwyk\xb3y tekst akapitu do zawini\xea" "cia w wiersze.\n\n";
    zapisz(tekst);

    EkranInstrukcji e(nullptr, folder.path(), QStringLiteral("1.0"));
    e.resize(1000, 700);
    e.show();
    ASSERT_TRUE(poczekaj(e));
    ASSERT_TRUE(e.wczytana());
    WidokInstrukcji* s = e.strona();
    // Above 30,000 elements: the 10,000 table rows plus the many paragraphs appended after them.
    ASSERT_GT(s->liczbaElementow(), 10000 + 20000);

    // A timer queued now fires while the page is still being measured: the measuring gives the
    // loop back between slices instead of holding it until the end.
    qsizetype zmierzonePrzyTimerze = -1;
    QTimer::singleShot(0, &e, [&] { zmierzonePrzyTimerze = s->zmierzone(); });
    QSignalSpy koniec(s, &WidokInstrukcji::wszystkoZmierzone);
    QTRY_VERIFY_WITH_TIMEOUT(zmierzonePrzyTimerze >= 0, 60000);
    EXPECT_LT(zmierzonePrzyTimerze, s->liczbaElementow());

    // The ends of the document are reachable at once, before the rest is measured.
    QTest::keyClick(s, Qt::Key_End);
    // End lands among the last 100 elements while measuring is still unfinished, as the next check
    // confirms.
    EXPECT_GT(s->pierwszyWidoczny(), s->liczbaElementow() - 100);
    EXPECT_LT(s->zmierzone(), s->liczbaElementow());
    QTest::keyClick(s, Qt::Key_Home);
    EXPECT_EQ(s->pierwszyWidoczny(), 0);
}

TEST_F(EkranInstrukcjiTest, LongTableIsMeasuredToTheEnd)
{
    QString tekst = QStringLiteral("| Nr | Opis |\n|---|---|\n");
    for (int i = 0; i < 10000; ++i)
        tekst += QStringLiteral("| %1 | wiersz %1 | nadmiarowa |\n").arg(i);
    // The test owns the page, and the unique_ptr deletes it at the end.
    std::unique_ptr<WidokInstrukcji> s(buildInstrukcja(tekst, QStringLiteral("1.0")));
    s->resize(700, 500);
    s->show();
    QSignalSpy koniec(s.get(), &WidokInstrukcji::wszystkoZmierzone);
    // End is pressed while the table is still unmeasured, and measuring must still reach the end
    // within 120 s.
    QTest::keyClick(s.get(), Qt::Key_End);
    ASSERT_TRUE(koniec.wait(120000));
    // 10,002 = the header row, 10,000 data rows and the version line; the extra third cell adds no
    // elements.
    EXPECT_EQ(s->liczbaElementow(), 10002);
    EXPECT_EQ(s->zmierzone(), s->liczbaElementow());
    // Each row is at least one font line high, so the full height must exceed 10,000 lines.
    EXPECT_GT(s->wysokoscTresci(), 10000 * QFontMetrics(s->font()).height());
    // After measuring, End reaches the true bottom: among the last 60 elements, with the version
    // line wholly inside the viewport.
    QTest::keyClick(s.get(), Qt::Key_End);
    EXPECT_GT(s->pierwszyWidoczny(), s->liczbaElementow() - 60);
    const QRect wersja = s->findChild<QLabel*>(QStringLiteral("wersjaInstrukcji"))->geometry();
    EXPECT_TRUE(s->viewport()->rect().contains(wersja)) << wersja.y();
}

TEST_F(EkranInstrukcjiTest, NarrowingTheWindowKeepsThePlace)
{
    QString tekst = QStringLiteral("# Start\n\n");
    for (int i = 0; i < 400; ++i)
        tekst += QStringLiteral("%1. Pozycja numer %1 z tekstem, który przy wąskim oknie zawija się w kilka wierszy.\n").arg(i + 1);
    ensureQtApp();
    std::unique_ptr<WidokInstrukcji> s(buildInstrukcja(tekst, QStringLiteral("1.0")));
    s->resize(1200, 600);
    s->show();
    QSignalSpy koniec(s.get(), &WidokInstrukcji::wszystkoZmierzone);
    ASSERT_TRUE(koniec.wait(60000));
    const qint64 szeroko = s->wysokoscTresci();
    // Scrolling to the middle puts the place to keep well past the top, more than 100 elements in.
    s->verticalScrollBar()->setValue(s->verticalScrollBar()->maximum() / 2);
    const qsizetype gora = s->pierwszyWidoczny();
    ASSERT_GT(gora, 100);

    s->resize(420, 600);
    QApplication::processEvents();
    // Checked right after the resize, before re-measuring ends, and again once it has.
    EXPECT_EQ(s->pierwszyWidoczny(), gora);
    QSignalSpy znowu(s.get(), &WidokInstrukcji::wszystkoZmierzone);
    ASSERT_TRUE(znowu.wait(60000));
    EXPECT_EQ(s->pierwszyWidoczny(), gora);
    // Narrow lines wrap, so the re-measured height grows by more than half.
    EXPECT_GT(s->wysokoscTresci(), szeroko * 3 / 2);
}
