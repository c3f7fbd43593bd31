#include "app/viewer/notatki/znaczniki.h"

#include "app/viewer/notatki/note_style.h"
#include "pomoc.h"
#include "../../support/qt_app.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage plotno()
{
    QImage img(200, 200, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

bool podobny(QRgb a, QColor b, int tol = 40)
{
    return std::abs(qRed(a) - b.red()) <= tol && std::abs(qGreen(a) - b.green()) <= tol &&
           std::abs(qBlue(a) - b.blue()) <= tol;
}

// An unrotated 200 x 200 point page shown at one pixel per point.
StronaNotatek strona()
{
    StronaNotatek s;
    s.page = 1;
    s.szerPdf = 200;
    s.wysPdf = 200;
    s.skala = 1;
    s.naEkran = [](double x, double y) { return QPointF(x, 200 - y); };
    s.prostokatNaEkran = [](const QRectF& r) { return r; };
    return s;
}

TEST(Znaczniki, MarkFilledWithTheNoteColourBorderedWhite)
{
    ensureQtApp();
    QImage img = plotno();
    {
        QPainter p(&img);
        rysujZnacznik(p, QPointF(100, 100), 7, QColor(0xFF1E88E5), false, false);
    }
    EXPECT_TRUE(podobny(img.pixel(91, 100), QColor(0x1E88E5)));    // inside, beside the digit
    EXPECT_TRUE(podobny(img.pixel(100, 87), Qt::white, 60));        // the white rim at the top
    EXPECT_TRUE(podobny(img.pixel(100, 80), Qt::white, 5));         // nothing beyond
    EXPECT_TRUE(podobny(img.pixel(112, 112), Qt::white, 5));        // no badge without a voice note
}

TEST(Znaczniki, VoiceBadgeAndHighlightRing)
{
    ensureQtApp();
    QImage img = plotno();
    const QColor kolor(0xFF43A047);
    {
        QPainter p(&img);
        rysujZnacznik(p, QPointF(100, 100), 12, kolor, true, true);
    }
    // Badge box: bottom-right corner 3 px outside the circle's box (116, 116), 15 px wide.
    const QRectF b = poleBadge(QPointF(100, 100));
    EXPECT_EQ(b, QRectF(101, 101, 15, 15));
    EXPECT_TRUE(podobny(img.pixel(114, 104), kolor, 60) || podobny(img.pixel(115, 108), kolor, 60));
    // The ring: white 22 px from the centre, coloured glow just outside it.
    EXPECT_TRUE(podobny(img.pixel(100, 78), Qt::white, 30));
    EXPECT_FALSE(podobny(img.pixel(100, 73), Qt::white, 10));
}

TEST(Znaczniki, LaterNotesAreOnTopAndTheBadgeCountsForTheTap)
{
    QList<Note> n{notatka(1), notatka(2), notatka(3, 1, {}, std::nullopt, QStringLiteral("g.wav"))};
    n[0].x = 50; n[0].y = 150;      // screen (50, 50)
    n[1].x = 60; n[1].y = 150;      // overlaps note 1
    n[2].x = 150; n[2].y = 50;      // screen (150, 150)
    const StronaNotatek s = strona();
    const WidokNotatek w;
    auto t = trafienieNaStronie(n, s, w, QPointF(55, 50));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->indeks, 1);
    t = trafienieNaStronie(n, s, w, QPointF(164, 164));    // on the badge, outside the circle
    ASSERT_TRUE(t);
    EXPECT_EQ(t->indeks, 2);
    EXPECT_FALSE(trafienieNaStronie(n, s, w, QPointF(120, 120)));
    // Another page, or a hidden note, is never hit.
    WidokNotatek ukryj;
    ukryj.widoczna = [](const Note& x) { return x.nr != 2; };
    EXPECT_EQ(trafienieNaStronie(n, s, ukryj, QPointF(55, 50))->indeks, 0);
    StronaNotatek druga = strona();
    druga.page = 2;
    EXPECT_FALSE(trafienieNaStronie(n, druga, w, QPointF(55, 50)));
}

TEST(Znaczniki, ThumbnailNearTheTopEdgeIsDrawnBelowThePin)
{
    ensureQtApp();
    QTemporaryDir dir;
    QFile f(dir.path() + QStringLiteral("/z.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QImage zielony(40, 20, QImage::Format_RGB32);
    zielony.fill(QColor(0, 200, 0));
    f.write(jpeg(zielony));
    f.close();
    MiniaturyZdjec cache(dir.path());
    ASSERT_TRUE(cache.przygotujTeraz(QStringLiteral("z.jpg")));
    QList<Note> n{notatka(1, 1, {}, QStringLiteral("z.jpg"))};
    n[0].x = 20;
    n[0].y = 195;    // 5 points below the top edge
    WidokNotatek w;
    w.cache = &cache;
    w.rozmiarMiniaturyPt = 60;
    const StronaNotatek s = strona();
    QImage img = plotno();
    {
        QPainter p(&img);
        rysujNotatkiStrony(p, n, s, w);
    }
    // Below the pin: top at 200 - 195 + 3 = 8, 60 x 30.
    EXPECT_TRUE(podobny(img.pixel(70, 30), QColor(0, 200, 0)));
    EXPECT_EQ(trafienieNaStronie(n, s, w, QPointF(70, 30))->co, Trafienie::Co::miniatura);
    // Switched off: neither drawn nor hit.
    w.miniatury = false;
    QImage bez = plotno();
    {
        QPainter p(&bez);
        rysujNotatkiStrony(p, n, s, w);
    }
    EXPECT_TRUE(podobny(bez.pixel(70, 30), Qt::white, 5));
    EXPECT_FALSE(trafienieNaStronie(n, s, w, QPointF(70, 30)));
}

TEST(Znaczniki, PendingPinStandsOnItsPoint)
{
    ensureQtApp();
    QImage img = plotno();
    {
        QPainter p(&img);
        rysujPinezke(p, QPointF(100, 100));
    }
    EXPECT_EQ(polePinezki(QPointF(100, 100)), QRectF(87, 74, 26, 26));
    EXPECT_TRUE(podobny(img.pixel(100, 80), QColor(0x1E88E5)) || podobny(img.pixel(95, 83), QColor(0x1E88E5)));
    EXPECT_TRUE(podobny(img.pixel(100, 105), Qt::white, 5));
}

} // namespace
