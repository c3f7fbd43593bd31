// The pen on the real plan screen, headless: the sample ground floor opened in ViewerPage, a
// line drawn with the mouse, named, straightened and a vertex dragged through the line menu,
// the screen closed at once, and the stroke read back from the plan JSON on disk with the
// workbook written by the closing commit.

#include "app/diag/komunikaty.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/reports/pisarz_skoroszytu.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/pisak/pisak_dialog.h"
#include "app/viewer/pisak/pisak_ekran.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"
#include "tests/support/plan_przykladowy.h"
#include "tests/support/qt_app.h"
#include "tests/viewer/pisarz_testowy.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Plan lock that never reports another holder, so the page opens for editing. zwolnij sets the
// given flag, which the tests wait on as the sign that the closing writes are done and the lock is
// released.
class Blokada : public BlokadaPlanu {
public:
    explicit Blokada(bool* zwolniona) : zwolniona_(zwolniona) {}
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override { *zwolniona_ = true; }

private:
    // The flag must outlive the lock object; the fixture owns it and waits on it before it is
    // destroyed.
    bool* zwolniona_;
};

// Acts once on the first visible dialog with this object name (dialogs run their own loops).
void gdyDialog(const QString& nazwa, std::function<void(QDialog*)> akcja)
{
    // Polls every 20 ms instead of acting now, because the dialog opens inside a modal loop and
    // the call that opens it does not return until the dialog closes.
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, nazwa, akcja] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (d && d->isVisible() && d->objectName() == nazwa) {
                // The timer is stopped before the action runs, so a dialog that stays open is
                // acted on only once. deleteLater is used because the timer is still emitting its
                // signal.
                t->stop();
                t->deleteLater();
                akcja(d);
                return;
            }
        }
    });
    t->start();
}

// Each test gets its own temporary directory with a copy of the sample plan and the QSettings
// files, so plan files and settings from one test cannot reach another.
class PisakNaPlanie : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
        QCoreApplication::setApplicationName(QStringLiteral("pisak_ekran_test"));
        // Settings are redirected into the temporary directory and cleared, so stored preferences
        // cannot change how the screen behaves.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings().clear();
        pdf = kopiujPlanPrzykladowy(dir.path());
        // An empty path means the sample plan could not be copied, and every later step needs it.
        ASSERT_FALSE(pdf.isEmpty());
    }

    void otworz()
    {
        UslugiPlanu u;
        // Two writers: the real workbook writer, whose output skoroszyt looks for, and one that
        // records the strokes of each committed snapshot into zatwierdzone.
        u.pisarze.push_back(std::make_shared<PisarzSkoroszytu>());
        // The lambda holds its own copy of the shared_ptr, so the record stays alive even if the
        // writer runs after the page is gone.
        u.pisarze.push_back(pisarz([z = zatwierdzone](const MigawkaPlanu& m) { z->push_back(m.plan.dane.strokes); }));
        strona = std::make_unique<ViewerPage>(pdf, std::make_unique<Blokada>(&zwolniona), std::move(u));
        strona->resize(1200, 800);
        strona->show();
        // First waits for the plan to load and the view to be ready. Then it waits for page 1 at
        // fit-to-width zoom with a visible vertical scrollbar, so the viewport pixels the tests
        // click map to stable PDF points.
        ASSERT_TRUE(QTest::qWaitFor([&] { return strona->stan().wczytany() && widok().gotowy(); }, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return widok().verticalScrollBar()->isVisible() && std::abs(widok().zoom() - widok().zoomDoSzerokosci(1)) < 1e-9;
        }, 10000));
        // Whatever the opening committed is not this test's business.
        QTest::qWait(50);
        zatwierdzone->clear();
    }
    // The screen's closing writes run on after it is gone: the test ends when they have.
    void TearDown() override
    {
        // A test that closed the page itself leaves strona null, and then nothing is left to wait
        // for.
        if (!strona)
            return;
        // Destroying the page starts its closing writes. Waiting for the lock release keeps the
        // temporary directory alive until those writes finish.
        strona.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return zwolniona; }, 20000));
    }

    WidokStron& widok() { return strona->widok(); }
    QWidget* vp() { return widok().viewport(); }
    // Maps a viewport pixel to a PDF point through the view's hit test. A miss fails the test and
    // returns (0,0).
    QPointF pdfW(QPoint p)
    {
        const auto t = widok().trafienie(p);
        EXPECT_TRUE(t);
        return t ? t->punkt : QPointF();
    }
    // The live strokes of the open plan, not the ones in the file on disk.
    const QList<Stroke>& kreski() { return strona->stan().plan()->dane.strokes; }
    QString ostatniKomunikat()
    {
        const PasekKomunikatu* p = pasekKomunikatu(strona.get());
        return p ? p->tekst() : QString();
    }
    void wlaczPisak()
    {
        // Clicks the toolbar pen button and requires pen mode to be on, so later gestures on the
        // viewport go to the pen.
        QTest::mouseClick(strona->pasek().pisak, Qt::LeftButton);
        ASSERT_TRUE(strona->stan().tryby.pisak);
    }
    void przeciagnij(const QVector<QPoint>& droga)
    {
        // Press at the first point, one move for each later point, release at the last.
        QTest::mousePress(vp(), Qt::LeftButton, {}, droga.front());
        for (int i = 1; i < droga.size(); ++i)
            QTest::mouseMove(vp(), droga[i]);
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, droga.back());
    }
    // The line menu at `p` (a secondary click), then its entry with this value.
    void zMenuKreski(QPoint p, const QString& wartosc)
    {
        // A synthetic context-menu event with the Mouse reason opens the line menu at p without a
        // real secondary click.
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, vp()->mapToGlobal(p));
        QCoreApplication::sendEvent(vp(), &e);
        QMenu* menu = nullptr;
        // The menu shows as a popup and is picked up through activePopupWidget; menu is assigned
        // inside the wait predicate.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5000));
        QAction* wybrana = nullptr;
        // Entries are matched by their data string, not their visible text; if several match, the
        // last one wins.
        for (QAction* a : menu->actions())
            if (a->data().toString() == wartosc)
                wybrana = a;
        ASSERT_TRUE(wybrana) << wartosc.toStdString();
        wybrana->trigger();
    }
    QString skoroszyt() const
    {
        // The workbook is any .xlsx file in the plan's photo folder, the first one listed if there
        // are several.
        const QFileInfoList l = QDir(fotoDir(pdf)).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files);
        return l.isEmpty() ? QString() : l.front().absoluteFilePath();
    }

    QTemporaryDir dir;
    QString pdf;
    bool zwolniona = false;
    // Shared so the recording writer's copy keeps it alive. Each entry is the stroke list of one
    // committed snapshot.
    std::shared_ptr<std::vector<QList<Stroke>>> zatwierdzone = std::make_shared<std::vector<QList<Stroke>>>();
    std::unique_ptr<ViewerPage> strona;
};

