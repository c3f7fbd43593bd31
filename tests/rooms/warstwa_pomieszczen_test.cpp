/*
 * Tests WarstwaPomieszczen, which paints an ObrazPomieszczen onto a QPainter through a
 * UkladStrony: a page's rooms, the outline being drawn, scale points and vertex editing aids. Most
 * checks sample single pixels of rendered images. The layer keeps a picture of the page between
 * frames: ostry tells whether the frame just painted is final, and czekaj waits until a new one is
 * ready. Every frame is compared with a second layer that has bezObrazow set. Label lines, hover
 * dashes and outline simplification are checked on their own, and the last test covers celSkoku,
 * which picks a zoom and position that bring a room into view.
 */
#include "app/rooms/warstwa_pomieszczen.h"

#include "tests/support/qt_gui_app.h"

#include <QPainter>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The same eight-coordinate square helper as for the file tests: corners from (x0, y0) in order
// around the square.
std::vector<double> kwadrat(double x0, double y0, double bok) { return {x0, y0, x0 + bok, y0, x0 + bok, y0 + bok, x0, y0 + bok}; }

// A page of 400 x 300 pt shown at one pixel a point: stored y grows upwards, so y = 300 - screen y.
class Warstwa : public ::testing::Test {
protected:
    void SetUp() override { ensureQtGuiApp(); }
    // Each call paints onto a fresh white image, so the sampled pixels reflect only this one frame
    // of page strona.
    QImage maluj(const ObrazPomieszczen& o, int strona)
    {
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        warstwa.rysuj(p, o, strona, UkladStrony(400, 300, 0, 1.0));
        return img;
    }
    // Exact white means nothing at all touched the pixel, not even antialiasing.
    static bool biale(const QImage& i, int x, int y) { return i.pixel(x, y) == qRgb(255, 255, 255); }
    WarstwaPomieszczen warstwa;
};

TEST_F(Warstwa, LabelLinesAndHoverDashes)
{
    Pomieszczenie p(7, 1, kwadrat(0, 0, 100), QString(), 0x1565C0);
    EXPECT_EQ(linieEtykiety(p, std::nullopt), QStringList{QStringLiteral("pomieszczenie #7")});
    // A 100 pt square at 28.3465 pt/m is 10000 / 28.3465² ≈ 12,45 m². Both no scale and a scale of
    // 0.0 leave the area line out.
    EXPECT_EQ(linieEtykiety(p, 28.3465), (QStringList{QStringLiteral("pomieszczenie #7"), QStringLiteral("12,45 m²")}));
    p.oznaczenie = QStringLiteral("0.05 Kuchnia");
    // Parameters become one line. Hp gets a metre unit, and the Natężenie entries show as Lux with
    // their lx unit dropped, whether it was in the name or in the value.
    p.parametry = {{QStringLiteral("Hp"), QStringLiteral("0,85")}, {QStringLiteral("Natężenie [lx]"), QStringLiteral("500")}};
    EXPECT_EQ(linieEtykiety(p, 0.0), (QStringList{QStringLiteral("0.05 Kuchnia"), QStringLiteral("Hp 0,85 m · Lux 500")}));
    p.parametry = {{QStringLiteral("Natężenie"), QStringLiteral("300 lx")}};
    EXPECT_EQ(linieEtykiety(p, std::nullopt)[1], QStringLiteral("Lux 300"));

    // A 30-unit segment gives dashes at 0..6 and 12..18 only. Lengths of 11.9 and 1 give no dash.
    EXPECT_EQ(kreskiPodgladu(30), (std::vector<std::pair<double, double>>{{0, 6}, {12, 18}}));
    EXPECT_TRUE(kreskiPodgladu(11.9).empty());
    EXPECT_TRUE(kreskiPodgladu(1).empty());
}

