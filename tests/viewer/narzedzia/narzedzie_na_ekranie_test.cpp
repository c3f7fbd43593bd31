// A tool that the view and the screen know nothing about, registered from outside: it gets the
// pointer in page space on every rotation and page box, owns its drags, paints its layer where
// the PDF itself puts the point, and hears the screen's mode switches.

#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"
#include "falszywe_narzedzie.h"
#include "tests/viewer/pdf_testowy.h"
#include "tests/support/qt_app.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using R = RodzajZdarzenia;

// Pages with every quarter turn, boxes that do not start at (0, 0) and a crop box inside the
// media box; each with a black mark at a point off its centre in both axes.
struct Strona {
    StronaTestowa s;
    QPointF punkt;
};

QVector<Strona> strony()
{
    auto strona = [](QRectF media, QRectF crop, int rotate) {
        Strona w;
        w.s.media = media;
        w.s.crop = crop;
        w.s.rotate = rotate;
        const QRectF pole = crop.isEmpty() ? media : crop;
        w.punkt = pole.center() + QPointF(pole.width() / 5, pole.height() / 7);
        w.s.znaczniki = {w.punkt};
        return w;
    };
    return {
        strona({0, 0, 600, 800}, {}, 0),
        strona({50, 70, 550, 470}, {}, 90),
        strona({0, 0, 600, 800}, {40, 60, 460, 640}, 180),
        strona({-30, 20, 500, 400}, {10, 40, 300, 300}, 270),
    };
}

struct Aplikacja {
    Aplikacja() { ensureQtApp(); }
};

struct Widok : Aplikacja {
    WidokStron w;
    explicit Widok(const QByteArray& pdf)
    {
        w.resize(800, 600);
        w.show();
        QSignalSpy spy(&w, &WidokStron::wczytano);
        w.wczytaj(pdf, 1);
        EXPECT_TRUE(spy.wait(20000));
    }
    QPointF wUkladzie(int strona, QPointF pdf) const
    {
        return w.prostokatyStron()[strona - 1].topLeft() + w.ukladStrony(strona).naEkran(pdf);
    }
    QPoint naWidok(int strona, QPointF pdf) const { return (wUkladzie(strona, pdf) - w.pozycja()).toPoint(); }
    // The stored point in the middle of the view, all tiles there.
    void pokaz(int strona, QPointF pdf)
    {
        const QSizeF v = w.viewport()->size();
        w.przejdzDo(wUkladzie(strona, pdf) - QPointF(v.width() / 2, v.height() / 2), w.zoom());
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.wszystkoNarysowane(); }, 20000));
    }
    QColor kolor(QPoint p) { return w.viewport()->grab().toImage().pixelColor(p); }
};

TEST(NarzedzieNaWidoku, ZdarzeniaIWarstwaWPrzestrzeniStronyPrzyKazdymObrocieIPudelku)
{
    const QVector<Strona> s = strony();
    QVector<StronaTestowa> opis;
    for (const Strona& x : s)
        opis.push_back(x.s);
    Widok v(pdfTestowy(opis));
    ASSERT_EQ(v.w.liczbaStron(), 4);
    FalszyweNarzedzie n;
    n.bierze = {R::Stukniecie};
    v.w.narzedzia().dodaj(&n);

    for (int i = 0; i < s.size(); ++i) {
        const int strona = i + 1;
        SCOPED_TRACE(strona);
        v.pokaz(strona, s[i].punkt);
        const QPoint gdzie = v.naWidok(strona, s[i].punkt);
        // The renderer itself draws the mark there: the view position and the stored point agree.
        EXPECT_EQ(v.kolor(gdzie), QColor(Qt::black));

        n.zdarzenia.clear();
        QTest::mouseClick(v.w.viewport(), Qt::LeftButton, Qt::ShiftModifier, gdzie);
        ASSERT_EQ(n.rodzaje(), (QVector<R>{R::Wcisniecie, R::Puszczenie, R::Stukniecie}));
        const ZdarzenieStrony& z = n.zdarzenia.back();
        EXPECT_EQ(z.strona, strona);
        EXPECT_TRUE(z.naStronie);
        EXPECT_EQ(z.uklad.cwierc, i);
        EXPECT_NEAR(z.uklad.skala, v.w.zoom(), 1e-9);
        // Within the pixel the click was rounded to.
        const double tol = 1.0 / z.uklad.skala;
        EXPECT_NEAR(z.punkt.x(), s[i].punkt.x(), tol);
        EXPECT_NEAR(z.punkt.y(), s[i].punkt.y(), tol);
        EXPECT_EQ(z.punktWidoku, QPointF(gdzie));
        EXPECT_EQ(z.przycisk, Qt::LeftButton);
        EXPECT_EQ(z.modyfikatory, Qt::ShiftModifier);
        EXPECT_EQ(z.urzadzenie, UrzadzenieWejscia::Mysz);
        EXPECT_NEAR(z.pikseleNaPunkty(14), 14 / v.w.zoom(), 1e-9);

        // Its layer covers the mark: page → view agrees with the renderer too.
        n.kwadrat.strona = strona;
        n.kwadrat.punkt = s[i].punkt;
        v.w.viewport()->repaint();
        EXPECT_EQ(v.kolor(gdzie), QColor(Qt::red));
        EXPECT_TRUE(n.kwadrat.malowane.contains(strona));
    }

    // Hovering over the grey between pages still reaches the tools, with no page.
    const QRectF r2 = v.w.prostokatyStron()[1];
    v.w.przejdzDoStrony(2);
    n.zdarzenia.clear();
    QTest::mouseMove(v.w.viewport(), (QPointF(r2.center().x(), r2.top() - 4) - v.w.pozycja()).toPoint());
    ASSERT_EQ(n.rodzaje(), (QVector<R>{R::Najechanie}));
    EXPECT_EQ(n.zdarzenia[0].strona, 0);
    EXPECT_FALSE(n.zdarzenia[0].naStronie);
}