TEST_F(PisakNaPlanie, RysowanieNazwaProstowanieIPunktTrafiajaNaDyskPoZamknieciu)
{
    otworz();
    // The sample plan may already hold strokes, so counts are checked relative to this number.
    const int bylo = int(kreski().size());
    wlaczPisak();

    // A shaky horizontal trace: one pixel up and down.
    QVector<QPoint> droga;
    // Gives 41 points 10 px apart from x=300 to x=700, with y alternating between 300 and 301.
    for (int i = 0; i <= 40; ++i)
        droga << QPoint(300 + i * 10, 300 + ((i % 2) ? 1 : 0));
    const QPointF poczatek = pdfW(droga.front());
    przeciagnij(droga);
    ASSERT_EQ(int(kreski().size()), bylo + 1);
    const Stroke narysowana = kreski().back();
    // The free-hand trace keeps most of its points when drawn (at least 30 of 41); only the later
    // straightening reduces it.
    EXPECT_GE(liczbaPunktow(narysowana.pts), 30);
    EXPECT_NEAR(narysowana.pts[0], poczatek.x(), 1.0);
    EXPECT_NEAR(narysowana.pts[1], poczatek.y(), 1.0);
    // 0xFFD32F2F, the colour inkColorName calls czerwony, is the default ink.
    EXPECT_EQ(narysowana.color, 0xFFD32F2F);
    // The JSON at once; the commit waits for a quiet while.
    ASSERT_EQ(int(loadPlanStrokes(pdf).size()), bylo + 1);
    EXPECT_TRUE(zatwierdzone->empty());

    // Named through the line menu.
    gdyDialog(QStringLiteral("nazwaLinii"), [](QDialog* d) {
        // The surrounding spaces are typed on purpose; the stored name must come back trimmed.
        d->findChild<QLineEdit*>(QStringLiteral("nazwa"))->setText(QStringLiteral(" WL-1 zasilanie "));
        d->findChild<QPushButton*>(QStringLiteral("zapisz"))->click();
    });
    // Point (500,301) lies on the trace, so the menu opens for this stroke.
    zMenuKreski(QPoint(500, 301), QStringLiteral("nazwij"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kreski().back().nazwa == QStringLiteral("WL-1 zasilanie"); }, 10000));
    EXPECT_EQ(ostatniKomunikat(), QStringLiteral("Linia nazwana „WL-1 zasilanie”"));

    // Straightened: the trembling trace becomes its two ends.
    zMenuKreski(QPoint(500, 301), QStringLiteral("punktowo"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return liczbaPunktow(kreski().back().pts) == 2; }, 5000));
    EXPECT_TRUE(ostatniKomunikat().startsWith(QStringLiteral("Punktowo: łamana z 2 punktów (było ")));

    // The end vertex dragged down 80 px in the point edit, then "Gotowe".
    zMenuKreski(QPoint(500, 301), QStringLiteral("edytuj"));
    // edytowana holds the stroke under point edit from here until Gotowe.
    ASSERT_TRUE(QTest::qWaitFor([&] { return strona->pisak().pisak().edytowana().has_value(); }, 5000));
    auto* gotowe = strona->findChild<QPushButton*>(QStringLiteral("gotowePunkty"));
    ASSERT_TRUE(gotowe);
    EXPECT_TRUE(gotowe->isVisible());
    const QPointF cel = pdfW(QPoint(700, 380));
    // The drag starts at (700,300), the right end of the straightened line, so it grabs the second
    // vertex. The vertex ends at the release point (700,380).
    przeciagnij({QPoint(700, 300), QPoint(702, 320), QPoint(700, 350), QPoint(700, 380)});
    QTest::mouseClick(gotowe, Qt::LeftButton);
    EXPECT_FALSE(strona->pisak().pisak().edytowana());
    const Stroke koncowa = kreski().back();
    // Four doubles: still two vertices, the second one moved to cel.
    ASSERT_EQ(koncowa.pts.size(), 4u);
    EXPECT_NEAR(koncowa.pts[2], cel.x(), 1.0);
    EXPECT_NEAR(koncowa.pts[3], cel.y(), 1.0);

    // Closed at once, before the quiet-time commit: the closing writes it all before the lock goes.
    EXPECT_TRUE(zatwierdzone->empty());
    // Closing must not block on the writes. The page is destroyed within 500 ms, and the writes
    // finish afterwards, before the lock is released.
    QElapsedTimer zegar;
    zegar.start();
    strona.reset();
    EXPECT_LT(zegar.elapsed(), 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return zwolniona; }, 20000));
    // Read only after the release, so the file already holds the closing writes.
    const QList<Stroke> dysk = loadPlanStrokes(pdf);
    ASSERT_EQ(int(dysk.size()), bylo + 1);
    // The id is unchanged after naming, straightening and the point edit, because those operations
    // change the stroke in place.
    EXPECT_EQ(dysk.back().id, narysowana.id);
    EXPECT_EQ(dysk.back().nazwa, QStringLiteral("WL-1 zasilanie"));
    EXPECT_EQ(dysk.back().pts, koncowa.pts);
    // The only commit here is the one made on closing, and its newest stroke is the final stroke,
    // name and points included.
    ASSERT_FALSE(zatwierdzone->empty());
    EXPECT_EQ(zatwierdzone->back().back(), koncowa);
    EXPECT_FALSE(skoroszyt().isEmpty());
}