TEST_F(Warstwa, RoomsOnTheirPageFilledStrokedAndHighlighted)
{
    ObrazPomieszczen o;
    o.pomieszczenia = {Pomieszczenie(1, 1, kwadrat(50, 50, 100), QStringLiteral("A"), 0xD32F2F),
                       Pomieszczenie(2, 2, kwadrat(250, 50, 100), QStringLiteral("B"), 0xD32F2F),
                       Pomieszczenie(3, 1, {250, 200, 350, 200}, QStringLiteral("sliver"), 0x2E7D32)};
    QImage s1 = maluj(o, 1);
    // the fill tints the room (away from its label), the wall is drawn, the other page's room is not
    const QColor wnetrze = s1.pixelColor(60, 240);
    EXPECT_GT(wnetrze.red(), 200);
    EXPECT_LT(wnetrze.green(), 230);
    // Screen (50, 200) is on room 1's left wall, drawn with the red channel of its colour
    // unchanged.
    EXPECT_EQ(s1.pixelColor(50, 200).red(), 0xD3);
    EXPECT_TRUE(biale(s1, 300, 200)) << "room 2 lies on page 2";
    // a two-corner room is a stroked sliver with its label at the middle
    EXPECT_FALSE(biale(s1, 260, 100));
    int litery = 0;  // the label "A" at the centre, in the room's colour
    for (int x = 90; x < 110; ++x)
        for (int y = 192; y < 208; ++y)
            litery += s1.pixelColor(x, y).red() > 150 && s1.pixelColor(x, y).green() < 150;
    EXPECT_GT(litery, 3);
    // Screen (46, 200) is 4 px outside the wall at x = 50.
    EXPECT_TRUE(biale(s1, 46, 200)) << "no halo without highlight";

    o.podswietlone = 1;
    s1 = maluj(o, 1);
    EXPECT_FALSE(biale(s1, 46, 200)) << "halo outside the wall";

    const QImage s2 = maluj(o, 2);
    // On page 2, room 2's interior at screen (260, 240) is tinted while room 1's spot stays white.
    EXPECT_FALSE(biale(s2, 260, 240));
    EXPECT_TRUE(biale(s2, 60, 240));
}

TEST_F(Warstwa, HiddenOutlinesLeaveOnlyTheScalePoints)
{
    ObrazPomieszczen o;
    o.pomieszczenia = {Pomieszczenie(1, 1, kwadrat(50, 50, 100), QStringLiteral("A"), 0xD32F2F)};
    // The outline in progress runs along screen row 50 and the scale segment along row 250, so
    // each can be sampled apart. With widoczne false, only the scale stays.
    o.obrys = {{250, 250}, {300, 250}};
    o.stronaObrysu = 1;
    o.punktySkali = {{250, 50}, {350, 50}};
    o.stronaSkali = 1;
    o.widoczne = false;
    const QImage s = maluj(o, 1);
    EXPECT_TRUE(biale(s, 60, 240));
    EXPECT_TRUE(biale(s, 275, 50)) << "no outline in progress";
    // Screen (300, 250) is the middle of the scale segment, clear of its end discs.
    const QColor linia = s.pixelColor(300, 250);
    EXPECT_GT(linia.red(), 230);
    EXPECT_LT(linia.blue(), 120) << "orange scale segment";
    EXPECT_TRUE(biale(s, 250, 250)) << "inside the white disc of a point";
    EXPECT_TRUE(biale(maluj(o, 2), 300, 250)) << "the segment's page only";
}

TEST_F(Warstwa, OutlineInProgressOnlyOnItsPageWithPreview)
{
    ObrazPomieszczen o;
    // The corners lie on screen rows 200 and 100. Pixel (150, 200) is on the first edge, and (150,
    // 149) is beside the closing hint from the last corner (200, 100) back to (100, 200).
    o.obrys = {{100, 100}, {200, 100}, {200, 200}};
    o.stronaObrysu = 2;
    o.kolorNowego = 0x1565C0;
    // The mouse is at screen (300, 100), 100 px right of the last corner. Dashes run 0..6 then
    // 12..18 from the corner, so x = 215 is in the second dash and 221 falls in the gap after it.
    o.hover = PunktZPokojem{{300, 200}, std::nullopt};
    for (int s : {1, 3}) {
        const QImage i = maluj(o, s);
        EXPECT_TRUE(biale(i, 150, 200)) << s;
        EXPECT_TRUE(biale(i, 300, 100)) << s;
    }
    const QImage i = maluj(o, 2);
    EXPECT_FALSE(biale(i, 150, 200)) << "the polyline";
    EXPECT_FALSE(biale(i, 150, 149)) << "the closing hint";
    EXPECT_FALSE(biale(i, 300, 100)) << "the cross at the mouse";
    EXPECT_FALSE(biale(i, 215, 100)) << "the second dash from the last corner";
    EXPECT_TRUE(biale(i, 221, 100)) << "the gap after it";
    // Screen (100, 200) is the first corner, drawn with kolorNowego's blue channel.
    EXPECT_EQ(i.pixelColor(100, 200).blue(), 0xC0);
}

