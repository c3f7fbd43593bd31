// The page view headless: real PDFs loaded through the worker, pointer input through QTest.

#include "app/viewer/widok_stron_ekran.h"
#include "narzedzia/falszywe_narzedzie.h"
#include "pdf_testowy.h"
#include "tests/support/qt_app.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Aplikacja {
    Aplikacja() { ensureQtApp(); }
};

struct Widok : Aplikacja {
    WidokStron w;
    explicit Widok(const QByteArray& pdf, QSize rozmiar = {800, 600})
    {
        w.resize(rozmiar);
        w.show();
        QSignalSpy spy(&w, &WidokStron::wczytano);
        w.wczytaj(pdf, 1);
        EXPECT_TRUE(spy.wait(20000));
    }
    QPoint naWidok(int strona, QPointF pdf) const
    {
        const QPointF l = w.prostokatyStron()[strona - 1].topLeft() + w.ukladStrony(strona).naEkran(pdf);
        return (l - w.pozycja()).toPoint();
    }
};

QVector<StronaTestowa> dwieStrony()
{
    StronaTestowa a;
    a.media = QRectF(0, 0, 600, 800);
    a.linki = {{QRectF(100, 600, 120, 40), QStringLiteral("zalaczniki/a.jpg")}};
    StronaTestowa b;
    b.media = QRectF(50, 70, 500, 400);
    b.rotate = 90;
    return {a, b};
}

TEST(WidokStron, DopasowanieDoSzerokosciITrafienieWStronie)
{
    Widok v(pdfTestowy(dwieStrony()));
    ASSERT_TRUE(v.w.gotowy());
    EXPECT_EQ(v.w.liczbaStron(), 2);
    // The tall page brings the vertical bar; the fit already left its place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.w.verticalScrollBar()->isVisible(); }, 5000));
    const auto r = v.w.prostokatyStron();
    EXPECT_NEAR(r[0].width(), v.w.viewport()->width() - 16, 0.5);  // fit-width with 8 px margins
    EXPECT_NEAR(r[0].left(), 8, 0.5);
    EXPECT_NEAR(r[1].top() - r[0].bottom(), 8, 1e-6);
    EXPECT_EQ(v.w.biezacaStrona(), 1);

    // A hit on page 2 (odd box, own rotation) comes back in that page's stored coordinates.
    v.w.przejdzDoStrony(2);
    EXPECT_EQ(v.w.biezacaStrona(), 2);
    const QPointF cel(300, 200);
    const auto t = v.w.trafienie(v.naWidok(2, cel));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->strona, 2);
    EXPECT_NEAR(t->punkt.x(), cel.x(), 2.0);
    EXPECT_NEAR(t->punkt.y(), cel.y(), 2.0);
    // The grey margin between pages hits nothing.
    EXPECT_FALSE(v.w.trafienie((QPointF(r[1].center().x(), r[1].top() - 4) - v.w.pozycja()).toPoint()));
}

TEST(WidokStron, LinkStukniecieDlugieNacisniecieIKlikSrodkowy)
{
    Widok v(pdfTestowy(dwieStrony()));
    QSignalSpy linki(&v.w, &WidokStron::linkAktywowany);
    FalszyweNarzedzie n;
    v.w.narzedzia().dodaj(&n);
    auto ile = [&](RodzajZdarzenia r, Qt::MouseButton b = Qt::LeftButton) {
        return std::count_if(n.zdarzenia.cbegin(), n.zdarzenia.cend(),
                             [&](const ZdarzenieStrony& z) { return z.rodzaj == r && z.przycisk == b; });
    };
    QWidget* vp = v.w.viewport();

    // A tap no tool takes opens the link under it.
    QTest::mouseClick(vp, Qt::LeftButton, {}, v.naWidok(1, {160, 620}));
    ASSERT_EQ(linki.size(), 1);
    EXPECT_EQ(linki[0][0].toString(), QStringLiteral("zalaczniki/a.jpg"));
    EXPECT_EQ(ile(RodzajZdarzenia::Stukniecie), 1);
    // A tool that takes the tap keeps it from the link.
    n.bierze = {RodzajZdarzenia::Stukniecie};
    QTest::mouseClick(vp, Qt::LeftButton, {}, v.naWidok(1, {160, 620}));
    EXPECT_EQ(linki.size(), 1);
    n.bierze.clear();

    QTest::mouseClick(vp, Qt::LeftButton, {}, v.naWidok(1, {400, 300}));
    EXPECT_EQ(ile(RodzajZdarzenia::Stukniecie), 3);

    const QPoint p = v.naWidok(1, {300, 300});
    QTest::mousePress(vp, Qt::LeftButton, {}, p);
    QTest::qWait(WidokStron::kDlugieNacisniecieMs + 150);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, p);
    EXPECT_EQ(ile(RodzajZdarzenia::DlugieNacisniecie), 1);
    EXPECT_EQ(ile(RodzajZdarzenia::Stukniecie), 3);  // a long press is not also a tap

    // The middle button clicks when it travelled at most 4 pixels.
    struct { int dx; bool klik; } t[] = {{4, true}, {5, false}, {0, true}};
    int oczekiwane = 0;
    for (const auto& k : t) {
        QTest::mousePress(vp, Qt::MiddleButton, {}, p);
        QTest::mouseRelease(vp, Qt::MiddleButton, {}, p + QPoint(k.dx, 0));
        oczekiwane += k.klik ? 1 : 0;
        EXPECT_EQ(ile(RodzajZdarzenia::Stukniecie, Qt::MiddleButton), oczekiwane) << k.dx;
    }
}

