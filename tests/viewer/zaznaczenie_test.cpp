// Text selection in the page view headless: real PDFs through the render worker, pointer input
// through QTest, the selection's menu and the note it hands over.

#include "app/viewer/notatki/notatka_dialog.h"
#include "app/viewer/notatki/notatki_ekran.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"
#include "narzedzia/falszywe_narzedzie.h"
#include "pdf_testowy.h"
#include "tests/support/qt_app.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The text drawn on every test page; its first word "Kabel" is what a long press or a word query
// is expected to pick.
const QString kTekst = QStringLiteral("Kabel YDY 3x2,5 do rozdzielni");

// Base class so that the Qt application exists before Widok's WidokStron member is built, since
// bases are constructed before members.
struct Aplikacja {
    Aplikacja() { ensureQtApp(); }
};

struct Widok : Aplikacja {
    WidokStron w;
    // Leaves the view shown at 900×700 with page 1 loaded and its text map in place, so hit tests
    // and selection queries in the tests can answer at once.
    explicit Widok(const QByteArray& pdf)
    {
        w.resize(900, 700);
        w.show();
        // The spy is made before wczytaj so that a wczytano emitted during the call is still
        // counted.
        QSignalSpy spy(&w, &WidokStron::wczytano);
        w.wczytaj(pdf, 1);
        EXPECT_TRUE(spy.wait(20000));
        // The hit test can tell text once the page's text lines are in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.zaznaczanie().mapaTekstuZnana(1); }, 20000));
    }
    // Maps a PDF point on a 1-based page to viewport pixels: page rectangle origin in content
    // space plus the page layout's mapping, minus the scroll position.
    QPoint naWidok(int strona, QPointF pdf) const
    {
        const QPointF l = w.prostokatyStron()[strona - 1].topLeft() + w.ukladStrony(strona).naEkran(pdf);
        return (l - w.pozycja()).toPoint();
    }
    // Holds the press 150 ms past the long-press delay so that the long-press timer has surely
    // fired before the release arrives.
    void dlugie(QPoint p)
    {
        QTest::mousePress(w.viewport(), Qt::LeftButton, {}, p);
        QTest::qWait(WidokStron::kDlugieNacisniecieMs + 150);
        QTest::mouseRelease(w.viewport(), Qt::LeftButton, {}, p);
    }
    bool czekajNaKoniec() { return QTest::qWaitFor([&] { return !w.zaznaczanie().trwa(); }, 20000); }
};

// A 500×400 media box whose origin is at (50, 70), with the text starting at (100, 300) in PDF
// units; the tests then use (104, 304) as a point on the first word, (104, 380) as a point off the
// line and (300, 280) as a point beside it.
StronaTestowa stronaZTekstem(int rotate = 0)
{
    StronaTestowa s;
    s.media = QRectF(50, 70, 500, 400);
    s.rotate = rotate;
    s.tekst = kTekst;
    s.pozycjaTekstu = {100, 300};
    return s;
}

// Null when no popup is open, so it doubles as a check that no menu appeared.
QMenu* menuZaznaczenia()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The corner of a stored rectangle (y up) that is shown top-left at each quarter turn.
QPointF lewyGornyNaEkranie(const QRectF& r, int cwierc)
{
    // Quarter 0 takes the default branch: with y up, the corner shown top-left on an unrotated
    // page has the highest y.
    switch (cwierc) {
    case 1: return {r.left(), r.top()};       // lowest x, lowest y
    case 2: return {r.right(), r.top()};
    case 3: return {r.right(), r.bottom()};
    default: return {r.left(), r.bottom()};   // lowest x, highest y
    }
}