TEST_F(PisakNaPlanie, PunktowoKropkaGumkaICofanie)
{
    otworz();
    const int bylo = int(kreski().size());
    // Choosing point-by-point from the pen menu also turns the pen on.
    strona->wybierzZMenuPisaka(QStringLiteral("punktowo"));
    ASSERT_TRUE(strona->stan().tryby.pisak && strona->stan().tryby.punktowo);
    // Three vertices 450 ms apart, then a second tap on the last one finishes the polyline.
    for (QPoint p : {QPoint(300, 500), QPoint(400, 520), QPoint(500, 480)}) {
        QTest::mouseClick(vp(), Qt::LeftButton, {}, p);
        // 450 ms is too slow for a double tap, so each of these taps adds a vertex.
        QTest::qWait(450);
    }
    EXPECT_TRUE(strona->pasek().zakonczLamana->isVisible());
    EXPECT_EQ(strona->wpisyMenuPisaka().size(), 3);
    // The first tap comes 450 ms after the last vertex, at the same spot, so it adds nothing. The
    // second tap, 1 px away and immediate, makes the double tap that finishes the polyline with 3
    // vertices.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(500, 480));
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(501, 480));
    ASSERT_EQ(int(kreski().size()), bylo + 1);
    EXPECT_EQ(liczbaPunktow(kreski().back().pts), 3);
    EXPECT_EQ(ostatniKomunikat(), QStringLiteral("Punktowo: łamana z 3 punktów"));
    EXPECT_FALSE(strona->pasek().zakonczLamana->isVisible());

    // Free-hand: a tap is a dot.
    strona->wybierzZMenuPisaka(QStringLiteral("odreczny"));
    // In free-hand mode a single tap stores one point, which is two doubles.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(800, 600));
    ASSERT_EQ(int(kreski().size()), bylo + 2);
    EXPECT_EQ(kreski().back().pts.size(), 2u);

    // The eraser takes the polyline touched near its middle vertex.
    const int64_t lamana = kreski()[bylo].id;
    strona->wybierzZMenu(QStringLiteral("erase"));
    ASSERT_TRUE(strona->stan().tryby.gumka);
    // (400,525) is 5 px below the middle vertex (400,520), so the polyline is erased rather than
    // the dot at (800,600).
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(400, 525));
    ASSERT_EQ(int(kreski().size()), bylo + 1);
    for (const Stroke& s : kreski())
        EXPECT_NE(s.id, lamana);
    // Ctrl+Z brings it back, the menu's undo takes the highest id (the dot).
    QTest::keyClick(vp(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(int(kreski().size()), bylo + 2);
    strona->wybierzZMenu(QStringLiteral("undo"));
    ASSERT_EQ(int(kreski().size()), bylo + 1);
    EXPECT_EQ(kreski().back().id, lamana);
    // The file on disk follows the undo as well: the polyline is back and the dot is gone.
    EXPECT_EQ(int(loadPlanStrokes(pdf).size()), bylo + 1);
}

TEST_F(PisakNaPlanie, SkalaZDwochPunktowZapisujeSieWJsonie)
{
    otworz();
    // "Skaluj" in the rooms panel of the main menu.
    strona->wybierzZMenu(QStringLiteral("pomieszczenia"));
    QPushButton* skaluj = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                if (auto* b = w->findChild<QPushButton*>(QStringLiteral("skaluj")))
                    skaluj = b;
        return skaluj != nullptr;
    }, 5000));
    ASSERT_TRUE(skaluj->isEnabled());
    skaluj->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return strona->stan().tryby.skalowanie; }, 5000));
    // Scaling starts while rooms mode stays on.
    ASSERT_TRUE(strona->stan().tryby.trybPomieszczen);
    const QPointF a = pdfW(QPoint(300, 400));
    const QPointF b = pdfW(QPoint(700, 400));
    // d is the segment length in PDF points between the two clicks; the stored scale must be d /
    // 3.42 points per metre.
    const double d = std::hypot(b.x() - a.x(), b.y() - a.y());
    // Letters first: the dialog stays with its error; then a length with a comma.
    bool blad = false;
    gdyDialog(QStringLiteral("dlugoscOdcinka"), [&](QDialog* dlg) {
        auto* pole = dlg->findChild<QLineEdit*>(QStringLiteral("dlugosc"));
        pole->setText(QStringLiteral("abc"));
        dlg->findChild<QPushButton*>(QStringLiteral("ustawSkale"))->click();
        auto* l = dlg->findChild<QLabel*>(QStringLiteral("blad"));
        // Read before the second entry, while the dialog still shows its error.
        blad = dlg->isVisible() && l->isVisible() && l->text() == QStringLiteral("Podaj liczbę większą od zera");
        // The minus sign is dropped, so the length counts as 3.42, just as metry turns "-3,5" into
        // 3.5.
        pole->setText(QStringLiteral("-3,42"));
        dlg->findChild<QPushButton*>(QStringLiteral("ustawSkale"))->click();
    });
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(300, 400));
    EXPECT_EQ(ostatniKomunikat(), QStringLiteral("Skala: teraz drugi koniec odcinka"));
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(700, 400));
    // The length dialog opens after the second click, and scaling ends once a length is accepted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strona->stan().tryby.skalowanie; }, 10000));
    EXPECT_TRUE(blad);
    ASSERT_TRUE(strona->stan().plan()->dane.skalaPtNaMetr);
    EXPECT_NEAR(*strona->stan().plan()->dane.skalaPtNaMetr, d / 3.42, 1e-9);
    EXPECT_TRUE(ostatniKomunikat().startsWith(QStringLiteral("Skala ustawiona — Skala 1:")));
    QFile f(notesJson(pdf));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The scale is stored in the plan's notes JSON under skala_pt_na_metr.
    EXPECT_TRUE(f.readAll().contains("\"skala_pt_na_metr\""));
}