TEST(NarzedzieNaWidoku, NarzedzieZPrzeciaganiemTrzymaStroneIWstrzymujePrzesuwanie)
{
    StronaTestowa a;
    a.media = QRectF(0, 0, 600, 800);
    Widok v(pdfTestowy({a, a}));
    v.w.przejdzDo({0, 40}, v.w.zoom() * 1.6);  // room to pan both ways
    FalszyweNarzedzie n;
    v.w.narzedzia().dodaj(&n);

    // A tool that does not take the press leaves the drag to the view: it pans.
    const QPoint start(300, 300);
    auto przeciagnij = [&](QPoint od, QPoint d) {
        QTest::mousePress(v.w.viewport(), Qt::LeftButton, {}, od);
        for (int k = 1; k <= 5; ++k)
            QTest::mouseMove(v.w.viewport(), od + d * k / 5);
        QTest::mouseRelease(v.w.viewport(), Qt::LeftButton, {}, od + d);
    };
    int pion = v.w.verticalScrollBar()->value();
    przeciagnij(start, {0, -100});
    EXPECT_NE(v.w.verticalScrollBar()->value(), pion);
    EXPECT_EQ(n.rodzaje(), (QVector<R>{R::Wcisniecie, R::Puszczenie}));

    // Taking the press, it gets every move on the page the drag started on, even past its
    // edge, and the plan stays still.
    n.zdarzenia.clear();
    n.bierze = {R::Wcisniecie};
    n.przesuwanie = false;
    v.pokaz(1, {300, 60});
    pion = v.w.verticalScrollBar()->value();
    const int poziom = v.w.horizontalScrollBar()->value();
    const QPoint naPierwszej = v.naWidok(1, {300, 60});
    const QPoint d(0, 200);  // down into the gap and onto page 2
    przeciagnij(naPierwszej, d);
    EXPECT_EQ(v.w.verticalScrollBar()->value(), pion);
    EXPECT_EQ(v.w.horizontalScrollBar()->value(), poziom);
    const QVector<R> r = n.rodzaje();
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r.front(), R::Wcisniecie);
    EXPECT_EQ(r.back(), R::Puszczenie);
    for (const ZdarzenieStrony& z : n.zdarzenia)
        EXPECT_EQ(z.strona, 1);
    const ZdarzenieStrony& ostatni = n.zdarzenia.back();
    EXPECT_FALSE(ostatni.naStronie);
    EXPECT_NEAR(ostatni.punkt.x(), 300, 1.0);
    EXPECT_NEAR(ostatni.punkt.y(), 60 - 200 / v.w.zoom(), 1.0);  // below the page: y < 0

    // A drag that no tool takes does not pan either while the tool says so.
    n.bierze.clear();
    przeciagnij(start, {0, -100});
    EXPECT_EQ(v.w.verticalScrollBar()->value(), pion);

    // Long press, secondary click and keys reach it too; taken, the view does nothing of its own.
    n.zdarzenia.clear();
    n.bierze = {R::DlugieNacisniecie, R::KlikWtorny};
    QTest::mousePress(v.w.viewport(), Qt::LeftButton, {}, start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return n.rodzaje().contains(R::DlugieNacisniecie); }, 5000));
    // The long press's taker holds the rest of the gesture: a drag now is its, not a pan.
    QTest::mouseMove(v.w.viewport(), start + QPoint(0, 60));
    QTest::mouseRelease(v.w.viewport(), Qt::LeftButton, {}, start + QPoint(0, 60));
    EXPECT_EQ(n.rodzaje(), (QVector<R>{R::Wcisniecie, R::DlugieNacisniecie, R::Ruch, R::Puszczenie}));
    EXPECT_EQ(v.w.verticalScrollBar()->value(), pion);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, start, v.w.viewport()->mapToGlobal(start));
    QCoreApplication::sendEvent(v.w.viewport(), &menu);
    EXPECT_EQ(n.rodzaje().back(), R::KlikWtorny);

    n.wToku = true;
    QTest::keyClick(&v.w, Qt::Key_Escape);
    EXPECT_EQ(n.anulowania, 1);
    EXPECT_FALSE(n.wToku);
    n.klawiszeBrane = {Qt::Key_Plus};
    const double zoom = v.w.zoom();
    QTest::keyClick(&v.w, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(v.w.zoom(), zoom);  // the tool took Ctrl++ before the view's zoom
    EXPECT_EQ(n.klawisze.back(), Qt::Key_Plus);
}

