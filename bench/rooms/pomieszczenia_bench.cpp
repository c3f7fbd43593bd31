// Rooms at plan scale: the room layer's frame with 300 rooms (500 on the extreme plan) while
// panning and zooming and after one room changes (target p99 16 ms), and how long the rooms stay
// a scaled picture after a zoom step; snapping a corner among 300 rooms of 40 corners through
// the index beside the plain scan of every wall (target 2 ms a pointer move); the rooms panel
// opening with 500 rooms (50 ms) and filtering a key (10 ms); a frame with one imported outline
// of 100,000 corners (16 ms). The layer's worker runs as on screen: what it finishes is taken
// between frames, and every frame counts what the frame itself redraws.
#include "app/rooms/edycja_pomieszczen.h"
#include "app/rooms/panel_pomieszczen_dialog.h"
#include "app/rooms/warstwa_pomieszczen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

QApplication* aplikacja()
{
    static int argc = 1;
    static char arg0[] = "bench_pomieszczenia";
    static char* argv[] = {arg0, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return a;
}

// A grid of rooms on an A0 sheet (3370 x 2384 pt), each a wavy outline of `rogow` corners with
// a designation and parameters, as imported plans have them.
QList<Pomieszczenie> pokoje(int ile, int rogow)
{
    QList<Pomieszczenie> l;
    const int kolumn = static_cast<int>(std::ceil(std::sqrt(ile * 1.4)));
    const double bok = 3300.0 / kolumn;
    for (int i = 0; i < ile; ++i) {
        const double x0 = 30 + (i % kolumn) * bok, y0 = 30 + (i / kolumn) * bok;
        std::vector<double> pts;
        for (int k = 0; k < rogow; ++k) {
            const double a = 2 * M_PI * k / rogow;
            const double r = bok * (0.42 + 0.04 * std::sin(5 * a));
            pts.push_back(x0 + bok / 2 + r * std::cos(a));
            pts.push_back(y0 + bok / 2 + r * std::sin(a));
        }
        Pomieszczenie p(i + 1, 1, pts, QStringLiteral("%1.%2 Pomieszczenie biurowe").arg(i / 100).arg(i % 100, 2, 10, QLatin1Char('0')),
                        0x1565C0);
        p.parametry = {{QStringLiteral("Hp"), QStringLiteral("0,85")}, {QStringLiteral("Natężenie [lx]"), QStringLiteral("500 / aw 1")}};
        l.append(p);
    }
    return l;
}

double p99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

void wpisz(benchmark::State& state, const std::vector<double>& ms, double cel)
{
    state.counters["p99_ms"] = p99(ms);
    state.counters["srednia_ms"] = std::accumulate(ms.begin(), ms.end(), 0.0) / double(std::max<size_t>(1, ms.size()));
    state.counters["cel_ms"] = cel;
}

// A 1440 x 900 window on the page: the zoom walks from the whole sheet to 4x and back while the
// view pans across it, as a user does.
struct Kadr {
    double zoom;
    QPointF przesuniecie;
};
QImage& ekran()
{
    static QImage e(1440, 900, QImage::Format_ARGB32_Premultiplied);
    return e;
}

Kadr kadr(int krok)
{
    const double z = 0.4 * std::pow(1.08, krok % 40 < 20 ? krok % 40 : 40 - krok % 40);
    return {z, QPointF(-std::fmod(krok * 37.0, 3370 * z * 0.8), -std::fmod(krok * 23.0, 2384 * z * 0.8))};
}

void klatka(QImage& ekran, WarstwaPomieszczen& w, const ObrazPomieszczen& o, const Kadr& k)
{
    ekran.fill(Qt::white);
    QPainter p(&ekran);
    p.translate(k.przesuniecie);
    p.setClipRect(QRectF(0, 0, 3370 * k.zoom, 2384 * k.zoom));
    w.rysuj(p, o, 1, UkladStrony(3370, 2384, 0, k.zoom));
}

// Frames one after another as the screen shows them: between two, the event loop takes what
// the layer's worker has finished. Counts the frames that showed the rooms sharp.
template <typename Przed>
void klatki(benchmark::State& state, WarstwaPomieszczen& w, const ObrazPomieszczen& o, Przed przed)
{
    std::vector<double> ms;
    int krok = 0, ostre = 0;
    for (auto _ : state) {
        const Kadr k = przed(krok++);
        QElapsedTimer t;
        t.start();
        klatka(ekran(), w, o, k);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        ostre += w.ostry();
        QCoreApplication::processEvents();
    }
    wpisz(state, ms, 16);
    state.counters["ostre_klatki"] = double(ostre) / double(std::max(1, krok));
}

void BM_KlatkaPrzesuwanieIZoom(benchmark::State& state)
{
    aplikacja();
    ObrazPomieszczen o;
    o.pomieszczenia = pokoje(static_cast<int>(state.range(0)), 40);
    o.skalaPtNaMetr = 28.3465;
    o.podswietlone = 7;
    WarstwaPomieszczen w;
    klatki(state, w, o, kadr);
}
BENCHMARK(BM_KlatkaPrzesuwanieIZoom)->Arg(300)->Arg(500)->Iterations(400)->Unit(benchmark::kMillisecond);

// One zoom step (in and out by turns between the whole sheet and 1.1x) and the frames after it,
// one every 8 ms, until the rooms are sharp again: every frame is timed, and the time from the
// step to the sharp frame.
void BM_KlatkiPoKrokuZoomu(benchmark::State& state)
{
    aplikacja();
    ObrazPomieszczen o;
    o.pomieszczenia = pokoje(static_cast<int>(state.range(0)), 40);
    o.skalaPtNaMetr = 28.3465;
    o.podswietlone = 7;
    WarstwaPomieszczen w;
    klatka(ekran(), w, o, {0.4, QPointF(0, 0)});
    std::vector<double> ms, doOstrej;
    int krok = 0;
    for (auto _ : state) {
        const int i = krok++ % 16;
        const Kadr k{0.4 * std::pow(1.13, i < 8 ? i + 1 : 15 - i), QPointF(-20.0 * i, -10.0 * i)};
        QElapsedTimer odKroku;
        odKroku.start();
        for (int n = 0;; ++n) {
            QElapsedTimer t;
            t.start();
            klatka(ekran(), w, o, k);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            if (w.ostry() || n > 2000)
                break;
            QTest::qWait(8);
        }
        doOstrej.push_back(double(odKroku.nsecsElapsed()) / 1e6);
    }
    wpisz(state, ms, 16);
    state.counters["do_ostrej_p99_ms"] = p99(doOstrej);
    state.counters["do_ostrej_srednia_ms"] = std::accumulate(doOstrej.begin(), doOstrej.end(), 0.0) / double(doOstrej.size());
}
BENCHMARK(BM_KlatkiPoKrokuZoomu)->Arg(300)->Arg(500)->Iterations(48)->Unit(benchmark::kMillisecond);

// An imported outline of 100,000 corners among 299 ordinary rooms, while panning and zooming.
void BM_KlatkaObrys100kRogow(benchmark::State& state)
{
    aplikacja();
    ObrazPomieszczen o;
    o.pomieszczenia = pokoje(300, 40);
    Pomieszczenie& duzy = o.pomieszczenia[150];
    duzy.pts.clear();
    const double cx = srodekWielokata(o.pomieszczenia[149].pts).x + 300, cy = 1200;
    for (int k = 0; k < 100000; ++k) {
        const double a = 2 * M_PI * k / 100000;
        const double r = 900 * (0.8 + 0.1 * std::sin(60 * a));
        duzy.pts.push_back(cx + r * std::cos(a));
        duzy.pts.push_back(cy + r * std::sin(a));
    }
    o.skalaPtNaMetr = 28.3465;
    WarstwaPomieszczen w;
    klatki(state, w, o, kadr);
}
BENCHMARK(BM_KlatkaObrys100kRogow)->Iterations(200)->Unit(benchmark::kMillisecond);

// The frame after one room changed: renamed, moved corner, recoloured, in turn.
void BM_KlatkaPoZmianiePokoju(benchmark::State& state)
{
    aplikacja();
    ObrazPomieszczen o;
    o.pomieszczenia = pokoje(static_cast<int>(state.range(0)), 40);
    o.skalaPtNaMetr = 28.3465;
    WarstwaPomieszczen w;
    const Kadr k{0.43, QPointF(0, 0)};
    klatka(ekran(), w, o, k);
    klatki(state, w, o, [&](int krok) {
        // Changed the way the plan changes it: the list the layer painted stays as it was.
        Pomieszczenie& p = o.pomieszczenia[(krok * 13) % o.pomieszczenia.size()];
        switch (krok % 3) {
        case 0: p.oznaczenie = QStringLiteral("Zmiana %1").arg(krok); break;
        case 1: p.pts[0] += 3; break;
        default: p.rgb = p.rgb == 0x1565C0 ? 0xD32F2F : 0x1565C0; break;
        }
        return k;
    });
}
BENCHMARK(BM_KlatkaPoZmianiePokoju)->Arg(300)->Arg(500)->Iterations(300)->Unit(benchmark::kMillisecond);

// A pointer move while drawing: the snapped preview, through the index and by the plain scan.
void BM_Przyciaganie(benchmark::State& state)
{
    const QList<Pomieszczenie> l = pokoje(300, 40);
    const bool indeks = state.range(0) == 1;
    EdycjaPomieszczen e([&l]() -> const QList<Pomieszczenie>& { return l; });
    e.stukniecie(1, {5, 5}, 1.0);
    std::vector<double> ms;
    int krok = 0;
    for (auto _ : state) {
        const PunktPdf q{30 + std::fmod(krok * 7.31, 3300.0), 30 + std::fmod(krok * 3.77, 2300.0)};
        ++krok;
        QElapsedTimer t;
        t.start();
        if (indeks)
            benchmark::DoNotOptimize(e.ruchMyszy(1, q, 1.0));
        else
            benchmark::DoNotOptimize(przyciagnijDoObrysow(q, 1, l, 14.0));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    wpisz(state, ms, 2);
    state.SetLabel(indeks ? "indeks (pierwszy ruch buduje indeks)" : "skan wszystkich ścian");
}
BENCHMARK(BM_Przyciaganie)->Arg(1)->Arg(0)->Iterations(3000)->Unit(benchmark::kMicrosecond);

ZrodloPanelu zrodlo(const QList<Pomieszczenie>& l)
{
    ZrodloPanelu z;
    z.pomieszczenia = [&l]() -> const QList<Pomieszczenie>& { return l; };
    z.skala = [] { return std::optional<double>(28.3465); };
    z.podswietlone = [] { return std::optional<int64_t>(3); };
    z.obrysyWidoczne = [] { return true; };
    z.obrysyPrzelacz = [](bool) {};
    z.wPdf = [] { return true; };
    z.przelaczWPdf = [] {};
    return z;
}

void BM_PanelOtwarcie(benchmark::State& state)
{
    aplikacja();
    const QList<Pomieszczenie> l = pokoje(500, 12);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        PanelPomieszczen panel(zrodlo(l));
        panel.show();
        QApplication::processEvents();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    wpisz(state, ms, 50);
}
BENCHMARK(BM_PanelOtwarcie)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_PanelFiltrKlawisz(benchmark::State& state)
{
    aplikacja();
    const QList<Pomieszczenie> l = pokoje(500, 12);
    PanelPomieszczen panel(zrodlo(l));
    panel.show();
    QApplication::processEvents();
    const QString slowa = QStringLiteral("1.2 biuro");
    std::vector<double> ms;
    int krok = 0;
    for (auto _ : state) {
        const int n = krok++ % (slowa.size() + 1);
        QElapsedTimer t;
        t.start();
        panel.szukaj()->setText(slowa.left(n));
        QApplication::processEvents();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    wpisz(state, ms, 10);
}
BENCHMARK(BM_PanelFiltrKlawisz)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
