// The pen's operations on a plan in memory: what ends up among the plan's strokes, with which
// ids and points, and the messages, for each gesture of both sub-modes and the line operations.

#include "falszywy_plan_pisaka.h"

#include "app/viewer/pisak/ink_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string_view>

namespace {

PunktyKreski pts(const FalszywyPlanPisaka& p, int i)
{
    return p.kreski()[i].pts;
}

TEST(Pisak, OdrecznyKropkaIProstaZShiftem)
{
    FalszywyPlanPisaka plan;
    Pisak pisak(plan);
    // A tap: one point, the current colour and width, the next id.
    plan.plan.dane.licznikRysunkow = 41;
    pisak.inkKropka(2, {10, 20});
    ASSERT_EQ(plan.kreski().size(), 1);
    EXPECT_EQ(plan.kreski()[0].id, 42);
    EXPECT_EQ(plan.kreski()[0].page, 2);
    EXPECT_EQ(plan.kreski()[0].color, 0xFFD32F2F);
    EXPECT_EQ(plan.kreski()[0].width, 0.7);
    EXPECT_EQ(pts(plan, 0), (PunktyKreski{10, 20}));
    EXPECT_EQ(plan.plan.dane.licznikRysunkow, 42);

    // Moves closer than 0.4 square points to the last point are dropped.
    pisak.inkStart(1, {0, 0}, false);
    EXPECT_FALSE(pisak.inkUpdate({0.5, 0.3}));  // 0.34
    EXPECT_TRUE(pisak.inkUpdate({0.6, 0.3}));   // 0.45
    EXPECT_TRUE(pisak.inkUpdate({5, 5}));
    EXPECT_TRUE(plan.kreski().size() == 1);     // nothing on the plan before the end
    pisak.inkEnd();
    EXPECT_EQ(pts(plan, 1), (PunktyKreski{0, 0, 0.6, 0.3, 5, 5}));

    // Shift held at the start: exactly two points, the second following the pointer.
    pisak.inkStart(1, {0, 0}, true);
    for (int i = 1; i < 30; ++i)
        pisak.inkUpdate({i * 3.0, i * 1.0});
    pisak.inkEnd();
    EXPECT_EQ(pts(plan, 2), (PunktyKreski{0, 0, 87, 29}));
    // The flag does not outlive its stroke.
    pisak.inkStart(1, {0, 0}, false);
    pisak.inkUpdate({5, 0});
    pisak.inkUpdate({10, 0});
    pisak.inkEnd();
    EXPECT_EQ(liczbaPunktow(pts(plan, 3)), 3);
}

TEST(Pisak, PunktowoPodwojneDotkniecieIRegulaPoltoraPunktu)
{
    struct P {
        qint64 odstepMs;
        double odstepPt;
        int kresek;       // strokes on the plan after the second tap
        int wierzcholkow; // vertices under construction after it
    } przypadki[] = {
        {300, 10, 1, 0},   // double tap: finished
        {450, 10, 0, 2},   // too slow: a vertex
        {450, 1.2, 0, 1},  // too slow and closer than 1.5 pt: ignored
        {300, 13, 0, 2},   // too far for a double tap
        {-5, 1, 0, 1},     // a clock that went back is no double tap
    };
    for (const P& p : przypadki) {
        FalszywyPlanPisaka plan;
        Pisak pisak(plan);
        pisak.punktowoTap(1, {100, 100}, 1000);
        pisak.punktowoTap(1, {100 + p.odstepPt, 100}, 1000 + p.odstepMs);
        EXPECT_EQ(plan.kreski().size(), p.kresek) << p.odstepMs << " " << p.odstepPt;
        EXPECT_EQ(pisak.wierzcholkiLamanej(), p.wierzcholkow) << p.odstepMs << " " << p.odstepPt;
    }

    FalszywyPlanPisaka plan;
    Pisak pisak(plan);
    pisak.punktowoTap(1, {0, 0}, 0);
    pisak.punktowoTap(1, {50, 0}, 1000);
    // A drag: rubber band from the last vertex, the release adds a vertex.
    pisak.punktowoStart(1, {50, 0});
    pisak.punktowoRuch({70, 30});
    ASSERT_TRUE(pisak.gumkaKoniec());
    EXPECT_EQ(*pisak.gumkaKoniec(), QPointF(70, 30));
    pisak.punktowoPuszczono({80, 40});
    EXPECT_FALSE(pisak.gumkaKoniec());
    EXPECT_EQ(pisak.wierzcholkiLamanej(), 3);
    pisak.punktowoZakoncz(false);
    ASSERT_EQ(plan.kreski().size(), 1);
    EXPECT_EQ(pts(plan, 0), (PunktyKreski{0, 0, 50, 0, 80, 40}));
    EXPECT_EQ(plan.komunikaty.last(), QStringLiteral("Punktowo: łamana z 3 punktów"));
    // One vertex: a dot; quietly: no message.
    pisak.punktowoTap(1, {5, 5}, 5000);
    pisak.punktowoZakoncz(false);
    EXPECT_EQ(plan.komunikaty.last(), QStringLiteral("Punktowo: kropka"));
    pisak.punktowoTap(1, {9, 9}, 9000);
    const auto ile = plan.komunikaty.size();
    pisak.punktowoZakoncz(true);
    EXPECT_EQ(plan.komunikaty.size(), ile);
    EXPECT_EQ(plan.kreski().size(), 3);
    // Nothing under construction: finishing adds nothing.
    pisak.punktowoZakoncz(false);
    EXPECT_EQ(plan.kreski().size(), 3);
}

TEST(Pisak, GumkaCofnijIUsuwanie)
{
    FalszywyPlanPisaka plan;
    Pisak pisak(plan);
    plan.dodaj(1, {0, 0, 100, 0});      // A
    plan.dodaj(1, {0, 10, 100, 10});    // B
    plan.dodaj(1, {0, 500, 100, 500});  // C
    // Between A and B at equal distance: A, first in the list, goes.
    EXPECT_TRUE(pisak.inkEraseAt(1, {50, 5}, 2.0));
    ASSERT_EQ(plan.kreski().size(), 2);
    EXPECT_EQ(plan.kreski()[0].id, 2);
    // 16 px at 2 px/pt is 8 pt: 8 pt away is not close enough.
    EXPECT_FALSE(pisak.inkEraseAt(1, {50, 18}, 2.0));
    EXPECT_FALSE(pisak.inkEraseAt(2, {50, 10}, 2.0));
    EXPECT_EQ(plan.kreski().size(), 2);

    // Undo after straightening A' (a converted stroke keeps its id): C, the highest id, goes.
    FalszywyPlanPisaka p2;
    Pisak pisak2(p2);
    PunktyKreski slad;
    for (int i = 0; i < 20; ++i)
        slad.insert(slad.end(), {i * 5.0, 0});
    p2.dodaj(1, slad);
    p2.dodaj(1, {0, 50, 10, 50});
    p2.dodaj(1, {0, 90, 10, 90});
    pisak2.kreskaPunktowo(1);
    EXPECT_EQ(liczbaPunktow(pts(p2, 0)), 2);
    pisak2.inkUndo();
    ASSERT_EQ(p2.kreski().size(), 2);
    EXPECT_EQ(p2.kreski()[0].id, 1);
    EXPECT_EQ(p2.kreski()[1].id, 2);

    // Clearing one page, then all; the messages say what happened.
    FalszywyPlanPisaka p3;
    Pisak pisak3(p3);
    p3.dodaj(1, {0, 0});
    p3.dodaj(2, {0, 0});
    p3.dodaj(2, {1, 1});
    EXPECT_EQ(pisak3.clearStrokes(3), 0);
    EXPECT_EQ(p3.komunikaty.last(), QStringLiteral("Strona 3 nie ma rysunków"));
    EXPECT_EQ(pisak3.clearStrokes(2), 2);
    EXPECT_EQ(p3.komunikaty.last(), QStringLiteral("Usunięto 2 rys. ze strony 2"));
    EXPECT_EQ(pisak3.clearStrokes(std::nullopt), 1);
    EXPECT_EQ(p3.komunikaty.last(), QStringLiteral("Usunięto 1 rys. z całego planu"));
    EXPECT_TRUE(p3.kreski().isEmpty());
    EXPECT_EQ(pisak3.clearStrokes(std::nullopt), 0);
    EXPECT_EQ(p3.komunikaty.last(), QStringLiteral("Brak rysunków w planie"));
    pisak3.inkUndo();  // nothing to undo: nothing happens
    EXPECT_EQ(p3.historia.size(), 2u);
}

TEST(Pisak, ZepsuteKreskiZostajaNietkniete)
{
    // Odd counts, NaN and missing pages are kept as they are and never hit.
    FalszywyPlanPisaka plan;
    Pisak pisak(plan);
    plan.dodaj(1, {0, 0, 100, 0, 7});
    plan.dodaj(1, {std::numeric_limits<double>::quiet_NaN(), 0, 100, 0});
    plan.dodaj(500, {0, 0, 100, 0});
    EXPECT_FALSE(pisak.inkEraseAt(1, {50, 0}, 1));
    EXPECT_FALSE(pisak.inkKursorRuch(1, {50, 0}, UkladStrony(600, 800, 0, 1), false));
    pisak.kreskaPunktowo(1);
    EXPECT_EQ(pts(plan, 0).size(), 5u);
    EXPECT_EQ(plan.kreski().size(), 3);
}

TEST(Pisak, UsunINazwijIPrzywroc)
{
    FalszywyPlanPisaka plan;
    Pisak pisak(plan);
    plan.dodaj(1, {0, 0, 10, 0}, QStringLiteral("WL-1"));
    plan.dodaj(1, {0, 5, 10, 5});
    const auto usunieta = pisak.kreskaUsun(1);
    ASSERT_TRUE(usunieta);
    EXPECT_EQ(plan.komunikaty.last(), QStringLiteral("Kreskę usunięto"));
    pisak.kreskaPrzywroc(*usunieta);
    ASSERT_EQ(plan.kreski().size(), 2);
    EXPECT_EQ(plan.kreski()[1], *usunieta);  // at the end, with its id, name and points

    pisak.kreskaNazwij(2, QStringLiteral("  kabel 3x2,5  "));
    EXPECT_EQ(plan.kreski()[0].nazwa, QStringLiteral("kabel 3x2,5"));
    EXPECT_EQ(plan.komunikaty.last(), QStringLiteral("Linia nazwana „kabel 3x2,5”"));
    const auto ile = plan.historia.size();
    pisak.kreskaNazwij(2, QStringLiteral("kabel 3x2,5 "));  // unchanged: nothing done
    EXPECT_EQ(plan.historia.size(), ile);
    pisak.kreskaNazwij(2, {});
    EXPECT_EQ(plan.komunikaty.last(), QStringLiteral("Nazwa zdjęta"));

    pisak.kreskaPunktowo(2);
    EXPECT_EQ(plan.komunikaty.last(), QStringLiteral("Ta kreska to już łamana — 2 punktów"));
}

TEST(Pisak, EdycjaPunktow)
{
    FalszywyPlanPisaka plan;
    Pisak pisak(plan);
    plan.dodaj(1, {0, 0, 100, 0, 100, 100});
    pisak.kreskaEdycjaStart(1);
    ASSERT_EQ(pisak.edytowana(), 1);
    // 22 px at 2 px/pt: 11 pt.
    pisak.kreskaPunktStart(1, {112, 0}, 2);
    EXPECT_EQ(pisak.trzymany(), -1);
    pisak.kreskaPunktStart(1, {105, 5}, 2);
    EXPECT_EQ(pisak.trzymany(), 1);
    pisak.kreskaPunktRuch({120, 30});
    EXPECT_EQ(pisak.punktyWidoczne(plan.kreski()[0]), (PunktyKreski{0, 0, 120, 30, 100, 100}));
    EXPECT_EQ(pts(plan, 0), (PunktyKreski{0, 0, 100, 0, 100, 100}));  // the plan changes on release
    pisak.kreskaPunktKoniec();
    EXPECT_EQ(pts(plan, 0), (PunktyKreski{0, 0, 120, 30, 100, 100}));
    pisak.kreskaPunktStart(1, {0, 0}, 2);
    pisak.kreskaPunktRuch({-10, -10});
    pisak.kreskaPunktKoniec();
    // "Cofnij zmiany": the points as they were when the edit started.
    pisak.kreskaEdycjaZamknij(true);
    EXPECT_EQ(pts(plan, 0), (PunktyKreski{0, 0, 100, 0, 100, 100}));
    EXPECT_EQ(plan.komunikaty.last(), QStringLiteral("Zmiany punktów cofnięte"));
    EXPECT_FALSE(pisak.edytowana());
    // "Gotowe" keeps the moves.
    pisak.kreskaEdycjaStart(1);
    pisak.kreskaPunktStart(1, {100, 100}, 2);
    pisak.kreskaPunktRuch({90, 90});
    pisak.kreskaPunktKoniec();
    pisak.kreskaEdycjaZamknij(false);
    EXPECT_EQ(pts(plan, 0), (PunktyKreski{0, 0, 100, 0, 90, 90}));
    // Each release was one command: undo walks back through them.
    plan.cofnij();
    EXPECT_EQ(pts(plan, 0), (PunktyKreski{0, 0, 100, 0, 100, 100}));
}

TEST(Pisak, HoverTylkoPrzyKresce)
{
    FalszywyPlanPisaka plan;
    Pisak pisak(plan);
    plan.dodaj(1, {0, 0, 100, 0});
    const UkladStrony u(600, 800, 0, 1);
    EXPECT_TRUE(pisak.inkKursorRuch(1, {50, 10}, u, false));
    EXPECT_FALSE(pisak.inkKursorRuch(1, {51, 10}, u, false));  // moved less than 1.5 pt
    EXPECT_TRUE(pisak.inkKursorRuch(1, {53, 10}, u, false));
    EXPECT_TRUE(pisak.inkKursorRuch(1, {50, 30}, u, false));  // nothing within 18 px: cleared
    EXPECT_FALSE(pisak.hover());
    pisak.inkKursorRuch(1, {50, 10}, u, false);
    EXPECT_TRUE(pisak.inkKursorRuch(1, {50, 10}, u, true));  // the eraser clears it
    EXPECT_FALSE(pisak.hover());
}

TEST(Pisak, SkalaZDwochPunktow)
{
    SkalaZOdcinka s;
    QString k;
    s.skalaStart();
    EXPECT_FALSE(s.skalaDotknij(2, {0, 0}, &k));
    EXPECT_EQ(k, QStringLiteral("Skala: teraz drugi koniec odcinka"));
    EXPECT_FALSE(s.skalaDotknij(3, {100, 0}, &k));
    EXPECT_EQ(k, QStringLiteral("Odcinek wskazujesz na stronie 2 — anuluj, żeby zacząć na innej stronie"));
    EXPECT_EQ(s.punkty().size(), 1);
    // 1.5 pt: too short; the picking goes on with no points.
    EXPECT_TRUE(s.skalaDotknij(2, {1.5, 0}, &k));
    EXPECT_FALSE(s.skalaZmierz(&k));
    EXPECT_EQ(k, QStringLiteral("Odcinek jest za krótki — dotknij dwóch różnych punktów"));
    EXPECT_TRUE(s.trwa());
    EXPECT_TRUE(s.punkty().isEmpty());
    s.skalaDotknij(3, {0, 0}, &k);
    EXPECT_TRUE(s.skalaDotknij(3, {283.465, 0}, &k));
    EXPECT_DOUBLE_EQ(*s.skalaZmierz(&k), 283.465);
    const auto skala = s.skalaWynik(10.0, &k);
    ASSERT_TRUE(skala);
    EXPECT_DOUBLE_EQ(*skala, 28.3465);
    EXPECT_EQ(k, QStringLiteral("Skala ustawiona — Skala 1:100 · 1 cm = 1 m · 28,3 pt/m"));
    EXPECT_FALSE(s.trwa());
    s.skalaStart();
    s.skalaDotknij(1, {0, 0}, &k);
    s.skalaDotknij(1, {50, 0}, &k);
    EXPECT_FALSE(s.skalaWynik(std::nullopt, &k));
    EXPECT_EQ(k, QStringLiteral("Skalowanie przerwane — skala bez zmian"));
    EXPECT_EQ(s.skalaAnuluj(), QStringLiteral("Skalowanie anulowane"));
}
// The application the layer paints with (fonts).
void aplikacja()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char a0[] = "pisak_test";
        static char* argv[] = {a0, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// The ink layer keeps a page's strokes as a picture between frames: after every kind of change
// it shows what a layer painting the plan afresh shows.
TEST(InkPainter, KeptPictureFollowsEveryChange)
{
    aplikacja();
    FalszywyPlanPisaka plan;
    Pisak pisak(plan);
    TrybyWidoku tryby;
    InkPainter trwaly(plan, pisak, tryby);
    const UkladStrony uklad(200, 150, 0, 2.0);
    const auto klatka = [&](InkPainter& w) {
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        w.rysuj(p, 1, uklad);
        return img;
    };
    const auto jakSwieza = [&](const char* co) {
        const QImage kept = klatka(trwaly);
        InkPainter swiezy(plan, pisak, tryby);
        EXPECT_TRUE(kept == klatka(swiezy)) << co;
        return kept;
    };
    plan.dodaj(1, {10, 10, 100, 10, 100, 80}, QStringLiteral("Kabel"));
    plan.dodaj(1, {20, 120, 180, 120});
    plan.dodaj(2, {10, 10, 150, 100});
    const QImage pierwsza = jakSwieza("first frame");
    EXPECT_TRUE(pierwsza == klatka(trwaly)) << "unchanged frames stay alike";
    plan.plan.dane.strokes[0].pts[2] = 150;
    const QImage poPunkcie = jakSwieza("a point moved in place");
    EXPECT_FALSE(poPunkcie == pierwsza) << "the change is visible";
    plan.plan.dane.strokes[1].color = 0xFF2E7D32;
    jakSwieza("colour changed in place");
    pisak.kreskaNazwij(plan.kreski()[1].id, QStringLiteral("Rura"));
    jakSwieza("named");
    pisak.inkStart(1, {30, 30}, false);
    pisak.inkUpdate({60, 50});
    jakSwieza("a stroke in progress");
    pisak.inkEnd();
    jakSwieza("a stroke added");
    plan.cofnij();
    jakSwieza("undone");
    pisak.podswietlona = plan.kreski()[0].id;
    jakSwieza("highlighted");
    pisak.podswietlona.reset();
    jakSwieza("highlight off");
    (void)pisak.kreskaUsun(plan.kreski()[0].id);
    jakSwieza("deleted");
    plan.plan.dane.strokes.clear();
    const QImage pusta = jakSwieza("all cleared");
    QImage biala(400, 300, QImage::Format_ARGB32_Premultiplied);
    biala.fill(Qt::white);
    EXPECT_TRUE(pusta == biala);
}

struct KadrKresek {
    double zoom = 1;
    int cwierc = 0;
    QPoint przesuniecie;
    double dpr = 1;
};

// A 640 x 480 screen over a 600 x 400 page, as the view paints a layer: moved to the page's
// corner and clipped to it.
QImage klatkaKresek(InkPainter& w, const KadrKresek& k)
{
    QImage img(int(640 * k.dpr), int(480 * k.dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(k.dpr);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(k.przesuniecie);
    const UkladStrony u(k.cwierc % 2 ? 400 : 600, k.cwierc % 2 ? 600 : 400, k.cwierc, k.zoom);
    p.setClipRect(QRectF(0, 0, u.szer * u.skala, u.wys * u.skala));
    w.rysuj(p, 1, u);
    return img;
}

// Frames, each after the worker's picture is taken, until the strokes are sharp and the worker
// is done (at most a coarse picture, what is on screen, the rest, and one given up); the last
// frame.
QImage doOstrej(InkPainter& w, const KadrKresek& k)
{
    QImage img = klatkaKresek(w, k);
    for (int i = 0; i < 5 && (!w.ostry() || w.pracuje()); ++i) {
        w.czekaj();
        img = klatkaKresek(w, k);
    }
    return img;
}

// Pixels where any channel differs by more than `tol`.
int rozneKreski(const QImage& a, const QImage& b, int tol)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > tol || std::abs(qGreen(p) - qGreen(q)) > tol ||
                 std::abs(qBlue(p) - qBlue(q)) > tol;
        }
    return n;
}

// 400 free-hand strokes over the page (some named, some of one point, some on page 2) and one of
// 3,000 points, simplified when drawn.
void planKresek(FalszywyPlanPisaka& plan)
{
    std::mt19937 los(5);
    std::uniform_real_distribution<double> x(10, 560), y(10, 370), krok(-3, 3);
    for (int i = 0; i < 400; ++i) {
        std::vector<double> pts;
        double px = x(los), py = y(los);
        const int n = i % 37 == 0 ? 1 : 30;
        for (int k = 0; k < n; ++k) {
            pts.push_back(px);
            pts.push_back(py);
            px += 1 + std::abs(krok(los));
            py += krok(los);
        }
        Stroke s = plan.dodaj(i % 41 == 0 ? 2 : 1, pts, i % 25 == 0 ? QStringLiteral("Linia %1").arg(i) : QString());
        plan.plan.dane.strokes.last().color = i % 2 ? 0xFFD32F2F : 0xFF2E7D32;
        plan.plan.dane.strokes.last().width = i % 3 ? 0.7 : 1.6;
    }
    std::vector<double> dluga;
    for (int k = 0; k < 3000; ++k) {
        const double a = 2 * M_PI * k / 3000;
        dluga.push_back(300 + 150 * std::cos(a) * (1 + 0.05 * std::sin(40 * a)));
        dluga.push_back(200 + 120 * std::sin(a));
    }
    plan.dodaj(1, dluga, QStringLiteral("Obwód"));
}

struct PrzypadekKresek {
    const char* nazwa;
    std::vector<KadrKresek> przed;  // painted first, each until sharp
    KadrKresek kadr;                // the frame compared
    std::function<void(FalszywyPlanPisaka&, Pisak&)> zmiana;  // made just before it
    // The very next frame must be sharp (a change, a pan at the same zoom); a turn or another
    // device ratio has nothing to stand in, and the page's many points are left to the worker.
    bool odRazu;
};

// Whatever the kept pictures went through, a frame once sharp shows what painting every stroke
// directly shows.
TEST(InkPainter, EveryFrameAsIfEachStrokeWerePaintedDirectly)
{
    aplikacja();
    const KadrKresek caly{1.0, 0, {10, 20}};
    const KadrKresek gleboko{14.0, 0, {-3000, -2000}};
    const auto id = [](FalszywyPlanPisaka& p, int i) { return p.kreski()[i].id; };
    const std::vector<PrzypadekKresek> przypadki = {
        {"first frame", {}, caly, nullptr, false},
        {"pan", {caly}, {1.0, 0, {-37, -23}}, nullptr, true},
        {"quarter turn", {caly}, {1.0, 1, {5, 5}}, nullptr, false},
        {"half turn and zoom", {caly}, {1.3, 2, {-60, -30}}, nullptr, false},
        {"zoom in", {caly}, {1.37, 0, {-50, -20}}, nullptr, false},
        {"zoom out", {{1.37, 0, {-50, -20}}}, {0.8, 0, {0, 0}}, nullptr, false},
        {"two device pixels a pixel", {caly}, {1.0, 0, {10, 20}, 2.0}, nullptr, false},
        {"deep zoom, a window of the page", {caly}, gleboko, nullptr, false},
        {"pan inside the window", {caly, gleboko}, {14.0, 0, {-3100, -2050}}, nullptr, true},
        {"pan out of the window", {caly, gleboko}, {14.0, 0, {-6500, -4300}}, nullptr, false},
        {"deep zoom turned", {{14.0, 1, {-2000, -3000}}}, {14.0, 1, {-2040, -3020}}, nullptr, true},
        {"added", {caly}, caly, [](FalszywyPlanPisaka& p, Pisak&) { p.dodaj(1, {40, 40, 300, 260, 500, 60}); }, true},
        {"drawn with the pen", {caly}, caly,
         [](FalszywyPlanPisaka&, Pisak& s) {
             s.inkStart(1, {30, 30}, false);
             s.inkUpdate({120, 90});
             s.inkUpdate({200, 95});
             s.inkEnd();
         },
         true},
        {"removed", {caly}, caly, [&](FalszywyPlanPisaka& p, Pisak& s) { (void)s.kreskaUsun(id(p, 7)); }, true},
        {"removed and undone", {caly}, caly,
         [&](FalszywyPlanPisaka& p, Pisak& s) {
             (void)s.kreskaUsun(id(p, 7));
             p.cofnij();
         },
         true},
        {"point moved in place", {caly}, caly, [](FalszywyPlanPisaka& p, Pisak&) { p.plan.dane.strokes[3].pts[1] += 30; }, true},
        {"renamed", {caly}, caly, [&](FalszywyPlanPisaka& p, Pisak& s) { s.kreskaNazwij(id(p, 10), QStringLiteral("Rura")); }, true},
        {"highlighted", {caly}, caly, [&](FalszywyPlanPisaka& p, Pisak& s) { s.podswietlona = id(p, 12); }, true},
        {"stacking changed", {caly}, caly, [](FalszywyPlanPisaka& p, Pisak&) { p.plan.dane.strokes.swapItemsAt(1, 200); }, true},
        {"long stroke moved", {caly}, caly,
         [](FalszywyPlanPisaka& p, Pisak&) {
             for (size_t i = 0; i < p.plan.dane.strokes.last().pts.size(); i += 2)
                 p.plan.dane.strokes.last().pts[i] += 20;
         },
         true},
        {"all cleared", {caly}, caly, [](FalszywyPlanPisaka& p, Pisak&) { p.plan.dane.strokes.clear(); }, true},
        {"change at deep zoom", {caly, gleboko}, gleboko,
         [](FalszywyPlanPisaka& p, Pisak&) { p.dodaj(1, {215, 245, 225, 235, 240, 230}); }, true},
    };
    for (const PrzypadekKresek& c : przypadki) {
        SCOPED_TRACE(c.nazwa);
        FalszywyPlanPisaka plan;
        planKresek(plan);
        Pisak pisak(plan);
        TrybyWidoku tryby;
        InkPainter w(plan, pisak, tryby);
        for (const KadrKresek& k : c.przed)
            doOstrej(w, k);
        const QImage przed = klatkaKresek(w, c.kadr);
        if (c.zmiana)
            c.zmiana(plan, pisak);
        QImage img = klatkaKresek(w, c.kadr);
        if (c.odRazu) {
            EXPECT_TRUE(w.ostry());
        } else {
            EXPECT_FALSE(w.ostry()) << "a picture of another zoom stands in first";
            img = doOstrej(w, c.kadr);
            EXPECT_TRUE(w.ostry());
        }
        InkPainter bez(plan, pisak, tryby);
        bez.bezObrazow = true;
        const QImage wzor = klatkaKresek(bez, c.kadr);
        EXPECT_LT(rozneKreski(img, wzor, 6), 12) << "as painted directly";
        EXPECT_EQ(rozneKreski(img, wzor, 40), 0);
        if (c.zmiana && std::string_view(c.nazwa) == "removed and undone") {
            EXPECT_EQ(rozneKreski(przed, img, 40), 0) << "back as it was";
        } else if (c.zmiana) {
            EXPECT_GT(rozneKreski(przed, img, 40), 20) << "the change is seen in the next frame";
        }
    }
}

// What a picture of zoom `stary` standing in shows in frame `k` (page 600 x 400, not turned):
// the strokes painted directly at that zoom, stretched by nearest pixels as Qt stretches a picture.
QImage rozciagnietaKresek(InkPainter& bez, double stary, const KadrKresek& k)
{
    const double r = stary / k.zoom;
    const QRectF ekran = QRectF(-k.przesuniecie.x(), -k.przesuniecie.y(), 640, 480).intersected(QRectF(0, 0, 600 * k.zoom, 400 * k.zoom));
    // Device pixels of the page as shown at the old zoom that the screen's pixels take.
    const QRect zrodlo = QRectF(ekran.topLeft() * k.dpr * r, ekran.size() * k.dpr * r).toAlignedRect().adjusted(-2, -2, 2, 2);
    QImage obraz(zrodlo.size(), QImage::Format_ARGB32_Premultiplied);
    obraz.fill(Qt::transparent);
    obraz.setDevicePixelRatio(k.dpr);
    {
        QPainter p(&obraz);
        p.translate(-QPointF(zrodlo.topLeft()) / k.dpr);
        bez.rysuj(p, 1, UkladStrony(600, 400, 0, stary));
    }
    QImage img(int(640 * k.dpr), int(480 * k.dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(k.dpr);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(k.przesuniecie);
    p.setClipRect(QRectF(0, 0, 600 * k.zoom, 400 * k.zoom));
    const double m = 1 / (r * k.dpr);
    p.drawImage(QRectF(zrodlo.x() * m, zrodlo.y() * m, zrodlo.width() * m, zrodlo.height() * m), obraz);
    return img;
}

// The sample strokes with a painter of pictures, painted sharp at each of `przed` in turn, and
// one that paints directly, to compare with.
struct ScenaKresek {
    struct PlanZKreskami : FalszywyPlanPisaka {
        PlanZKreskami() { planKresek(*this); }
    };
    PlanZKreskami plan;
    Pisak pisak{plan};
    TrybyWidoku tryby;
    InkPainter w{plan, pisak, tryby};
    InkPainter bez{plan, pisak, tryby};
    explicit ScenaKresek(const std::vector<KadrKresek>& przed)
    {
        bez.bezObrazow = true;
        for (const KadrKresek& k : przed)
            doOstrej(w, k);
    }
};

// Right after a zoom step the frame shows the picture of the zoom left stretched, never blank;
// the frames until the sharp picture comes show the same, stretched once, and follow a change of
// the strokes or a pan; then the sharp frame is as if painted directly.
TEST(InkPainter, ZoomStepShowsTheOldPictureStretchedUntilSharp)
{
    aplikacja();
    struct Przypadek {
        const char* nazwa;
        std::vector<KadrKresek> przed;  // painted first, each until sharp; the last one's zoom stands in
        KadrKresek kadr;
        QPoint pan;  // the frame panned by this while the sharp picture is not there yet
    };
    const KadrKresek caly{1.0, 0, {10, 20}};
    const std::vector<Przypadek> przypadki = {
        {"zoom in", {caly}, {1.2, 0, {-40, -30}}, {-25, -10}},
        {"zoom out", {{1.37, 0, {-50, -20}}}, {1.14, 0, {-20, -10}}, {15, 5}},
        {"two device pixels a pixel", {{1.0, 0, {10, 20}, 2.0}}, {1.2, 0, {-40, -30}, 2.0}, {-7, -3}},
        {"deep zoom, a window of the page", {caly, {14.0, 0, {-3000, -2000}}}, {16.8, 0, {-3650, -2450}}, {-40, -30}},
    };
    for (const Przypadek& c : przypadki) {
        SCOPED_TRACE(c.nazwa);
        ScenaKresek scena(c.przed);
        FalszywyPlanPisaka& plan = scena.plan;
        InkPainter& w = scena.w;
        InkPainter& bez = scena.bez;
        const double stary = c.przed.back().zoom;
        const int rozciagnietePrzed = w.rozciagniete();

        const QImage pierwsza = klatkaKresek(w, c.kadr);
        EXPECT_FALSE(w.ostry());
        EXPECT_EQ(w.rozciagniete(), rozciagnietePrzed + 1);
        const QImage wzor = rozciagnietaKresek(bez, stary, c.kadr);
        QImage biala(wzor.size(), QImage::Format_ARGB32_Premultiplied);
        biala.fill(Qt::white);
        const int tuszu = rozneKreski(wzor, biala, 40);
        EXPECT_GT(tuszu, 2000) << "the strokes are shown";
        EXPECT_LT(rozneKreski(pierwsza, wzor, 40), tuszu / 1000) << "as the old picture stretched";

        EXPECT_TRUE(klatkaKresek(w, c.kadr) == pierwsza) << "the next frame shows the same";
        EXPECT_EQ(w.rozciagniete(), rozciagnietePrzed + 1) << "without stretching it again";

        KadrKresek przesuniety = c.kadr;
        przesuniety.przesuniecie += c.pan;
        const QImage poPanie = klatkaKresek(w, przesuniety);
        EXPECT_FALSE(w.ostry());
        EXPECT_LT(rozneKreski(poPanie, rozciagnietaKresek(bez, stary, przesuniety), 40), tuszu / 1000) << "panned";

        // A stroke across the middle of the screen, drawn while the sharp picture is not there.
        const UkladStrony u(600, 400, 0, przesuniety.zoom);
        const QPointF a = u.doPdf(QPointF(200, 150) - przesuniety.przesuniecie);
        const QPointF b = u.doPdf(QPointF(450, 330) - przesuniety.przesuniecie);
        plan.dodaj(1, {a.x(), a.y(), b.x(), b.y()});
        plan.plan.dane.strokes.last().width = 3;
        const QImage poZmianie = klatkaKresek(w, przesuniety);
        EXPECT_FALSE(w.ostry());
        EXPECT_GT(rozneKreski(poZmianie, poPanie, 40), 200) << "the new stroke shows on the stand-in";
        EXPECT_LT(rozneKreski(poZmianie, rozciagnietaKresek(bez, stary, przesuniety), 40), tuszu / 1000);

        const QImage ostra = doOstrej(w, przesuniety);
        EXPECT_TRUE(w.ostry());
        const QImage wprost = klatkaKresek(bez, przesuniety);
        EXPECT_LT(rozneKreski(ostra, wprost, 6), 12) << "as painted directly";
        EXPECT_EQ(rozneKreski(ostra, wprost, 40), 0);
    }
}

// After a zoom step to a page far larger than the screen, what is on screen comes sharp first;
// the rest of the page (or the window around the screen, deep in it) follows, and a pan meanwhile
// beyond the screen shows a stand-in until it comes.
TEST(InkPainter, ZoomStepDrawsWhatIsOnScreenFirst)
{
    aplikacja();
    struct Przypadek {
        const char* nazwa;
        std::vector<KadrKresek> przed;
        KadrKresek kadr;
    };
    const KadrKresek caly{1.0, 0, {10, 20}};
    const std::vector<Przypadek> przypadki = {
        {"the whole page drawn after the screen", {caly}, {2.4, 0, {-300, -200}}},
        {"deep zoom, the window drawn after the screen", {caly, {14.0, 0, {-3000, -2000}}}, {16.8, 0, {-3650, -2450}}},
    };
    for (const Przypadek& c : przypadki) {
        SCOPED_TRACE(c.nazwa);
        ScenaKresek scena(c.przed);
        InkPainter& w = scena.w;
        InkPainter& bez = scena.bez;
        klatkaKresek(w, c.kadr);
        EXPECT_FALSE(w.ostry());
        w.czekaj();
        const QImage ekran = klatkaKresek(w, c.kadr);
        EXPECT_TRUE(w.ostry()) << "what is on screen is there";
        EXPECT_TRUE(w.pracuje()) << "the rest is being drawn";
        const QImage wprost = klatkaKresek(bez, c.kadr);
        EXPECT_LT(rozneKreski(ekran, wprost, 6), 12);
        EXPECT_EQ(rozneKreski(ekran, wprost, 40), 0);

        KadrKresek dalej = c.kadr;
        dalej.przesuniecie += QPoint(-160, -120);
        klatkaKresek(w, dalej);
        EXPECT_FALSE(w.ostry()) << "panned beyond what was drawn first";
        w.czekaj();
        const QImage reszta = klatkaKresek(w, dalej);
        EXPECT_TRUE(w.ostry());
        EXPECT_FALSE(w.pracuje()) << "the picture drawn after covers the pan";
        const QImage wprostDalej = klatkaKresek(bez, dalej);
        EXPECT_LT(rozneKreski(reszta, wprostDalej, 6), 12);
        EXPECT_EQ(rozneKreski(reszta, wprostDalej, 40), 0);
    }
}

// A page's first frame never draws a page of many points on the UI thread: nothing of it is
// painted until the worker's coarse picture stands in, then its sharp one comes. A page of a
// few points is there, sharp, at once.
TEST(InkPainter, FirstFrameOfManyPointsLeftToTheWorkerCoarseFirst)
{
    aplikacja();
    const KadrKresek caly{1.0, 0, {10, 20}};
    QImage biala(640, 480, QImage::Format_ARGB32_Premultiplied);
    biala.fill(Qt::white);
    TrybyWidoku tryby;
    {
        FalszywyPlanPisaka plan;
        planKresek(plan);
        Pisak pisak(plan);
        InkPainter w(plan, pisak, tryby);
        EXPECT_TRUE(klatkaKresek(w, caly) == biala) << "nothing painted on the UI thread";
        EXPECT_FALSE(w.ostry());
        EXPECT_TRUE(w.pracuje());
        w.czekaj();
        const QImage zgrubna = klatkaKresek(w, caly);
        EXPECT_FALSE(w.ostry()) << "the coarse picture stands in";
        EXPECT_GT(rozneKreski(zgrubna, biala, 40), 2000) << "and shows the strokes";
        w.czekaj();
        const QImage ostra = klatkaKresek(w, caly);
        EXPECT_TRUE(w.ostry());
        InkPainter bez(plan, pisak, tryby);
        bez.bezObrazow = true;
        EXPECT_LT(rozneKreski(ostra, klatkaKresek(bez, caly), 6), 12);
    }
    {
        FalszywyPlanPisaka plan;
        plan.dodaj(1, {10, 10, 100, 10, 100, 80, 300, 200}, QStringLiteral("Kabel"));
        plan.dodaj(1, {40, 300});
        Pisak pisak(plan);
        InkPainter w(plan, pisak, tryby);
        const QImage img = klatkaKresek(w, caly);
        EXPECT_TRUE(w.ostry());
        EXPECT_GT(rozneKreski(img, biala, 40), 100);
    }
}

// Long strokes are drawn simplified: every point lies within a third of a pixel of the line
// drawn, and the line is kept for the next frame.
TEST(InkPainter, LongStrokesSimplifiedWithinAThirdOfAPixel)
{
    std::vector<double> pts;
    for (int k = 0; k < 5000; ++k) {
        const double a = 6 * M_PI * k / 5000;
        pts.push_back(100 + 0.05 * k + 10 * std::sin(a));
        pts.push_back(100 + 8 * std::cos(3 * a));
    }
    const auto najmniejszyX = [](const std::vector<double>& v) {
        double m = v[0];
        for (size_t i = 0; i < v.size(); i += 2)
            m = std::min(m, v[i]);
        return m;
    };
    GeometrieKresek g;
    for (const double skala : {0.5, 1.6, 6.4, 40.0}) {
        SCOPED_TRACE(skala);
        const GeometrieKresek::Wynik w = g.dla(7, pts, skala);
        EXPECT_DOUBLE_EQ(w.granice.left(), najmniejszyX(pts));
        const PunktyKreski& l = *w.linia;
        EXPECT_LT(l.size(), pts.size() / 4);
        EXPECT_EQ(l[0], pts[0]);
        EXPECT_EQ(l.back(), pts.back());
        // Each point within a third of a pixel of the simplified line.
        const double tol = 0.33 / skala;
        for (size_t i = 0; i < pts.size() / 2; ++i) {
            const QPointF p(pts[2 * i], pts[2 * i + 1]);
            double best = 1e9;
            for (size_t k = 0; k + 3 < l.size(); k += 2) {
                const QPointF a(l[k], l[k + 1]), b(l[k + 2], l[k + 3]);
                const QPointF d = b - a;
                const double dd = QPointF::dotProduct(d, d);
                const double t = dd > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / dd, 0.0, 1.0) : 0.0;
                const QPointF q = a + t * d - p;
                best = std::min(best, std::hypot(q.x(), q.y()));
            }
            ASSERT_LE(best, tol * 1.0001) << i;
        }
        EXPECT_EQ(g.dla(7, pts, skala).linia.get(), w.linia.get()) << "kept for the next frame";
    }
    // Moved points give their own bounds and line.
    std::vector<double> przesuniete = pts;
    for (size_t i = 0; i < przesuniete.size(); i += 2)
        przesuniete[i] += 50;
    const GeometrieKresek::Wynik w = g.dla(7, przesuniete, 1.6);
    EXPECT_DOUBLE_EQ(w.granice.left(), najmniejszyX(pts) + 50);
    EXPECT_EQ((*w.linia)[0], pts[0] + 50);
}

} // namespace