class BezInnych : public BlokadaPlanu {
public:
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override {}
};

TEST(NarzedzieNaEkranie, RejestrowaneZZewnatrzDostajePrzelaczeniaTrybow)
{
    ensureQtApp();
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("KelvaroTest"));
    QCoreApplication::setApplicationName(QStringLiteral("narzedzie_na_ekranie_test"));
    QSettings().clear();
    const QString pdf = dir.filePath(QStringLiteral("Parter.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdfTestowy({strony()[1].s}));
    }
    ViewerPage ekran(pdf, std::make_unique<BezInnych>());
    ekran.resize(1100, 800);
    ekran.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ekran.stan().wczytany() && ekran.widok().wszystkoNarysowane(); }, 30000));

    FalszyweNarzedzie n;
    n.skutki = {Skutek::ResetEdycjiWierzcholkow, Skutek::WylaczPomiar, Skutek::ZakonczLamanaCicho};
    n.bierze = {R::Stukniecie};
    n.kwadrat.punkt = strony()[1].punkt;
    ekran.widok().narzedzia().dodaj(&n);

    // The pen toggle on, then off: each step this tool carries out reaches it, with the modes.
    QTest::mouseClick(ekran.pasek().pisak, Qt::LeftButton);
    ASSERT_TRUE(ekran.stan().tryby.pisak);
    EXPECT_EQ(n.otrzymane, (QVector<Skutek>{Skutek::ResetEdycjiWierzcholkow, Skutek::WylaczPomiar}));
    ASSERT_EQ(n.tryby.size(), 1);
    EXPECT_TRUE(n.tryby[0].pisak);
    ekran.stan().tapGuard = TapGuard();
    QTest::mouseClick(ekran.pasek().pisak, Qt::LeftButton);
    ASSERT_FALSE(ekran.stan().tryby.pisak);
    EXPECT_EQ(n.otrzymane.back(), Skutek::ZakonczLamanaCicho);

    // Its tap and its layer on the screen's page view.
    WidokStron& w = ekran.widok();
    const QPointF wUkladzie = w.prostokatyStron()[0].topLeft() + w.ukladStrony(1).naEkran(n.kwadrat.punkt);
    w.przejdzDo(wUkladzie - QPointF(200, 200), w.zoom());
    const QPoint gdzie = (wUkladzie - w.pozycja()).toPoint();
    ASSERT_TRUE(w.viewport()->rect().contains(gdzie));
    QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, gdzie);
    ASSERT_FALSE(n.zdarzenia.isEmpty());
    EXPECT_EQ(n.zdarzenia.back().rodzaj, R::Stukniecie);
    EXPECT_NEAR(n.zdarzenia.back().punkt.x(), n.kwadrat.punkt.x(), 1.0);
    EXPECT_NEAR(n.zdarzenia.back().punkt.y(), n.kwadrat.punkt.y(), 1.0);
    w.viewport()->repaint();
    EXPECT_EQ(w.viewport()->grab().toImage().pixelColor(gdzie), QColor(Qt::red));
}

} // namespace