TEST_F(Warstwa, VertexAidsFollowTheDraggedOutline)
{
    ObrazPomieszczen o;
    o.pomieszczenia = {Pomieszczenie(1, 1, kwadrat(50, 50, 100), QStringLiteral("A"), 0x1565C0)};
    o.edytowane = 1;
    // The dragged copy moves corner 2 from page (150, 150) to (250, 250), that is screen (250,
    // 50), and the layer draws this copy rather than the stored pts.
    o.obrysEdytowanego = Wspolrzedne{50, 50, 150, 50, 250, 250, 50, 150};
    o.aktywnyWierzcholek = 2;
    o.znacznik = PunktZPokojem{{250, 250}, int64_t{5}};
    const QImage i = maluj(o, 1);
    // Screen (258, 50) is 8 px right of the active corner, on its crosshair, and (250, 37) is 13
    // px above it, on the ring.
    EXPECT_FALSE(biale(i, 250 + 8, 50)) << "the active crosshair's arm";
    EXPECT_FALSE(biale(i, 250, 50 - 13)) << "its ring";
    // The snap marker sits on the same corner, so its ring at (257, 57) comes out mostly green.
    EXPECT_GT(i.pixelColor(257, 57).green(), i.pixelColor(257, 57).blue() + 40) << "the green snap ring";
    // Screen (150, 200) is page (150, 100), on the old right wall. The dragged outline's edge
    // crosses y = 100 at x = 175, so this spot is only pale fill.
    EXPECT_GT(i.pixelColor(150, 200).red(), 150) << "no wall where the corner was before the drag";
}

// ---- the page's picture against painting every room directly ----

// A 600 x 400 pt page: a grid of rooms with wavy walls, some overlapping their neighbours, one
// outline of 3,000 corners across several of them, a scale for the areas.
ObrazPomieszczen planStrony()
{
    // Rings have radius 62 or 70 and waves of 6%, with centres 140 pt apart across and 130 down,
    // so the larger rings overlap their neighbours. Odd ids get a parameter and every third id
    // another colour. The 3000-corner ring is id 13, id 14 lies on page 2 and must never show, and
    // room 6 is highlighted.
    ObrazPomieszczen o;
    int64_t id = 1;
    for (int w = 0; w < 3; ++w)
        for (int k = 0; k < 4; ++k) {
            std::vector<double> pts;
            const double cx = 80 + k * 140, cy = 70 + w * 130, r = 62 + 8 * ((k + w) % 2);
            for (int i = 0; i < 40; ++i) {
                const double a = 2 * M_PI * i / 40;
                pts.push_back(cx + r * (1 + 0.06 * std::sin(5 * a)) * std::cos(a));
                pts.push_back(cy + r * (1 + 0.06 * std::sin(5 * a)) * std::sin(a));
            }
            Pomieszczenie p(id, 1, pts, QStringLiteral("0.%1 Biuro").arg(id), (id % 3) ? 0x1565C0 : 0xD32F2F);
            if (id % 2)
                p.parametry = {{QStringLiteral("Hp"), QStringLiteral("0,85")}};
            o.pomieszczenia.append(p);
            ++id;
        }
    std::vector<double> duzy;
    for (int i = 0; i < 3000; ++i) {
        const double a = 2 * M_PI * i / 3000;
        const double r = 110 * (1 + 0.1 * std::sin(40 * a));
        duzy.push_back(300 + r * std::cos(a));
        duzy.push_back(200 + r * std::sin(a));
    }
    o.pomieszczenia.append(Pomieszczenie(id, 1, duzy, QStringLiteral("Hala"), 0x2E7D32));
    o.pomieszczenia.append(Pomieszczenie(id + 1, 2, kwadrat(10, 10, 50), QStringLiteral("Inna strona"), 0x2E7D32));
    o.skalaPtNaMetr = 28.3465;
    o.podswietlone = 6;
    return o;
}