TEST_F(PisakNaPlanie, ListaRysunkowSzukaIPrzechodziDoLinii)
{
    otworz();
    // Adds a stroke through the session's command path with the next id from the counter, and
    // returns that id.
    auto dodaj = [&](int stronaKreski, std::vector<double> pts, const QString& nazwa) {
        Stroke s;
        s.id = strona->stan().plan()->dane.licznikRysunkow + 1;
        s.page = stronaKreski;
        s.pts = std::move(pts);
        s.color = 0xFF2E7D32;
        s.width = 1.4;
        s.nazwa = nazwa;
        strona->stan().sesja().wykonaj(dodajRysunek(s));
        return s.id;
    };
    const int64_t bez = dodaj(1, {100, 100, 200, 100}, {});
    const int64_t wl = dodaj(1, {300, 300, 400, 300, 400, 400}, QStringLiteral("WL-3"));
    // Page 500 does not exist in the sample plan, yet the stroke is still listed.
    const int64_t brak = dodaj(500, {10, 10, 20, 20}, QStringLiteral("Na stronie 500"));
    QVector<int64_t> wszystkie, szukane;
    QString pusto;
    gdyDialog(QStringLiteral("kreskiLista"), [&](QDialog* d) {
        auto* l = static_cast<KreskiDialog*>(d);
        // The ids in list order, before any search.
        wszystkie = l->ids();
        // The search ignores case, so "wl-3" finds WL-3.
        l->szukaj()->setText(QStringLiteral("wl-3"));
        szukane = l->ids();
        l->szukaj()->setText(QStringLiteral("zzz"));
        // The empty-result label is found by its text among the labels visible in the dialog.
        for (QLabel* e : l->findChildren<QLabel*>())
            if (e->isVisibleTo(l) && e->text().startsWith(QStringLiteral("Nic nie pasuje")))
                pusto = e->text();
        // Clearing the search restores every row, so the WL-3 row can be found.
        l->szukaj()->clear();
        // "Pokaż na planie" of the WL-3 row.
        for (int i = 0; i < l->lista()->count(); ++i) {
            // Rows are matched by the id stored under Qt::UserRole; each row's buttons live in its
            // item widget.
            if (l->lista()->item(i)->data(Qt::UserRole).toLongLong() != wl)
                continue;
            for (QPushButton* b : l->lista()->itemWidget(l->lista()->item(i))->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Pokaż na planie"))
                    b->click();
        }
    });
    // Opens the list from the main menu; the queued action above runs inside the dialog's loop.
    strona->wybierzZMenu(QStringLiteral("kreski"));
    // Named first (page 1 before page 500), then the unnamed one.
    QVector<int64_t> moje;
    // The sample plan may hold other strokes, so only this test's three are compared, in list
    // order.
    for (int64_t id : wszystkie)
        if (id == wl || id == brak || id == bez)
            moje << id;
    EXPECT_EQ(moje, (QVector<int64_t>{wl, brak, bez}));
    EXPECT_EQ(szukane, (QVector<int64_t>{wl}));
    EXPECT_EQ(pusto, QStringLiteral("Nic nie pasuje do „zzz”"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ostatniKomunikat() == QStringLiteral("WL-3 — strona 1"); }, 5000));
    // Jumping to a line zooms to twice the fit-width zoom of page 1 and highlights the line.
    EXPECT_NEAR(widok().zoom(), 2 * widok().zoomDoSzerokosci(1), 1e-9);
    EXPECT_EQ(strona->pisak().pisak().podswietlona, wl);
    // For a stroke on a page the plan lacks, the jump only reports the missing page.
    strona->pisak().skokDoKreski(brak);
    EXPECT_EQ(ostatniKomunikat(), QStringLiteral("Na stronie 500: brak strony 500 w planie"));
}
} // namespace
