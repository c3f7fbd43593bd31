// The kept picture of a page's notes, repainted only where notes changed, must show exactly what
// drawing the whole page anew shows: overlapping marks, thumbnails under marks, the highlight
// ring, hidden types, stacking order and the page's edges, at whole and fractional pixel ratios.

#include "app/model/kody.h"
#include "app/viewer/notatki/obraz_notatek.h"
#include "pomoc.h"
#include "../../support/qt_app.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double kSzer = 400;
constexpr double kWys = 300;

// An unrotated 400 x 300 point page at a scale that puts marks between pixels.
StronaNotatek strona(double skala)
{
    StronaNotatek s;
    s.page = 1;
    s.szerPdf = kSzer;
    s.wysPdf = kWys;
    s.skala = skala;
    s.naEkran = [skala](double x, double y) { return QPointF(x * skala, (kWys - y) * skala); };
    s.prostokatNaEkran = [skala](const QRectF& r) {
        return QRectF(r.x() * skala, r.y() * skala, r.width() * skala, r.height() * skala);
    };
    return s;
}

QSize piksele(double skala, double dpr)
{
    return QSize(int(std::ceil(kSzer * skala * dpr)), int(std::ceil(kWys * skala * dpr)));
}

Note w(int64_t nr, double x, double y)
{
    Note n = notatka(nr);
    n.x = x;
    n.y = y;
    return n;
}

int indeks(const QList<Note>& l, int64_t nr)
{
    for (int i = 0; i < l.size(); ++i)
        if (l[i].nr == nr)
            return i;
    return -1;
}

Note& poNr(QList<Note>& l, int64_t nr)
{
    return l[indeks(l, nr)];
}

class ObrazNotatekTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        for (const auto& [nazwa, obraz] : {std::pair{QStringLiteral("a.jpg"), dwukolorowy(64, 48)},
                                           std::pair{QStringLiteral("b.jpg"), dwukolorowy(40, 60)}}) {
            QFile f(dir.filePath(nazwa));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(jpeg(obraz));
        }
        cache = std::make_unique<MiniaturyZdjec>(dir.path());
        ASSERT_TRUE(cache->przygotujTeraz(QStringLiteral("a.jpg")));
        ASSERT_TRUE(cache->przygotujTeraz(QStringLiteral("b.jpg")));
        widok.cache = cache.get();
        widok.rozmiarMiniaturyPt = 60;
        // A grid of marks close enough to overlap their neighbours, then the notes the cases touch.
        for (int i = 0; i < 24; ++i)
            notatki << w(i + 1, 30 + (i % 6) * 22, 40 + (i / 6) * 20);
        notatki << w(101, 250, 200) << w(102, 260, 205);                    // 102 overlaps 101
        notatki << w(103, 100, 100) << w(104, 130, 135);                    // 104 sits on 103's thumbnail
        notatki << w(105, 300, 80) << w(106, 310, 90);                      // both of the OOG type
        poNr(notatki, 103).photo = QStringLiteral("a.jpg");
        poNr(notatki, 104).audio = QStringLiteral("g.wav");
        poNr(notatki, 105).photo = QStringLiteral("b.jpg");
        poNr(notatki, 105).oog = QStringLiteral("1");
        poNr(notatki, 106).oog = QStringLiteral("2");
    }

    QTemporaryDir dir;
    std::unique_ptr<MiniaturyZdjec> cache;
    WidokNotatek widok;
    QList<Note> notatki;
};

struct Przypadek {
    const char* nazwa;
    std::function<void(QList<Note>&, WidokNotatek&)> zmien;
};

