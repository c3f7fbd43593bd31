// Page coordinates against the real renderer: a mark drawn at a stored position must appear
// where the layout says, for every rotation and for boxes that do not start at (0, 0).

#include "app/viewer/mysz_punkt.h"
#include "app/viewer/strony_pdf.h"
#include "app/viewer/tap_guard.h"
#include "app/viewer/uklad_strony.h"
#include "app/viewer/zoom_edycji.h"
#include "pdf_testowy.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QGuiApplication* app()
{
    static int argc = 1;
    static char a0[] = "viewer_test";
    static char* argv[] = {a0, nullptr};
    if (auto* g = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return g;
    static auto* g = new QGuiApplication(argc, argv);
    return g;
}

struct Przypadek {
    int cwierc;
    double x0, y0;
};

class UkladTabela : public ::testing::TestWithParam<Przypadek> {};

TEST_P(UkladTabela, DoPdfOdwracaNaEkranDlaWieluPunktow)
{
    const auto p = GetParam();
    const UkladStrony u(300, 500, p.cwierc, 1.7, p.x0, p.y0);
    for (double x : {0.0, 12.5, 150.0, 299.0})
        for (double y : {0.0, 33.3, 250.0, 499.0}) {
            const QPointF s(p.x0 + x, p.y0 + y);
            const QPointF back = u.doPdf(u.naEkran(s));
            EXPECT_NEAR(back.x(), s.x(), 1e-9);
            EXPECT_NEAR(back.y(), s.y(), 1e-9);
        }
    // The whole box lands inside the shown page rectangle.
    const QPointF rog = u.naEkran({p.x0 + u.szerPdf(), p.y0 + u.wysPdf()});
    EXPECT_GE(rog.x(), -1e-9);
    EXPECT_LE(rog.x(), u.szer * u.skala + 1e-9);
    EXPECT_LE(rog.y(), u.wys * u.skala + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Obroty, UkladTabela,
                         ::testing::Values(Przypadek{0, 0, 0}, Przypadek{1, 0, 0}, Przypadek{2, 0, 0},
                                           Przypadek{3, 0, 0}, Przypadek{0, 100, -40},
                                           Przypadek{1, 100, -40}, Przypadek{2, -20, 300},
                                           Przypadek{3, 57.5, 12}));

TEST(UkladStrony, NarozeStronyTrafiajaWeWlasciweRogiEkranu)
{
    // Page 200 x 100 unrotated; as shown W, H follow the rotation.
    struct { int c; double W, H; QPointF oczekiwany; } t[] = {
        {0, 200, 100, {0, 100}},   // stored origin is bottom-left
        {1, 100, 200, {0, 0}},     // a quarter turn puts it top-left
        {2, 200, 100, {200, 0}},
        {3, 100, 200, {100, 200}},
    };
    for (const auto& k : t) {
        const UkladStrony u(k.W, k.H, k.c, 1.0);
        EXPECT_EQ(u.szerPdf(), 200) << k.c;
        EXPECT_EQ(u.wysPdf(), 100) << k.c;
        EXPECT_EQ(u.naEkran({0, 0}), k.oczekiwany) << k.c;
    }
}

TEST(UkladStrony, ProstokatNaEkranZGornegoLewegoRogu)
{
    const UkladStrony u0(200, 100, 0, 2.0);
    // 10 pt from the left, 20 pt from the top, 30 x 40.
    EXPECT_EQ(u0.prostokatNaEkran(QRectF(10, 20, 30, 40)), QRectF(20, 40, 60, 80));
    const UkladStrony u1(100, 200, 1, 1.0);
    // Unrotated page 200 x 100; rect near the top-left corner ends up near the top-right.
    EXPECT_EQ(u1.prostokatNaEkran(QRectF(0, 0, 10, 5)), QRectF(95, 0, 5, 10));
    const UkladStrony uo(200, 100, 0, 1.0, 50, 70);
    EXPECT_EQ(uo.prostokatNaEkran(QRectF(10, 20, 30, 40)), QRectF(10, 20, 30, 40));
}

// Darkest value of the 3 x 3 neighbourhood.
int ciemnosc(const QImage& img, QPointF p)
{
    int najc = 255;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = static_cast<int>(std::floor(p.x())) + dx;
            const int y = static_cast<int>(std::floor(p.y())) + dy;
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
                najc = std::min(najc, qGray(img.pixel(x, y)));
        }
    return najc;
}

QImage wyrenderuj(QPdfDocument& doc, int strona, QSize rozmiar)
{
    QImage img = doc.render(strona, rozmiar);
    QImage biale(img.size(), QImage::Format_ARGB32);
    biale.fill(Qt::white);
    QPainter(&biale).drawImage(0, 0, img);
    return biale;
}

TEST(UkladStrony, ZnacznikiLadujaTamGdziePokazujeRenderer)
{
    app();
    // Each page: an odd box, its own rotation, and two marks at known stored positions.
    QVector<StronaTestowa> strony;
    const QVector<QPointF> znaczniki{{150, 80}, {420, 260}};
    for (int rot : {0, 90, 180, 270}) {
        StronaTestowa a;
        a.media = QRectF(100, 50, 400, 260);  // x 100..500, y 50..310
        a.rotate = rot;
        a.znaczniki = znaczniki;
        strony.push_back(a);
        StronaTestowa b = a;
        b.media = QRectF(0, 0, 600, 400);
        b.crop = QRectF(100, 50, 400, 260);
        strony.push_back(b);
        StronaTestowa c = a;
        c.media = QRectF(0, 0, 600, 400);
        c.crop = QRectF(100, 50, 400, 260);
        c.rotate = rot - 360;  // a negative /Rotate is the same turn
        strony.push_back(c);
    }
    const QByteArray pdf = pdfTestowy(strony);
    const QVector<StronaPdf> info = czytajStronyPdf(pdf);
    ASSERT_EQ(info.size(), strony.size());

    QBuffer buf;
    buf.setData(pdf);
    buf.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buf);
    QElapsedTimer t;
    t.start();
    while (doc.status() != QPdfDocument::Status::Ready && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_EQ(doc.status(), QPdfDocument::Status::Ready);

    for (int i = 0; i < info.size(); ++i) {
        const QSizeF r = info[i].rozmiar();
        EXPECT_NEAR(doc.pagePointSize(i).width(), r.width(), 0.5) << i;
        EXPECT_NEAR(doc.pagePointSize(i).height(), r.height(), 0.5) << i;
        const double skala = 1.5;
        const QImage img = wyrenderuj(doc, i, QSize(qRound(r.width() * skala), qRound(r.height() * skala)));
        const UkladStrony u = info[i].uklad(skala);
        for (const QPointF& z : znaczniki)
            EXPECT_LT(ciemnosc(img, u.naEkran(z)), 60) << "page " << i << " mark " << z.x();
        // A point 20 pt away from both marks stays white.
        EXPECT_GT(ciemnosc(img, u.naEkran({200, 200})), 200) << i;
        // And the way back from the screen finds the mark's stored position.
        const QPointF wstecz = u.doPdf(u.naEkran(znaczniki[1]));
        EXPECT_NEAR(wstecz.x(), 420, 1e-9);
        EXPECT_NEAR(wstecz.y(), 260, 1e-9);
    }
}

TEST(StronyPdf, LinkiZUriIPudelkaStron)
{
    StronaTestowa s;
    s.media = QRectF(0, 0, 300, 200);
    s.linki = {{QRectF(10, 10, 50, 20), QStringLiteral("zalaczniki/20250101_101010.jpg")}};
    StronaTestowa bez;
    const auto info = czytajStronyPdf(pdfTestowy({s, bez}));
    ASSERT_EQ(info.size(), 2);
    ASSERT_EQ(info[0].linki.size(), 1);
    EXPECT_EQ(info[0].linki[0].uri, QStringLiteral("zalaczniki/20250101_101010.jpg"));
    EXPECT_EQ(info[0].linki[0].obszar, QRectF(10, 10, 50, 20));
    EXPECT_TRUE(info[1].linki.isEmpty());
    EXPECT_THROW(czytajStronyPdf(QByteArray("to nie jest PDF")), std::exception);
}

TEST(ZoomEdycji, WiekszyZDwukrotnegoBazowegoIBiezacego)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct { double baza, biezacy, wynik; } t[] = {
        {1.0, 1.5, 2.0}, {1.0, 3.0, 3.0}, {0.5, 0.0, 1.0}, {-1.0, 0.7, 0.7},
        {nan, 0.7, 0.7}, {inf, 0.7, 0.7}, {1.0, nan, 2.0}, {0.0, -2.0, 0.0},
    };
    for (const auto& k : t)
        EXPECT_DOUBLE_EQ(zoomWejsciaEdycji(k.baza, k.biezacy), k.wynik) << k.baza << " " << k.biezacy;
}

