#include "app/rooms/warstwa_pomieszczen.h"

#include "tests/support/qt_gui_app.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

std::vector<double> kwadrat(double x0, double y0, double bok) { return {x0, y0, x0 + bok, y0, x0 + bok, y0 + bok, x0, y0 + bok}; }

// A page of 400 x 300 pt shown at one pixel a point: stored y grows upwards, so y = 300 - screen y.
class Warstwa : public ::testing::Test {
protected:
    void SetUp() override { ensureQtGuiApp(); }
    QImage maluj(const ObrazPomieszczen& o, int strona)
    {
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        warstwa.rysuj(p, o, strona, UkladStrony(400, 300, 0, 1.0));
        return img;
    }
    static bool biale(const QImage& i, int x, int y) { return i.pixel(x, y) == qRgb(255, 255, 255); }
    WarstwaPomieszczen warstwa;
};

TEST_F(Warstwa, LabelLinesAndHoverDashes)
{
    Pomieszczenie p(7, 1, kwadrat(0, 0, 100), QString(), 0x1565C0);
    EXPECT_EQ(linieEtykiety(p, std::nullopt), QStringList{QStringLiteral("pomieszczenie #7")});
    EXPECT_EQ(linieEtykiety(p, 28.3465), (QStringList{QStringLiteral("pomieszczenie #7"), QStringLiteral("12,45 m²")}));
    p.oznaczenie = QStringLiteral("0.05 Kuchnia");
    p.parametry = {{QStringLiteral("Hp"), QStringLiteral("0,85")}, {QStringLiteral("Natężenie [lx]"), QStringLiteral("500")}};
    EXPECT_EQ(linieEtykiety(p, 0.0), (QStringList{QStringLiteral("0.05 Kuchnia"), QStringLiteral("Hp 0,85 m · Lux 500")}));
    p.parametry = {{QStringLiteral("Natężenie"), QStringLiteral("300 lx")}};
    EXPECT_EQ(linieEtykiety(p, std::nullopt)[1], QStringLiteral("Lux 300"));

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
    EXPECT_EQ(s1.pixelColor(50, 200).red(), 0xD3);
    EXPECT_TRUE(biale(s1, 300, 200)) << "room 2 lies on page 2";
    // a two-corner room is a stroked sliver with its label at the middle
    EXPECT_FALSE(biale(s1, 260, 100));
    int litery = 0;  // the label "A" at the centre, in the room's colour
    for (int x = 90; x < 110; ++x)
        for (int y = 192; y < 208; ++y)
            litery += s1.pixelColor(x, y).red() > 150 && s1.pixelColor(x, y).green() < 150;
    EXPECT_GT(litery, 3);
    EXPECT_TRUE(biale(s1, 46, 200)) << "no halo without highlight";

    o.podswietlone = 1;
    s1 = maluj(o, 1);
    EXPECT_FALSE(biale(s1, 46, 200)) << "halo outside the wall";

    const QImage s2 = maluj(o, 2);
    EXPECT_FALSE(biale(s2, 260, 240));
    EXPECT_TRUE(biale(s2, 60, 240));
}

TEST_F(Warstwa, HiddenOutlinesLeaveOnlyTheScalePoints)
{
    ObrazPomieszczen o;
    o.pomieszczenia = {Pomieszczenie(1, 1, kwadrat(50, 50, 100), QStringLiteral("A"), 0xD32F2F)};
    o.obrys = {{250, 250}, {300, 250}};
    o.stronaObrysu = 1;
    o.punktySkali = {{250, 50}, {350, 50}};
    o.stronaSkali = 1;
    o.widoczne = false;
    const QImage s = maluj(o, 1);
    EXPECT_TRUE(biale(s, 60, 240));
    EXPECT_TRUE(biale(s, 275, 50)) << "no outline in progress";
    const QColor linia = s.pixelColor(300, 250);
    EXPECT_GT(linia.red(), 230);
    EXPECT_LT(linia.blue(), 120) << "orange scale segment";
    EXPECT_TRUE(biale(s, 250, 250)) << "inside the white disc of a point";
    EXPECT_TRUE(biale(maluj(o, 2), 300, 250)) << "the segment's page only";
}

TEST_F(Warstwa, OutlineInProgressOnlyOnItsPageWithPreview)
{
    ObrazPomieszczen o;
    o.obrys = {{100, 100}, {200, 100}, {200, 200}};
    o.stronaObrysu = 2;
    o.kolorNowego = 0x1565C0;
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
    EXPECT_EQ(i.pixelColor(100, 200).blue(), 0xC0);
}

TEST_F(Warstwa, VertexAidsFollowTheDraggedOutline)
{
    ObrazPomieszczen o;
    o.pomieszczenia = {Pomieszczenie(1, 1, kwadrat(50, 50, 100), QStringLiteral("A"), 0x1565C0)};
    o.edytowane = 1;
    o.obrysEdytowanego = Wspolrzedne{50, 50, 150, 50, 250, 250, 50, 150};
    o.aktywnyWierzcholek = 2;
    o.znacznik = PunktZPokojem{{250, 250}, int64_t{5}};
    const QImage i = maluj(o, 1);
    EXPECT_FALSE(biale(i, 250 + 8, 50)) << "the active crosshair's arm";
    EXPECT_FALSE(biale(i, 250, 50 - 13)) << "its ring";
    EXPECT_GT(i.pixelColor(257, 57).green(), i.pixelColor(257, 57).blue() + 40) << "the green snap ring";
    EXPECT_GT(i.pixelColor(150, 200).red(), 150) << "no wall where the corner was before the drag";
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

    auto c = celSkoku(pokoj, 2, w, false);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->zoom, 4.0);
    UkladDokumentu u;
    u.ustaw(w.rozmiaryStron, 4.0);
    const QPointF srodek = c->lewyGorny + QPointF(408, 200);
    EXPECT_EQ(srodek - u.prostokat(1).topLeft(), QPointF(800, 600)) << "(200, 150) pt of page 2, y down";

    // at 1 px a point page 1 fills the top of the view: its room is visible, nothing moves;
    // page 2 starts at 316 px, so its room (416 to 516 px) lies below the 400 px view
    EXPECT_FALSE(celSkoku(pokoj, 1, w, true));
    // the zoom is then twice the width zoom or the current, the larger
    c = celSkoku(pokoj, 2, w, true);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->zoom, 4.0);
    w.zoom = 6.0;
    w.pozycja = QPointF(0, 5000);
    w.ukladStrony.skala = 6.0;
    c = celSkoku(pokoj, 1, w, true);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->zoom, 6.0);
    EXPECT_FALSE(celSkoku({}, 1, w, false));
    EXPECT_FALSE(celSkoku(pokoj, 3, w, false)) << "no such page";
}

} // namespace
