// The light grid layer keeps a page's crosses as one picture: every frame it shows, after pans,
// zooms, turns and new readings, is the frame a drawing without the picture gives, and the
// stamped crosses are the crosses drawn as lines.
#include "app/viewer/siatka_swiatla_warstwa.h"

#include "tests/support/qt_gui_app.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double kSkala = 28.3465;
constexpr double kSzer = 600;
constexpr double kWys = 400;
constexpr int kWidokSzer = 640;
constexpr int kWidokWys = 480;

// A floor of 6 × 4 rooms with readings on every seventh point.
struct Pietro {
    QList<Pomieszczenie> pokoje;
    QList<Note> notatki;
    SiatkiPlanu siatki;
    SiatkaSwiatlaPainter warstwa;

    Pietro()
    {
        for (int i = 0; i < 24; ++i) {
            const double x = 10 + (i % 6) * 96, y = 10 + (i / 6) * 96;
            const double bok = (i % 3 == 0 ? 3.2 : 2.7) * kSkala;
            pokoje.append(Pomieszczenie(i + 1, 1, {x, y, x + bok, y, x + bok, y + bok * 0.9, x, y + bok * 0.9},
                                        QStringLiteral("P%1").arg(i + 1), 0));
        }
        int n = 0;
        for (const SiatkaSwiatla* g : strona()->siatki)
            for (const PunktPdf& p : g->punkty)
                if (++n % 7 == 0)
                    notatki.append(odczyt(p, n));
        warstwa.dane = [this](int s) { return siatki.strona(s, pokoje, notatki, kSkala); };
    }
    std::shared_ptr<const SiatkiStrony> strona() { return siatki.strona(1, pokoje, notatki, kSkala); }
    static Note odczyt(PunktPdf p, int nr)
    {
        Note n;
        n.page = 1;
        n.x = p.x + 0.5;
        n.y = p.y;
        n.text = QStringLiteral("#OOG_%1=100lx").arg(nr);
        return n;
    }
};

// One frame of the view: the page at `przesuniecie`, clipped to itself, over white.
QImage klatka(const UkladStrony& u, QPointF przesuniecie, qreal dpr, const std::function<void(QPainter&)>& rysuj)
{
    QImage obraz(int(kWidokSzer * dpr), int(kWidokWys * dpr), QImage::Format_ARGB32_Premultiplied);
    obraz.setDevicePixelRatio(dpr);
    obraz.fill(Qt::white);
    QPainter p(&obraz);
    p.translate(przesuniecie);
    p.setClipRect(QRectF(0, 0, u.szer * u.skala, u.wys * u.skala));
    rysuj(p);
    return obraz;
}

struct Roznica {
    int najwieksza = 0;
    int pikseli = 0;  // differing by more than 40 in a channel: more than an eighth of a pixel's shift
};

Roznica roznica(const QImage& a, const QImage& b)
{
    Roznica r;
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(a.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height() && y < b.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width() && x < b.width(); ++x) {
            const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                    std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
            r.najwieksza = std::max(r.najwieksza, d);
            r.pikseli += d > 40 ? 1 : 0;
        }
    }
    return r;
}

// Pixels of the teal of free points (opaque frames over white).
int teal(const QImage& a)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            n += qGreen(p[x]) < 160 && qBlue(p[x]) < 150 && qRed(p[x]) < 90 ? 1 : 0;
    }
    return n;
}