TEST_F(ObrazNotatekTest, CzesciowePrzerysowanieRowneCalemu)
{
    ASSERT_FALSE(notatkaWidoczna(poNr(notatki, 105), {QStringLiteral("OOG")}));
    const std::vector<Przypadek> przypadki{
        {"nowa na dwoch innych", [](QList<Note>& l, WidokNotatek&) { l << w(107, 255, 203); }},
        {"przesunieta spod innej", [](QList<Note>& l, WidokNotatek&) { poNr(l, 101).x = 50; poNr(l, 101).y = 250; }},
        {"nowy kolor", [](QList<Note>& l, WidokNotatek&) { poNr(l, 102).rgb = 0x43A047; }},
        {"nagranie dodane", [](QList<Note>& l, WidokNotatek&) { poNr(l, 102).audio = QStringLiteral("g.wav"); }},
        {"podswietlona nad miniatura", [](QList<Note>&, WidokNotatek& v) { v.podswietlona = 104; }},
        {"podswietlenie zgaslo", [](QList<Note>&, WidokNotatek& v) { v.podswietlona.reset(); }},
        {"miniatura pod znacznikiem przesunieta", [](QList<Note>& l, WidokNotatek&) { poNr(l, 103).x = 112; poNr(l, 103).y = 108; }},
        {"zdjecie dodane", [](QList<Note>& l, WidokNotatek&) { poNr(l, 106).photo = QStringLiteral("a.jpg"); }},
        {"typ ukryty", [](QList<Note>&, WidokNotatek& v) {
             v.widoczna = [](const Note& n) { return notatkaWidoczna(n, {QStringLiteral("OOG")}); };
         }},
        {"typ znow widoczny", [](QList<Note>&, WidokNotatek& v) { v.widoczna = nullptr; }},
        {"przeniesiona nad inna", [](QList<Note>& l, WidokNotatek&) { l.move(indeks(l, 102), int(l.size()) - 1); }},
        {"w rogu strony", [](QList<Note>& l, WidokNotatek&) { l << w(108, 2, 298); }},
        {"usunieta z miniatura", [](QList<Note>& l, WidokNotatek&) { l.removeAt(indeks(l, 103)); }},
        {"usunieta spod innej", [](QList<Note>& l, WidokNotatek&) { l.removeAt(indeks(l, 102)); }},
        {"na inna strone", [](QList<Note>& l, WidokNotatek&) { poNr(l, 107).page = 2; }},
    };
    for (const double dpr : {1.0, 2.0, 1.25}) {
        SCOPED_TRACE(dpr);
        const double skala = 1.37;
        const StronaNotatek s = strona(skala);
        QList<Note> lista = notatki;
        WidokNotatek v = widok;
        ObrazNotatek trzymany = ObrazNotatek::narysuj(lista, s, v, piksele(skala, dpr), dpr);
        // Every change is made on the same picture, so that errors of earlier repaints would show.
        for (const Przypadek& c : przypadki) {
            SCOPED_TRACE(c.nazwa);
            const QImage przed = ObrazNotatek::narysuj(lista, s, v, piksele(skala, dpr), dpr).obraz();
            c.zmien(lista, v);
            const QImage calosc = ObrazNotatek::narysuj(lista, s, v, piksele(skala, dpr), dpr).obraz();
            ASSERT_FALSE(przed == calosc);
            EXPECT_EQ(trzymany.uaktualnij(lista, v), ObrazNotatek::Zmiana::czesciowa);
            ASSERT_EQ(trzymany.obraz().size(), calosc.size());
            EXPECT_TRUE(trzymany.obraz() == calosc);
        }
    }
}

TEST_F(ObrazNotatekTest, BezZmianObrazNieruszonyAZmianaWszystkichRysujeCaly)
{
    const StronaNotatek s = strona(1.5);
    ObrazNotatek trzymany = ObrazNotatek::narysuj(notatki, s, widok, piksele(1.5, 1), 1);
    const QImage przed = trzymany.obraz();
    // A note on another page and a text edit change nothing that is drawn.
    QList<Note> lista = notatki;
    lista << [] { Note n = w(200, 100, 100); n.page = 3; return n; }();
    lista[0].text = QStringLiteral("inny opis");
    EXPECT_EQ(trzymany.uaktualnij(lista, widok), ObrazNotatek::Zmiana::zadna);
    EXPECT_EQ(trzymany.obraz().constBits(), przed.constBits());
    // Beyond a limit of changed notes the page is drawn anew, with the same result.
    for (int i = 0; i < ObrazNotatek::kMaksZmian + 1; ++i)
        lista << w(300 + i, 10 + (i * 37) % 380, 10 + (i * 53) % 280);
    EXPECT_EQ(trzymany.uaktualnij(lista, widok), ObrazNotatek::Zmiana::pelna);
    EXPECT_TRUE(trzymany.obraz() == ObrazNotatek::narysuj(lista, s, widok, piksele(1.5, 1), 1).obraz());
    // Another zoom is not this picture's, though it may stand in for it.
    const StronaNotatek wieksza = strona(2.0);
    EXPECT_FALSE(trzymany.pasuje(wieksza, widok, piksele(2.0, 1), 1));
    EXPECT_TRUE(trzymany.pasujeProczSkali(wieksza, widok, 1));
    WidokNotatek bezMiniatur = widok;
    bezMiniatur.miniatury = false;
    EXPECT_FALSE(trzymany.pasujeProczSkali(wieksza, bezMiniatur, 1));
}

} // namespace