// Runs once per /Rotate of 0, 90, 180 and 270 degrees, each with a fresh view, so that the pin
// corner is checked at every quarter turn.
TEST(ZaznaczenieTekstu, DlugieNacisniecieMenuINotatkaPrzyKazdymObrocie)
{
    for (int cwierc = 0; cwierc < 4; ++cwierc) {
        SCOPED_TRACE(cwierc);
        Widok v(pdfTestowy({stronaZTekstem(cwierc * 90)}));
        QSignalSpy notatki(&v.w.zaznaczanie(), &ZaznaczanieTekstu::notatkaZZaznaczenia);
        QSignalSpy koniec(&v.w.zaznaczanie(), &ZaznaczanieTekstu::zakonczone);
        const QPointF naSlowie(104, 304);  // on "Kabel"

        // Before the press, the word's point counts as unselected text, while a point 80 units
        // higher misses the line.
        const auto przed = v.w.trafienie(v.naWidok(1, naSlowie));
        ASSERT_TRUE(przed);
        EXPECT_TRUE(przed->naNiezaznaczonymTekscie);
        EXPECT_FALSE(v.w.trafienie(v.naWidok(1, {104, 380}))->naNiezaznaczonymTekscie);

        v.dlugie(v.naWidok(1, naSlowie));
        // The selection comes from the render worker asynchronously, so the test waits for
        // zakonczone rather than reading it right after the release.
        ASSERT_TRUE(QTest::qWaitFor([&] { return koniec.size() == 1; }, 20000));
        ASSERT_TRUE(v.w.zaznaczanie().zaznaczenie());
        const ZaznaczenieTekstu z = *v.w.zaznaczanie().zaznaczenie();
        EXPECT_EQ(z.tekst, QStringLiteral("Kabel"));
        // Selected text is no longer "unselected text" for the pin rule.
        EXPECT_FALSE(v.w.trafienie(v.naWidok(1, naSlowie))->naNiezaznaczonymTekscie);

        // With no tool mode on, the menu opens by itself.
        QMenu* menu = menuZaznaczenia();
        ASSERT_TRUE(menu);
        QStringList wpisy;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                wpisy << a->text();
        EXPECT_EQ(wpisy, (QStringList{"Kopiuj", "Zaznacz wszystko", "Notatka"}));
        // Found by object name, not by its label, and triggered directly so that no click on the
        // popup is needed.
        menu->findChild<QAction*>(QStringLiteral("notatka"))->trigger();
        // Closed explicitly so that the next rotation does not start with a popup still active.
        menu->close();

        // Arguments of notatkaZZaznaczenia as read here: [0] page, [1] pin point, [2] selected
        // text.
        ASSERT_EQ(notatki.size(), 1);
        EXPECT_EQ(notatki[0][0].toInt(), 1);
        EXPECT_EQ(notatki[0][2].toString(), QStringLiteral("Kabel"));
        const QPointF pin = notatki[0][1].toPointF();
        const QPointF oczekiwany = lewyGornyNaEkranie(z.granice(), cwierc);
        EXPECT_NEAR(pin.x(), oczekiwany.x(), 0.01);
        EXPECT_NEAR(pin.y(), oczekiwany.y(), 0.01);
        // Handing the text over to a note clears the selection.
        EXPECT_FALSE(v.w.zaznaczanie().zaznaczenie());
    }
}