TEST(ZoomEdycji, ObrysNaEkranieTylkoGdyPrzecinaWidok)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QSizeF widok(800, 600);
    struct { QVector<QPointF> p; QSizeF w; bool wynik; } t[] = {
        {{{10, 10}, {20, 20}}, widok, true},
        {{{10, 10}}, widok, false},                         // one point is not an outline
        {{{-50, -50}, {-1, 700}}, widok, false},            // entirely left of the view
        {{{-50, -50}, {1, 1}}, widok, true},                // overlaps the corner
        {{{800, 10}, {900, 20}}, widok, false},             // starts at the right edge
        {{{10, 600}, {20, 700}}, widok, false},
        {{{10, 10}, {nan, 20}}, widok, false},
        {{{10, 10}, {20, 20}}, QSizeF(0, 600), false},
        {{{10, 10}, {20, 20}}, QSizeF(nan, 600), false},
    };
    for (const auto& k : t)
        EXPECT_EQ(obrysNaEkranie(k.p, k.w), k.wynik);
}

TEST(MyszPunkt, CzteryPikseleToKlikPiecJuzNie)
{
    EXPECT_TRUE(czySrodkowyKlik({100, 100}, {104, 100}));
    EXPECT_TRUE(czySrodkowyKlik({100, 100}, {100, 96}));
    EXPECT_FALSE(czySrodkowyKlik({100, 100}, {105, 100}));
    EXPECT_FALSE(czySrodkowyKlik({100, 100}, {100, 95}));
    EXPECT_FALSE(czySrodkowyKlik({100, 100}, {103.5, 103.5}));  // ~4.95 px diagonally
}

TEST(TapGuard, PowtorzenieWPrzerwieNieWydluzaBlokady)
{
    qint64 teraz = 10'000;
    TapGuard g([&teraz] { return teraz; });
    EXPECT_TRUE(g.allow(QStringLiteral("note")));
    teraz += 500;
    EXPECT_FALSE(g.allow(QStringLiteral("note")));  // 500 ms later: ignored
    teraz += 100;                                    // 600 ms after the first one
    EXPECT_TRUE(g.allow(QStringLiteral("note")));   // the refused tap did not extend the gap
    EXPECT_TRUE(g.allow(QStringLiteral("sel")));    // keys are independent
    teraz += 1000;
    EXPECT_FALSE(g.allow(QStringLiteral("cloud"), 1500) && g.allow(QStringLiteral("cloud"), 1500));
    teraz += 1499;
    EXPECT_FALSE(g.allow(QStringLiteral("cloud"), 1500));
    teraz += 1;
    EXPECT_TRUE(g.allow(QStringLiteral("cloud"), 1500));
}

} // namespace