TEST(SiatkaSwiatlaPainter, KeptPictureShowsWhatADrawingWithoutItShows)
{
    ensureQtGuiApp();
    const struct {
        const char* co;
        int cwierc;
        double skala;
        QPointF przesuniecie;
        qreal dpr;
        bool obraz;  // the page is kept as a picture
    } przypadki[] = {
        {"whole page", 0, 1.0, {10, 7}, 1, true},
        {"a quarter turn", 1, 1.1, {-40, 5}, 1, true},
        {"half a turn", 2, 0.6, {3, 3}, 1, true},
        {"three quarters", 3, 0.85, {-20, -15}, 1, true},
        {"zoom between pixels", 0, 1.037, {0.5, 0.25}, 1, true},
        {"device ratio 2", 0, 0.9, {5, 5}, 2, true},
        {"deep zoom, stamped where it shows", 0, 4.0, {-900, -500}, 1, false},
    };
    for (const auto& c : przypadki) {
        SCOPED_TRACE(c.co);
        Pietro pietro;
        const UkladStrony u(c.cwierc % 2 ? kWys : kSzer, c.cwierc % 2 ? kSzer : kWys, c.cwierc, c.skala);
        SiatkaSwiatlaPainter& w = pietro.warstwa;
        const auto warstwa = [&](const UkladStrony& uk) { return [&w, uk](QPainter& p) { w.rysuj(p, 1, uk); }; };
        const auto bezObrazu = [&](const UkladStrony& uk) {
            return [&w, &pietro, uk](QPainter& p) { w.rysujBezObrazu(p, *pietro.strona(), uk); };
        };
        const auto liniami = [&](const UkladStrony& uk) {
            return [&pietro, uk](QPainter& p) { SiatkaSwiatlaPainter::rysujLiniami(p, *pietro.strona(), uk, {}); };
        };
        // Straight onto the view the crosses are stamped as in the picture (on a device of ratio 1;
        // else drawn as lines): the two differ by the rounding of compositing alone.
        const auto jakBezObrazu = [&](const QImage& a, const UkladStrony& uk, QPointF gdzie) {
            const Roznica r = roznica(a, klatka(uk, gdzie, c.dpr, bezObrazu(uk)));
            if (c.dpr == 1)
                EXPECT_LE(r.najwieksza, 2);
            else
                EXPECT_LE(r.pikseli, teal(a) / 50) << r.najwieksza;
        };

        // The first frame at a transform is stamped straight onto the view, the next one draws
        // the picture.
        const QImage bezPamieci = klatka(u, c.przesuniecie, c.dpr, warstwa(u));
        EXPECT_EQ(w.narysowaneObrazy(), 0);
        const QImage pierwsza = klatka(u, c.przesuniecie, c.dpr, warstwa(u));
        EXPECT_EQ(w.narysowaneObrazy(), c.obraz ? 1 : 0);
        EXPECT_GT(teal(pierwsza), 200);
        jakBezObrazu(pierwsza, u, c.przesuniecie);
        EXPECT_EQ(bezPamieci, klatka(u, c.przesuniecie, c.dpr, bezObrazu(u)));
        // Stamps to a quarter pixel: the crosses as lines, but for the edges of some strokes. Where
        // crosses run into each other (zoomed out) lines add up the edges they share, stamps
        // blend them: more pixels differ there. The picture goes to whole pixels, as the page's
        // tiles do.
        const QPointF naPiksele(qRound(c.przesuniecie.x()), qRound(c.przesuniecie.y()));
        const Roznica odLinii = roznica(pierwsza, klatka(u, naPiksele, c.dpr, liniami(u)));
        EXPECT_LE(odLinii.pikseli, teal(pierwsza) / (c.skala < 1 ? 5 : 50)) << odLinii.najwieksza;
        EXPECT_EQ(klatka(u, c.przesuniecie, c.dpr, warstwa(u)), pierwsza) << "the same frame again";

        // A pan copies the picture.
        const QPointF dalej = c.przesuniecie + QPointF(-13, 9);
        const QImage pan = klatka(u, dalej, c.dpr, warstwa(u));
        EXPECT_EQ(w.narysowaneObrazy(), c.obraz ? 1 : 0);
        jakBezObrazu(pan, u, dalej);

        // A reading on a free point in view turns it used; the picture follows it in place.
        const auto przed = pietro.strona();
        std::optional<PunktPdf> wolny;
        for (std::size_t k = 0; k < przed->siatki.size() && !wolny; ++k)
            for (int i = 0; i < static_cast<int>(przed->siatki[k]->punkty.size()) && !wolny; ++i) {
                const PunktPdf q = przed->siatki[k]->punkty[static_cast<std::size_t>(i)];
                const QPointF s = u.naEkran(QPointF(q.x, q.y)) + dalej;
                if (!przed->uzyty(k, i) && QRectF(20, 20, kWidokSzer - 40, kWidokWys - 40).contains(s))
                    wolny = q;
            }
        ASSERT_TRUE(wolny);
        pietro.notatki.append(Pietro::odczyt(*wolny, 9999));
        const QImage poOdczycie = klatka(u, dalej, c.dpr, warstwa(u));
        EXPECT_EQ(w.narysowaneObrazy(), c.obraz ? 1 : 0) << "brought up to date, not drawn anew";
        jakBezObrazu(poOdczycie, u, dalej);
        EXPECT_GT(roznica(poOdczycie, pan).pikseli, 10) << "the point shows used";
        SiatkaSwiatlaPainter swieza;
        swieza.dane = w.dane;
        const auto swiezaKlatka = [&](QPainter& p) { swieza.rysuj(p, 1, u); };
        klatka(u, dalej, c.dpr, swiezaKlatka);
        EXPECT_EQ(klatka(u, dalej, c.dpr, swiezaKlatka), poOdczycie) << "as a picture drawn whole";

        // Frames of a zoom are stamped straight; its picture comes with the zoom's second frame.
        const UkladStrony blizej(u.szer, u.wys, u.cwierc, u.skala * 1.25);
        const UkladStrony jeszczeBlizej(u.szer, u.wys, u.cwierc, u.skala * 1.3);
        const QImage zoom = klatka(blizej, dalej, c.dpr, warstwa(blizej));
        EXPECT_EQ(zoom, klatka(blizej, dalej, c.dpr, bezObrazu(blizej)));
        EXPECT_EQ(klatka(jeszczeBlizej, dalej, c.dpr, warstwa(jeszczeBlizej)),
                  klatka(jeszczeBlizej, dalej, c.dpr, bezObrazu(jeszczeBlizej)));
        EXPECT_EQ(w.narysowaneObrazy(), c.obraz ? 1 : 0);
        jakBezObrazu(klatka(jeszczeBlizej, dalej, c.dpr, warstwa(jeszczeBlizej)), jeszczeBlizej, dalej);
        EXPECT_EQ(w.narysowaneObrazy(), c.obraz ? 2 : 0);
    }
}

// Painters that do more than translate (printing, a scaled preview) get the crosses as lines.
TEST(SiatkaSwiatlaPainter, ScaledPaintersGetLines)
{
    ensureQtGuiApp();
    Pietro pietro;
    const UkladStrony u(kSzer, kWys, 0, 0.5);
    QImage a(kWidokSzer, kWidokWys, QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::white);
    QImage b = a;
    {
        QPainter p(&a);
        p.scale(2, 2);
        pietro.warstwa.rysuj(p, 1, u);
        QPainter q(&b);
        q.scale(2, 2);
        SiatkaSwiatlaPainter::rysujLiniami(q, *pietro.strona(), u, {});
    }
    EXPECT_EQ(pietro.warstwa.narysowaneObrazy(), 0);
    EXPECT_EQ(a, b);
    EXPECT_GT(teal(a), 200);
}

} // namespace