TEST(ZaznaczenieTekstu, PrzeciaganieWTrybieZaznaczaniaNiePrzesuwaWidoku)
{
    Widok v(pdfTestowy({stronaZTekstem(), stronaZTekstem()}));
    UstawieniaZaznaczania u;
    // Drag selects and the menu stays shut, so the menu check after release expects none.
    u.przeciagnieciem = true;
    u.menuSamoczynne = false;
    v.w.zaznaczanie().ustaw(u);
    // Zoomed to 1.6 times so that the view could scroll both ways; unchanged scroll bars then show
    // the drag did not pan.
    v.w.przejdzDo({0, 40}, v.w.zoom() * 1.6);  // room to pan both ways
    QSignalSpy koniec(&v.w.zaznaczanie(), &ZaznaczanieTekstu::zakonczone);
    QSignalSpy puszczenia(&v.w, &WidokStron::puszczenie);
    const int h = v.w.horizontalScrollBar()->value(), pion = v.w.verticalScrollBar()->value();

    const QPoint start = v.naWidok(1, {102, 303});
    QTest::mousePress(v.w.viewport(), Qt::LeftButton, {}, start);
    // 700 pixels to the right in 20-pixel steps ends past the end of the line, so the whole text
    // is expected.
    for (int dx = 20; dx <= 700; dx += 20)
        QTest::mouseMove(v.w.viewport(), start + QPoint(dx, 3));
    QTest::mouseRelease(v.w.viewport(), Qt::LeftButton, {}, start + QPoint(700, 3));
    EXPECT_EQ(puszczenia.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return koniec.size() == 1; }, 20000));
    EXPECT_EQ(v.w.horizontalScrollBar()->value(), h);
    EXPECT_EQ(v.w.verticalScrollBar()->value(), pion);
    ASSERT_TRUE(v.w.zaznaczanie().zaznaczenie());
    EXPECT_EQ(v.w.zaznaczanie().zaznaczenie()->tekst, kTekst);
    EXPECT_FALSE(menuZaznaczenia());

    // Copy, then a tap beside the text lets the selection go.
    v.w.zaznaczanie().kopiuj();
    EXPECT_EQ(QApplication::clipboard()->text(), kTekst);
    // (300, 280) lies 20 units below the text's start point, off the line.
    QTest::mouseClick(v.w.viewport(), Qt::LeftButton, {}, v.naWidok(1, {300, 280}));
    EXPECT_FALSE(v.w.zaznaczanie().zaznaczenie());

    // A drag that starts beside the text pans as always.
    const QPoint obok = v.naWidok(1, {300, 280});
    QTest::mousePress(v.w.viewport(), Qt::LeftButton, {}, obok);
    QTest::mouseMove(v.w.viewport(), obok + QPoint(-30, -30));
    QTest::mouseMove(v.w.viewport(), obok + QPoint(-60, -60));
    QTest::mouseRelease(v.w.viewport(), Qt::LeftButton, {}, obok + QPoint(-60, -60));
    EXPECT_NE(v.w.verticalScrollBar()->value(), pion);
    EXPECT_FALSE(v.w.zaznaczanie().zaznaczenie());
    // Still one zakonczone: the pan started no new selection.
    EXPECT_EQ(koniec.size(), 1);
}

TEST(ZaznaczenieTekstu, NotatkaProszonaPrzedOdpowiedziaPrzychodziZNia)
{
    Widok v(pdfTestowy({stronaZTekstem()}));
    QSignalSpy notatki(&v.w.zaznaczanie(), &ZaznaczanieTekstu::notatkaZZaznaczenia);
    ZapytanieTekstu z;
    z.rodzaj = ZapytanieTekstu::Rodzaj::Wszystko;
    z.strona = 1;
    // Sent before the worker's answer can arrive, so the note request in the checks below is
    // already pending.
    v.w.zaznaczanie().zaznacz(z);
    // Asked at once: the worker has not answered inside this call.
    EXPECT_TRUE(v.w.zaznaczanie().trwa());
    EXPECT_TRUE(v.w.zaznaczanie().doNotatki());
    EXPECT_EQ(notatki.size(), 0);
    // The note signal waits for the answer and carries the whole page text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notatki.size() == 1; }, 20000));
    EXPECT_EQ(notatki[0][2].toString(), kTekst);
    EXPECT_FALSE(v.w.zaznaczanie().zaznaczenie());
    EXPECT_FALSE(v.w.zaznaczanie().doNotatki());  // nothing left to take

    // A selection cleared while its answer is out does not come back.
    v.w.zaznaczanie().zaznacz(z);
    v.w.zaznaczanie().wyczysc();
    // A word query on "Kabel" sent after the clear; getting "Kabel" rather than the whole text
    // shows the cleared query's answer was dropped.
    v.w.zaznaczanie().zaznacz(ZapytanieTekstu{ZapytanieTekstu::Rodzaj::Slowo, 1, {104, 304}, {}, 0});
    ASSERT_TRUE(v.czekajNaKoniec());
    ASSERT_TRUE(v.w.zaznaczanie().zaznaczenie());
    EXPECT_EQ(v.w.zaznaczanie().zaznaczenie()->tekst, QStringLiteral("Kabel"));
}

