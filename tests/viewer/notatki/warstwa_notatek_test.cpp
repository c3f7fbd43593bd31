// The notes layer at a new zoom: the old picture stands in, scaled, until a worker has drawn the
// page sharp; what is then shown is exactly the full drawing, changes made meanwhile included.

#include "app/viewer/notatki/warstwa_notatek.h"
#include "pomoc.h"
#include "tests/support/qt_app.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(WarstwaNotatek, NowyZoomNajpierwPrzeskalowanyPotemOstryJakCalaStrona)
{
    ensureQtApp();
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.jpg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg(dwukolorowy(64, 48)));
    f.close();
    MiniaturyZdjec cache(dir.path());
    ASSERT_TRUE(cache.przygotujTeraz(QStringLiteral("a.jpg")));
    QList<Note> lista;
    for (int i = 0; i < 30; ++i) {
        Note n = notatka(i + 1, 1, {}, i % 4 == 0 ? std::optional<QString>(QStringLiteral("a.jpg")) : std::nullopt);
        n.x = 20 + (i * 37) % 360;
        n.y = 20 + (i * 53) % 260;
        lista << n;
    }
    WidokNotatek v;
    v.cache = &cache;
    v.rozmiarMiniaturyPt = 60;
    WarstwaNotatek warstwa;
    int odswiezen = 0;
    warstwa.notatki = [&] { return &lista; };
    warstwa.widok = [&] { return v; };
    warstwa.odswiez = [&] { ++odswiezen; };
    auto plotno = [](const UkladStrony& u) {
        QImage img(int(std::ceil(u.szer * u.skala)), int(std::ceil(u.wys * u.skala)), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        return img;
    };
    auto pokazana = [&](const UkladStrony& u) {
        QImage img = plotno(u);
        QPainter p(&img);
        warstwa.rysuj(p, 1, u);
        p.end();
        return img;
    };
    auto calaStrona = [&](const UkladStrony& u) {
        QImage img = plotno(u);
        QPainter p(&img);
        rysujNotatkiStrony(p, lista, stronaNotatek(1, u), v);
        p.end();
        return img;
    };

    const UkladStrony przed(400, 300, 0, 1.0);
    EXPECT_TRUE(pokazana(przed) == calaStrona(przed));
    EXPECT_FALSE(warstwa.pracuje());

    const UkladStrony po(400, 300, 0, 1.6);
    const QImage zastepcza = pokazana(po);
    EXPECT_TRUE(warstwa.pracuje());
    EXPECT_FALSE(zastepcza == calaStrona(po));
    // The stand-in already shows every mark where it belongs at the new zoom.
    for (const Note& n : lista) {
        const QPoint c = po.naEkran(QPointF(n.x, n.y)).toPoint();
        EXPECT_EQ(qAlpha(zastepcza.pixel(c + QPoint(-8, 0))), 255) << n.nr;
    }
    // A note moved and another highlighted while the worker draws.
    lista[3].x += 30;
    v.podswietlona = 7;
    ASSERT_TRUE(czekajNa([&] { return !warstwa.pracuje(); }, 30000));
    EXPECT_EQ(odswiezen, 1);
    EXPECT_TRUE(pokazana(po) == calaStrona(po));
    EXPECT_FALSE(warstwa.pracuje());
}

} // namespace