struct Kadr {
    double zoom = 1;
    int cwierc = 0;
    QPoint przesuniecie;
    double dpr = 1;
};

// A 640 x 480 screen over the page, as the view paints a layer: moved to the page's corner and
// clipped to it.
QImage klatka(WarstwaPomieszczen& w, const ObrazPomieszczen& o, const Kadr& k)
{
    // The image is sized in device pixels while painting uses logical ones, so at dpr 2 the 640 x
    // 480 frame holds 1280 x 960 pixels.
    QImage img(int(640 * k.dpr), int(480 * k.dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(k.dpr);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(k.przesuniecie);
    // Odd quarter turns swap the page's width and height. The clip then limits painting to the
    // page rectangle at this zoom.
    const UkladStrony u(k.cwierc % 2 ? 400 : 600, k.cwierc % 2 ? 600 : 400, k.cwierc, k.zoom);
    p.setClipRect(QRectF(0, 0, u.szer * u.skala, u.wys * u.skala));
    w.rysuj(p, o, 1, u);
    return img;
}

// Pixels where any channel differs by more than `tol`.
int rozne(const QImage& a, const QImage& b, int tol)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Counts a pixel once if any one of red, green or blue differs by more than tol.
            n += std::abs(qRed(p) - qRed(q)) > tol || std::abs(qGreen(p) - qGreen(q)) > tol ||
                 std::abs(qBlue(p) - qBlue(q)) > tol;
        }
    return n;
}

struct Przypadek {
    const char* nazwa;
    std::vector<Kadr> przed;  // painted first, each until sharp
    Kadr kadr;                // the frame compared
    std::function<void(ObrazPomieszczen&)> zmiana;  // made just before it, as the plan makes it
    bool odRazu;  // the very next frame must be sharp (a change, a pan at the same zoom)
};