TEST(WidokStron, ZoomKolkiemTrzymaPunktPodKursoremIRysujeOstreKafle)
{
    Widok v(pdfTestowy(dwieStrony()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.w.wszystkoNarysowane(); }, 20000));
    const QPoint kursor(300, 250);
    const auto przed = v.w.trafienie(kursor);
    ASSERT_TRUE(przed);
    const double z0 = v.w.zoom();
    QWheelEvent koło(kursor, v.w.viewport()->mapToGlobal(kursor), {}, QPoint(0, 240), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v.w.viewport(), &koło);
    EXPECT_NEAR(v.w.zoom(), z0 * 1.15 * 1.15, 1e-9);
    const auto po = v.w.trafienie(kursor);
    ASSERT_TRUE(po);
    EXPECT_NEAR(po->punkt.x(), przed->punkt.x(), 1.0);
    EXPECT_NEAR(po->punkt.y(), przed->punkt.y(), 1.0);
    EXPECT_FALSE(v.w.wszystkoNarysowane());  // new zoom: the sharp tiles come later
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.w.wszystkoNarysowane(); }, 20000));

    // Position and zoom come back exactly after a reload of the same document.
    v.w.przejdzDo({40, 900}, 1.3);
    const QPointF poz = v.w.pozycja();
    QSignalSpy spy(&v.w, &WidokStron::wczytano);
    v.w.wczytaj(pdfTestowy(dwieStrony()), 2);
    ASSERT_TRUE(spy.wait(20000));
    v.w.przejdzDo(poz, 1.3);
    EXPECT_EQ(v.w.pozycja(), poz);
    EXPECT_DOUBLE_EQ(v.w.zoom(), 1.3);
}

TEST(WidokStron, ShiftZKolkiemPrzesuwaWBok)
{
    Widok v(pdfTestowy(dwieStrony()));
    v.w.przejdzDo({200, 200}, v.w.zoom() * 3);
    const int h = v.w.horizontalScrollBar()->value(), pion = v.w.verticalScrollBar()->value();
    const QPoint kursor(300, 250);
    auto kolko = [&](Qt::KeyboardModifiers m, int kroki) {
        QWheelEvent e(kursor, v.w.viewport()->mapToGlobal(kursor), {}, QPoint(0, 120 * kroki), Qt::NoButton, m,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(v.w.viewport(), &e);
    };
    kolko(Qt::ShiftModifier, -2);  // the wheel turned towards the user: right
    EXPECT_GT(v.w.horizontalScrollBar()->value(), h);
    EXPECT_EQ(v.w.verticalScrollBar()->value(), pion);
    kolko(Qt::ShiftModifier, 2);
    EXPECT_EQ(v.w.horizontalScrollBar()->value(), h);
    kolko(Qt::NoModifier, -2);  // without Shift it scrolls down as ever
    EXPECT_EQ(v.w.horizontalScrollBar()->value(), h);
    EXPECT_GT(v.w.verticalScrollBar()->value(), pion);
}

TEST(WidokStron, WarstwyRysowaneNaKazdejStronieZJejUkladem)
{
    FalszyweNarzedzie kropka;
    kropka.kwadrat.punkt = {300, 400};
    Widok v(pdfTestowy(dwieStrony()));
    v.w.narzedzia().dodaj(&kropka);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.w.wszystkoNarysowane(); }, 20000));
    const QImage img = v.w.viewport()->grab().toImage();
    EXPECT_TRUE(kropka.kwadrat.malowane.contains(1));
    EXPECT_EQ(img.pixelColor(v.naWidok(1, {300, 400})), QColor(Qt::red));
}