TEST(ZaznaczenieTekstu, WTrybieNotatekDlugieNacisniecieNieZaznacza)
{
    Widok v(pdfTestowy({stronaZTekstem()}));
    UstawieniaZaznaczania u;
    u.dlugimNacisnieciem = false;
    u.menuSamoczynne = false;
    v.w.zaznaczanie().ustaw(u);
    FalszyweNarzedzie n;
    // The fake tool records the events it receives, which shows the long press went to the tool
    // instead of the selection.
    v.w.narzedzia().dodaj(&n);
    v.dlugie(v.naWidok(1, {104, 304}));
    EXPECT_TRUE(n.rodzaje().contains(RodzajZdarzenia::DlugieNacisniecie));
    // No question was asked: nothing can arrive later.
    EXPECT_FALSE(v.w.zaznaczanie().trwa());
    EXPECT_FALSE(v.w.zaznaczanie().zaznaczenie());
    EXPECT_FALSE(menuZaznaczenia());
}

// Reports no other holder and releases nothing, so ViewerPage opens the plan as its sole owner.
class BezInnych : public BlokadaPlanu {
public:
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override {}
};

TEST(ZaznaczenieTekstu, TrybZaznaczaniaOtwieraEdytorZCytatemIPinezkaNadTekstem)
{
    ensureQtApp();
    // Own organisation and application names so that clearing QSettings only touches this test's
    // store.
    QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
    QCoreApplication::setApplicationName(QStringLiteral("zaznaczenie_test"));
    QSettings().clear();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Parter.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdfTestowy({stronaZTekstem()}));
    }
    ViewerPage ekran(pdf, std::make_unique<BezInnych>());
    ekran.resize(1100, 800);
    ekran.show();
    WidokStron& w = ekran.widok();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ekran.stan().wczytany() && w.zaznaczanie().mapaTekstuZnana(1); }, 30000));
    QTest::mouseClick(ekran.pasek().zaznaczanie, Qt::LeftButton);
    ASSERT_TRUE(ekran.stan().tryby.trybZaznaczania);

    // The editor runs its own loop: read its text and cancel it from a timer.
    QString cytat;
    std::optional<Marker> pinezka;
    // The note dialog blocks in its own event loop; this timer polls every 20 ms for it, stops
    // itself first so it acts once, saves the quote and the pending marker, then cancels.
    QTimer zamykacz;
    zamykacz.setInterval(20);
    QObject::connect(&zamykacz, &QTimer::timeout, [&] {
        for (QWidget* okno : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<NotatkaDialog*>(okno); d && d->isVisible()) {
                zamykacz.stop();
                cytat = d->pole()->toPlainText();
                pinezka = ekran.notatki().marker();
                d->anuluj()->click();
            }
    });
    zamykacz.start();

    auto naWidok = [&](QPointF p) {
        return (w.prostokatyStron()[0].topLeft() + w.ukladStrony(1).naEkran(p) - w.pozycja()).toPoint();
    };
    const QPoint start = naWidok({102, 303});
    const QPoint koniec = naWidok({400, 301});
    QTest::mousePress(w.viewport(), Qt::LeftButton, {}, start);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(w.viewport(), start + (koniec - start) * i / 10);
    QTest::mouseRelease(w.viewport(), Qt::LeftButton, {}, koniec);
    // Waits for both the quote and the closed editor, since the dialog closes only after the timer
    // read it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cytat.isEmpty() && !ekran.notatki().edytorOtwarty(); }, 20000));
    EXPECT_EQ(cytat, kTekst);
    // The pin waited at the selection's top-left corner, just above the start of the text.
    ASSERT_TRUE(pinezka);
    EXPECT_EQ(pinezka->page, 1);
    EXPECT_NEAR(pinezka->x, 101, 1.5);
    EXPECT_NEAR(pinezka->y, 309, 1.5);
    EXPECT_FALSE(w.zaznaczanie().zaznaczenie());
    EXPECT_FALSE(menuZaznaczenia());
}

} // namespace