TEST(ObrazStronyPokoi, EveryFrameAsIfEachRoomWerePaintedDirectly)
{
    ensureQtGuiApp();
    // caly shows the whole page at scale 1. gleboko, at zoom 14 shifted by (-3000, -2000), shows
    // only a small window of an 8400 x 5600 px page.
    const Kadr caly{1.0, 0, {10, 20}};
    const Kadr gleboko{14.0, 0, {-3000, -2000}};
    const std::vector<Przypadek> przypadki = {
        {"first frame", {}, caly, nullptr, true},
        {"pan", {caly}, {1.0, 0, {-37, -23}}, nullptr, true},
        {"quarter turn", {caly}, {1.0, 1, {5, 5}}, nullptr, true},
        {"half turn and zoom", {caly}, {1.3, 2, {-60, -30}}, nullptr, true},
        {"zoom in", {caly}, {1.37, 0, {-50, -20}}, nullptr, false},
        {"two device pixels a pixel", {caly}, {1.0, 0, {10, 20}, 2.0}, nullptr, true},
        {"a change at two device pixels a pixel", {{1.0, 0, {10, 20}, 2.0}}, {1.0, 0, {10, 20}, 2.0},
         [](ObrazPomieszczen& o) { o.pomieszczenia[4].pts[1] += 25; }, true},
        {"zoom out", {{1.37, 0, {-50, -20}}}, {0.8, 0, {0, 0}}, nullptr, false},
        {"deep zoom, a window of the page", {caly}, gleboko, nullptr, false},
        {"pan inside the window", {caly, gleboko}, {14.0, 0, {-3100, -2050}}, nullptr, true},
        {"pan out of the window", {caly, gleboko}, {14.0, 0, {-6500, -4300}}, nullptr, false},
        {"renamed", {caly}, caly, [](ObrazPomieszczen& o) { o.pomieszczenia[2].oznaczenie = QStringLiteral("Kuchnia"); }, true},
        {"corner moved", {caly}, caly, [](ObrazPomieszczen& o) { o.pomieszczenia[4].pts[1] += 25; }, true},
        {"recoloured", {caly}, caly, [](ObrazPomieszczen& o) { o.pomieszczenia[8].rgb = 0xEF6C00; }, true},
        {"added", {caly}, caly,
         [](ObrazPomieszczen& o) { o.pomieszczenia.append(Pomieszczenie(99, 1, kwadrat(150, 150, 90), QStringLiteral("Nowy"), 0x6A1B9A)); },
         true},
        {"removed", {caly}, caly, [](ObrazPomieszczen& o) { o.pomieszczenia.removeAt(5); }, true},
        {"moved to another page", {caly}, caly, [](ObrazPomieszczen& o) { o.pomieszczenia[9].page = 2; }, true},
        {"highlight moved", {caly}, caly, [](ObrazPomieszczen& o) { o.podswietlone = 11; }, true},
        {"corner dragged", {caly}, caly,
         [](ObrazPomieszczen& o) {
             // Room 7 (index 6) is being edited with its first x moved 40 pt, as a drag in
             // progress.
             o.edytowane = 7;
             Wspolrzedne w = o.pomieszczenia[6].pts;
             w[0] += 40;
             o.obrysEdytowanego = w;
             o.aktywnyWierzcholek = 0;
         },
         true},
        {"stacking changed", {caly}, caly, [](ObrazPomieszczen& o) { o.pomieszczenia.swapItemsAt(1, 12); }, true},
        {"large outline moved", {caly}, caly,
         [](ObrazPomieszczen& o) {
             // Every x of the 3000-corner ring moves 30 pt to the right.
             for (size_t i = 0; i < o.pomieszczenia[12].pts.size(); i += 2)
                 o.pomieszczenia[12].pts[i] += 30;
         },
         true},
        {"scale changed", {caly}, caly, [](ObrazPomieszczen& o) { o.skalaPtNaMetr = 50.0; }, true},
        {"change at deep zoom", {caly, gleboko}, gleboko,
         [](ObrazPomieszczen& o) { o.pomieszczenia[5].rgb = 0x6A1B9A; }, true},
    };
    // Each case starts from a fresh plan and layer and paints its warm-up frames, waiting after
    // each. It then paints the compared frame once before and once after the change.
    for (const Przypadek& c : przypadki) {
        SCOPED_TRACE(c.nazwa);
        ObrazPomieszczen o = planStrony();
        WarstwaPomieszczen w;
        for (const Kadr& k : c.przed) {
            klatka(w, o, k);
            w.czekaj();
        }
        const QImage przed = klatka(w, o, c.kadr);
        if (c.zmiana)
            c.zmiana(o);
        // This frame must already show the change; its sharpness is checked next.
        QImage img = klatka(w, o, c.kadr);
        if (c.odRazu) {
            EXPECT_TRUE(w.ostry());
        } else {
            // A zoom change or a pan out of the prepared window may show a picture of another zoom
            // first. The frame painted after czekaj must be final.
            EXPECT_FALSE(w.ostry()) << "a picture of another zoom stands in first";
            w.czekaj();
            img = klatka(w, o, c.kadr);
            EXPECT_TRUE(w.ostry());
        }
        // bezObrazow makes this layer paint every room straight to the painter, which gives the
        // reference image.
        WarstwaPomieszczen bez;
        bez.bezObrazow = true;
        const QImage wzor = klatka(bez, o, c.kadr);
        // At most 11 pixels may differ by more than 6 per channel, from antialiasing, and none may
        // differ by more than 40.
        EXPECT_LT(rozne(img, wzor, 6), 12) << "as painted directly";
        EXPECT_EQ(rozne(img, wzor, 40), 0);
        if (c.zmiana) {
            // More than 30 strongly differing pixels shows the change was not hidden behind an old
            // picture.
            EXPECT_GT(rozne(przed, img, 40), 30) << "the change is seen in the next frame";
        }
    }
}

