#include "app/viewer/notatki/miniatury.h"

#include "pomoc.h"
#include "../../support/qt_app.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "../../support/zalaczniki_obce.h"

#include <gtest/gtest.h>

namespace {

struct PrzypadekRamki {
    const char* opis;
    double aspect;
    int cwierci;
    double w, W, H, x, y;
    QRectF oczekiwany;
};

TEST(ThumbRect, PlacementAboveBelowAndInsideThePage)
{
    const PrzypadekRamki przypadki[] = {
        // 4:3 photo, pin in the middle of an A4 page: above the pin, left edge at the pin.
        {"nad pinezka", 4.0 / 3, 0, 120, 595, 842, 200, 400, QRectF(200, 842 - 400 - 13 - 90, 120, 90)},
        // 5 points below the top edge: no room above, so below the pin.
        {"pod pinezka", 4.0 / 3, 0, 120, 595, 842, 200, 837, QRectF(200, 842 - 837 + 3, 120, 90)},
        // Just enough room: top exactly 2 stays above.
        {"na styk", 1, 0, 100, 595, 842, 100, 842 - 115, QRectF(100, 2, 100, 100)},
        // Near the right edge: pulled left to end 2 points inside.
        {"prawa krawedz", 1, 0, 100, 595, 842, 550, 400, QRectF(595 - 100 - 2, 842 - 400 - 13 - 100, 100, 100)},
        // Wider than the page: held 2 points from the left.
        {"szersza od strony", 1, 0, 700, 595, 2000, 10, 100, QRectF(2, 2000 - 100 - 13 - 700, 700, 700)},
        // A tall photo is capped at 0.45 of the page height, the width follows the ratio.
        {"wysoka", 0.25, 0, 120, 595, 842, 100, 100, QRectF(100, 842 - 100 - 13 - 0.45 * 842, 0.25 * 0.45 * 842, 0.45 * 842)},
        // Page shown at 90°: the ratio is inverted in unrotated page space.
        {"obrot 90", 2, 1, 120, 842, 595, 300, 100, QRectF(300, 595 - 100 - 13 - 240, 120, 240)},
        {"obrot 270", 2, 3, 60, 842, 595, 300, 300, QRectF(300, 595 - 300 - 13 - 120, 60, 120)},
        // A broken ratio counts as square.
        {"zly aspekt", 0, 0, 50, 595, 842, 100, 100, QRectF(100, 842 - 100 - 13 - 50, 50, 50)},
    };
    for (const auto& p : przypadki) {
        const QRectF r = thumbRectPdf(p.aspect, p.cwierci, p.w, p.W, p.H, p.x, p.y);
        EXPECT_NEAR(r.left(), p.oczekiwany.left(), 1e-9) << p.opis;
        EXPECT_NEAR(r.top(), p.oczekiwany.top(), 1e-9) << p.opis;
        EXPECT_NEAR(r.width(), p.oczekiwany.width(), 1e-9) << p.opis;
        EXPECT_NEAR(r.height(), p.oczekiwany.height(), 1e-9) << p.opis;
    }
}

TEST(DopasujWRamce, LargestCentredRectangleOfTheRatio)
{
    const QRectF ramka(10, 20, 200, 100);
    const std::tuple<double, QRectF> przypadki[] = {
        {2.0, QRectF(10, 20, 200, 100)},
        {4.0, QRectF(10, 45, 200, 50)},     // wider: full width, centred vertically
        {1.0, QRectF(60, 20, 100, 100)},    // narrower: full height, centred horizontally
        {0.0, ramka},
        {-1.0, ramka},
    };
    for (const auto& [a, oczekiwany] : przypadki)
        EXPECT_EQ(dopasujWRamce(ramka, a), oczekiwany) << a;
    EXPECT_EQ(dopasujWRamce(QRectF(0, 0, 50, 0), 2.0), QRectF(0, 0, 50, 0));
}

TEST(ObrocZdjecie, TurnsAgainstThePageRotation)
{
    const QByteArray zrodlo = jpeg(dwukolorowy(80, 40));
    EXPECT_EQ(obrocZdjecieDoStrony(zrodlo, 0), zrodlo);
    EXPECT_EQ(obrocZdjecieDoStrony(zrodlo, 360), zrodlo);
    EXPECT_EQ(obrocZdjecieDoStrony(zrodlo, -720), zrodlo);

    // The page is shown turned 90° clockwise, so the picture is turned 90° anticlockwise in
    // page space: its left (red) half ends up at the bottom.
    for (int kat : {90, 450, -270}) {
        const QImage img = QImage::fromData(obrocZdjecieDoStrony(zrodlo, kat));
        ASSERT_EQ(img.size(), QSize(40, 80)) << kat;
        EXPECT_GT(qRed(img.pixel(20, 70)), 200) << kat;
        EXPECT_GT(qBlue(img.pixel(20, 10)), 200) << kat;
    }
    const QImage pol = QImage::fromData(obrocZdjecieDoStrony(zrodlo, 180));
    ASSERT_EQ(pol.size(), QSize(80, 40));
    EXPECT_GT(qRed(pol.pixel(70, 20)), 200);
    const QImage trzy = QImage::fromData(obrocZdjecieDoStrony(zrodlo, 270));
    ASSERT_EQ(trzy.size(), QSize(40, 80));
    EXPECT_GT(qRed(trzy.pixel(20, 10)), 200);
    EXPECT_TRUE(obrocZdjecieDoStrony("to nie jest jpeg", 90).isEmpty());
}

TEST(ObrocZdjecie, BorderWidthFollowsTheScaleWithinLimits)
{
    EXPECT_DOUBLE_EQ(gruboscRamkiMiniatury(0.5), 0.6);
    EXPECT_DOUBLE_EQ(gruboscRamkiMiniatury(2.0), 1.2);
    EXPECT_DOUBLE_EQ(gruboscRamkiMiniatury(10.0), 2.0);
}

class MiniaturyPliki : public ::testing::Test {
protected:
    void SetUp() override { ensureQtApp(); }
    void zapisz(const QString& nazwa, const QByteArray& b)
    {
        QFile f(dir.path() + u'/' + nazwa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    QTemporaryDir dir;
};

TEST_F(MiniaturyPliki, ExifOrientationIsAppliedWhenDecoding)
{
    // Stored 80 x 40 with "turn 90° clockwise": upright it is 40 x 80 with red on top.
    zapisz(QStringLiteral("obrocone.jpg"), zOrientacja(jpeg(dwukolorowy(80, 40)), 6));
    const auto t = przygotujThumb(dir.path() + QStringLiteral("/obrocone.jpg"));
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->aspect, 0.5);
    ASSERT_EQ(t->obraz.size(), QSize(40, 80));
    EXPECT_GT(qRed(t->obraz.pixel(20, 10)), 200);
    EXPECT_GT(qBlue(t->obraz.pixel(20, 70)), 200);
    // The stored JPEG is the upright picture, not the original bytes.
    EXPECT_EQ(QImage::fromData(t->jpeg).size(), QSize(40, 80));
}

TEST_F(MiniaturyPliki, LargePhotoIsScaledDownAndBadFilesGiveNothing)
{
    zapisz(QStringLiteral("duze.jpg"), jpeg(dwukolorowy(3000, 2000), 60));
    const auto t = przygotujThumb(dir.path() + QStringLiteral("/duze.jpg"));
    ASSERT_TRUE(t);
    EXPECT_LE(std::max(t->obraz.width(), t->obraz.height()), kBokMiniatury);
    EXPECT_NEAR(t->aspect, 1.5, 0.01);

    zapisz(QStringLiteral("tekst.jpg"), "to nie jest zdjęcie");
    EXPECT_FALSE(przygotujThumb(dir.path() + QStringLiteral("/tekst.jpg")));
    EXPECT_FALSE(przygotujThumb(dir.path() + QStringLiteral("/brak.jpg")));
    zapisz(QStringLiteral("pusty.jpg"), QByteArray());
    EXPECT_FALSE(przygotujThumb(dir.path() + QStringLiteral("/pusty.jpg")));
    // A truncated JPEG must neither crash nor hang; whatever could be decoded is acceptable.
    const QByteArray calosc = jpeg(dwukolorowy(400, 300));
    zapisz(QStringLiteral("uciety.jpg"), calosc.left(calosc.size() / 3));
    const auto uciety = przygotujThumb(dir.path() + QStringLiteral("/uciety.jpg"));
    if (uciety) {
        EXPECT_FALSE(uciety->obraz.isNull());
    }
    zapisz(QStringLiteral("sam_naglowek.jpg"), calosc.left(20));
    EXPECT_FALSE(przygotujThumb(dir.path() + QStringLiteral("/sam_naglowek.jpg")));
}

TEST_F(MiniaturyPliki, BackgroundPassFillsTheCacheAndSkipsUnreadablePhotos)
{
    zapisz(QStringLiteral("a.jpg"), jpeg(dwukolorowy(60, 30)));
    zapisz(QStringLiteral("b.jpg"), jpeg(dwukolorowy(30, 60)));
    zapisz(QStringLiteral("zly.jpg"), "xx");
    MiniaturyZdjec cache(dir.path());
    QSignalSpy gotowe(&cache, &MiniaturyZdjec::gotowa);
    cache.przygotujWTle({QStringLiteral("a.jpg"), QStringLiteral("zly.jpg"), QStringLiteral("brak.jpg"),
                         QStringLiteral("b.jpg"), QStringLiteral("a.jpg")});
    ASSERT_TRUE(czekajNa([&] { return !cache.pracuje(); }));
    EXPECT_TRUE(cache.ma(QStringLiteral("a.jpg")));
    EXPECT_TRUE(cache.ma(QStringLiteral("b.jpg")));
    EXPECT_FALSE(cache.ma(QStringLiteral("zly.jpg")));
    EXPECT_FALSE(cache.ma(QStringLiteral("brak.jpg")));
    EXPECT_EQ(gotowe.count(), 2);
    EXPECT_DOUBLE_EQ(cache.thumb(QStringLiteral("b.jpg"))->aspect, 0.5);

    // czekaj() collects the work without the event loop.
    zapisz(QStringLiteral("c.jpg"), jpeg(dwukolorowy(50, 50)));
    cache.przygotujWTle({QStringLiteral("c.jpg")});
    cache.czekaj();
    EXPECT_TRUE(cache.ma(QStringLiteral("c.jpg")));
    EXPECT_FALSE(cache.pracuje());
    QCoreApplication::processEvents();
    EXPECT_EQ(gotowe.count(), 3);
}

TEST_F(MiniaturyPliki, ThumbForARotatedPageHasTheTurnedPictureAndInvertedRatio)
{
    zapisz(QStringLiteral("p.jpg"), jpeg(dwukolorowy(80, 40)));
    MiniaturyZdjec cache(dir.path());
    const auto prosto = cache.photoThumbDlaStrony(QStringLiteral("p.jpg"), 0);
    ASSERT_TRUE(prosto);
    EXPECT_DOUBLE_EQ(prosto->aspect, 2.0);
    const auto obrocona = cache.photoThumbDlaStrony(QStringLiteral("p.jpg"), 90);
    ASSERT_TRUE(obrocona);
    EXPECT_DOUBLE_EQ(obrocona->aspect, 0.5);
    EXPECT_EQ(obrocona->obraz.size(), QSize(40, 80));
    const auto pol = cache.photoThumbDlaStrony(QStringLiteral("p.jpg"), 180);
    ASSERT_TRUE(pol);
    EXPECT_DOUBLE_EQ(pol->aspect, 2.0);
    EXPECT_NE(pol->jpeg, prosto->jpeg);
    // Second request comes from the second cache: same bytes.
    EXPECT_EQ(cache.photoThumbDlaStrony(QStringLiteral("p.jpg"), 90)->jpeg, obrocona->jpeg);
    EXPECT_FALSE(cache.photoThumbDlaStrony(QStringLiteral("nie_ma.jpg"), 90));
}

TEST_F(MiniaturyPliki, PhotoDeletedWhileOpenKeepsItsThumbnail)
{
    zapisz(QStringLiteral("d.jpg"), jpeg(dwukolorowy(20, 20)));
    MiniaturyZdjec cache(dir.path());
    ASSERT_TRUE(cache.przygotujTeraz(QStringLiteral("d.jpg")));
    QFile::remove(dir.path() + QStringLiteral("/d.jpg"));
    EXPECT_FALSE(cache.przygotujTeraz(QStringLiteral("d.jpg")));
    EXPECT_TRUE(cache.ma(QStringLiteral("d.jpg")));
}

// No thumbnail is made from a file outside the folder, and a pipe never holds the worker.
TEST(ZalacznikiObce_, ThumbnailsOnlyFromRegularFilesInsideTheFolder)
{
    ensureQtApp();
    const QByteArray obraz = jpeg(dwukolorowy(40, 30));
    ZalacznikiObce z(obraz);
    QFile dobry(z.zalaczniki() + QStringLiteral("/20240101_101010.jpg"));
    ASSERT_TRUE(dobry.open(QIODevice::WriteOnly));
    dobry.write(obraz);
    dobry.close();
    MiniaturyZdjec cache(z.zalaczniki());
    for (const QString& nazwa : z.nazwy())
        EXPECT_FALSE(cache.przygotujTeraz(nazwa)) << nazwa.toStdString();
    QStringList wszystkie = z.nazwy();
    wszystkie << QStringLiteral("20240101_101010.jpg");
    cache.przygotujWTle(wszystkie);
    cache.czekaj();
    for (const QString& nazwa : z.nazwy())
        EXPECT_EQ(cache.thumb(nazwa), nullptr) << nazwa.toStdString();
    EXPECT_NE(cache.thumb(QStringLiteral("20240101_101010.jpg")), nullptr);
}

} // namespace