TEST(WidokStron, KrokZoomuPokazujeStaryObrazZanimPrzyjdaOstreKafle)
{
    StronaTestowa a;
    a.media = QRectF(0, 0, 600, 800);
    a.znaczniki = {{300, 400}, {450, 700}};
    Widok v(pdfTestowy({a, a}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.w.wszystkoNarysowane(); }, 20000));
    auto kolor = [&](QPointF pdf) { return v.w.viewport()->grab().toImage().pixelColor(v.naWidok(1, pdf)); };
    EXPECT_EQ(kolor({300, 400}), QColor(Qt::black));

    // Zoomed in around the mark: in the same frame the mark is already there, scaled from the
    // tiles of the zoom the view came from; paper stays paper.
    v.w.ustawZoom(v.w.zoom() * 2.0, v.naWidok(1, {300, 400}));
    ASSERT_FALSE(v.w.wszystkoNarysowane());
    EXPECT_EQ(kolor({300, 400}), QColor(Qt::black));
    EXPECT_EQ(kolor({330, 430}), QColor(Qt::white));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.w.wszystkoNarysowane(); }, 20000));
    EXPECT_EQ(kolor({300, 400}), QColor(Qt::black));
    EXPECT_EQ(kolor({330, 430}), QColor(Qt::white));

    // Scrolled over cached tiles the other mark comes with them, and the gap between pages is grey.
    v.w.przejdzDo(v.w.prostokatyStron()[0].topLeft() + v.w.ukladStrony(1).naEkran({450, 700}) - QPointF(100, 100),
                  v.w.zoom());
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.w.wszystkoNarysowane(); }, 20000));
    EXPECT_EQ(kolor({450, 700}), QColor(Qt::black));
    v.w.przejdzDoStrony(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.w.wszystkoNarysowane(); }, 20000));
    const QRectF r2 = v.w.prostokatyStron()[1];
    const QPoint szczelina = (QPointF(r2.center().x(), r2.top() - 4) - v.w.pozycja()).toPoint();
    ASSERT_TRUE(v.w.viewport()->rect().contains(szczelina));
    const QColor tlo = v.w.viewport()->grab().toImage().pixelColor(szczelina);
    EXPECT_EQ(tlo, QColor(0x8A, 0x8A, 0x8A));
}

// Where a fitted page is about as tall as the view, showing the vertical bar must not change
// whether it is needed: a window edge dragged through every size never leaves the view
// showing and hiding its bar for good.
TEST(WidokStron, KazdyRozmiarUstalaSieOdRazuPrzyKazdymObrocie)
{
    ensureQtApp();
    struct Licznik : QObject {
        int zmian = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            zmian += e->type() == QEvent::Resize;
            return false;
        }
    };
    for (int cwierc = 0; cwierc < 4; ++cwierc) {
        SCOPED_TRACE(cwierc);
        StronaTestowa a3;
        a3.media = QRectF(0, 0, 1190.551, 841.89);
        a3.rotate = cwierc * 90;
        Widok v(pdfTestowy({a3}));
        Licznik licznik;
        v.w.viewport()->installEventFilter(&licznik);
        const QSizeF strona = v.w.strona(1)->rozmiar();
        const int pasek = v.w.verticalScrollBar()->sizeHint().width();
        // A quarter turn more shows the same shape: every shape at one of the two heights.
        for (const int wys : {cwierc < 2 ? 600 : 610}) {
            // The width at which the page fitted to the whole width is exactly as tall as the view.
            const double krytyczna = (wys - 16) * strona.width() / strona.height() + 16;
            for (int szer = int(krytyczna) - 3; szer <= int(krytyczna) + pasek + 3; ++szer) {
                SCOPED_TRACE(QStringLiteral("%1 x %2").arg(szer).arg(wys).toStdString());
                licznik.zmian = 0;
                v.w.resize(szer, wys);
                for (int i = 0; i < 4; ++i)
                    QCoreApplication::processEvents();
                EXPECT_LE(licznik.zmian, 3);
                // Settled: nothing more happens however long the loop runs.
                licznik.zmian = 0;
                for (int i = 0; i < 4; ++i)
                    QCoreApplication::processEvents();
                EXPECT_EQ(licznik.zmian, 0);
                EXPECT_DOUBLE_EQ(v.w.zoom(), v.w.zoomDoSzerokosci(1));
                const double wysokosc = v.w.prostokatyStron()[0].height() + 16;
                EXPECT_EQ(v.w.verticalScrollBar()->isVisible(), wysokosc > v.w.viewport()->height() + 0.01);
                EXPECT_FALSE(v.w.horizontalScrollBar()->isVisible());
            }
        }
    }
}

TEST(WidokStron, ZlyPlikDajeBlad)
{
    ensureQtApp();
    WidokStron w;
    QSignalSpy blad(&w, &WidokStron::bladWczytania);
    w.wczytaj(QByteArray("%PDF-1.7\nto tylko nagłówek"), 5);
    ASSERT_TRUE(blad.wait(20000));
    EXPECT_FALSE(w.gotowy());
    EXPECT_EQ(w.biezacaStrona(), 0);
}

} // namespace