TEST(ObrazStronyPokoi, SimplifiedOutlineStaysWithinTheTolerance)
{
    std::vector<double> pts;
    // The ring has 20000 corners and 60 waves. Each tolerance must cut it below a third of the
    // values but keep more than 100, with the first and last values exactly as given.
    for (int i = 0; i < 20000; ++i) {
        const double a = 2 * M_PI * i / 20000;
        const double r = 900 * (0.8 + 0.1 * std::sin(60 * a));
        pts.push_back(r * std::cos(a));
        pts.push_back(r * std::sin(a));
    }
    for (const double tol : {0.125, 0.5, 2.0}) {
        SCOPED_TRACE(tol);
        const Wspolrzedne u = uproscObrys(pts, tol);
        EXPECT_LT(u.size(), pts.size() / 3);
        EXPECT_GT(u.size(), 100u);
        EXPECT_EQ(u[0], pts[0]);
        EXPECT_EQ(u.back(), pts.back());
        // The corners kept are corners of the outline, in order; every one left out lies within
        // the tolerance of the wall that replaces it.
        std::vector<size_t> zostaly;
        // Walks both lists in step, advancing k only when a source corner matches the next kept
        // pair. A kept corner that is out of order or not in the source leaves zostaly short, and
        // the assertion below fails.
        for (size_t i = 0, k = 0; i < pts.size() / 2 && k < u.size(); ++i)
            if (u[k] == pts[2 * i] && u[k + 1] == pts[2 * i + 1]) {
                zostaly.push_back(i);
                k += 2;
            }
        ASSERT_EQ(zostaly.size() * 2, u.size());
        double najdalej = 0;
        // Between each two consecutive kept corners, every dropped corner is measured against the
        // segment joining them.
        for (size_t z = 0; z + 1 < zostaly.size(); ++z) {
            const size_t a = zostaly[z], b = zostaly[z + 1];
            for (size_t i = a + 1; i < b; ++i)
                najdalej = std::max(najdalej, odlegloscOdOdcinka(pts[2 * i], pts[2 * i + 1], pts[2 * a], pts[2 * a + 1],
                                                                 pts[2 * b], pts[2 * b + 1]));
        }
        EXPECT_LE(najdalej, tol + 1e-9);
    }
    // Few corners are left as they are.
    EXPECT_EQ(uproscObrys(kwadrat(0, 0, 10), 5.0), kwadrat(0, 0, 10));
}

} // namespace

#include "app/rooms/skok_pomieszczenia.h"
#include "app/viewer/uklad_dokumentu.h"

namespace {

TEST(SkokDoPomieszczenia, CentresTheCornersAverageAtTwiceTheWidthZoomOrStaysWhenVisible)
{
    // Two pages of 400 x 300 pt in a view 816 px wide: the width fits at 2 px a point.
    WidokDoSkoku w;
    w.rozmiaryStron = {QSizeF(400, 300), QSizeF(400, 300)};
    w.ukladStrony = UkladStrony(400, 300, 0, 1.0);
    w.rozmiar = QSizeF(816, 400);
    w.zoom = 1.0;
    const Wspolrzedne pokoj{100, 100, 300, 100, 300, 200, 100, 200};

    // The corners average to (200, 150) pt. Here the view moves and zooms to twice the width fit
    // of 2 px a point, that is 4.
    auto c = celSkoku(pokoj, 2, w, false);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->zoom, 4.0);
    UkladDokumentu u;
    u.ustaw(w.rozmiaryStron, 4.0);
    // The view's centre is half of 816 x 400 past its top-left. Relative to page 2's rectangle at
    // zoom 4 it should be (200, 150) · 4, with y measured down.
    const QPointF srodek = c->lewyGorny + QPointF(408, 200);
    EXPECT_EQ(srodek - u.prostokat(1).topLeft(), QPointF(800, 600)) << "(200, 150) pt of page 2, y down";

    // at 1 px a point page 1 fills the top of the view: its room is visible, nothing moves;
    // page 2 starts at 316 px, so its room (416 to 516 px) lies below the 400 px view
    EXPECT_FALSE(celSkoku(pokoj, 1, w, true));
    // the zoom is then twice the width zoom or the current, the larger
    c = celSkoku(pokoj, 2, w, true);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->zoom, 4.0);
    // At zoom 6, above twice the width zoom, the current zoom is kept. A pozycja far down puts
    // page 1's room out of sight, so a jump is still returned.
    w.zoom = 6.0;
    w.pozycja = QPointF(0, 5000);
    w.ukladStrony.skala = 6.0;
    c = celSkoku(pokoj, 1, w, true);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->zoom, 6.0);
    // An empty outline gives no target.
    EXPECT_FALSE(celSkoku({}, 1, w, false));
    EXPECT_FALSE(celSkoku(pokoj, 3, w, false)) << "no such page";
}

} // namespace
