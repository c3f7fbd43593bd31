// The light grid at the size of a large floor: 300 rooms. Targets: all grids computed in
// ≤ 20 ms; a frame of the page with 300 grids (about 5,000 points, 1,000 readings) p99 ≤ 16 ms;
// a tap's grid hit test ≤ 1 ms.
#include "app/measure/pomiary.h"
#include "app/viewer/siatka_swiatla_warstwa.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr double kSkala = 28.3465;   // 1:100, points per metre

// 20 × 15 rooms of 3 × 3 m and 2.5 × 2.5 m, in a block of 3.5 m bays.
QList<Pomieszczenie> pietro()
{
    QList<Pomieszczenie> pokoje;
    for (int i = 0; i < 300; ++i) {
        const double bok = (i % 2 ? 2.5 : 3.0) * kSkala;
        const double x = (i % 20) * 3.5 * kSkala + 20;
        const double y = (i / 20) * 3.5 * kSkala + 20;
        pokoje.append(Pomieszczenie(i + 1, 1, {x, y, x + bok, y, x + bok, y + bok, x, y + bok},
                                    QStringLiteral("P%1").arg(i + 1), 0));
    }
    return pokoje;
}

QList<Note> odczyty(const std::vector<const SiatkaSwiatla*>& siatki, int ile)
{
    QList<Note> notatki;
    std::mt19937 los(7);
    for (int i = 0; i < ile; ++i) {
        const SiatkaSwiatla* g = siatki[los() % siatki.size()];
        const PunktPdf& p = g->punkty[los() % g->punkty.size()];
        Note n;
        n.page = 1;
        n.x = p.x + 1;
        n.y = p.y - 1;
        n.text = QStringLiteral("#OOG_%1=342lx").arg(i + 1, 3, 10, QLatin1Char('0'));
        notatki.append(n);
    }
    return notatki;
}

double p99(std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() * 99 / 100];
}

void BM_Siatka300Pomieszczen(benchmark::State& state)
{
    const QList<Pomieszczenie> pokoje = pietro();
    std::size_t punktow = 0;
    for (auto _ : state) {
        SiatkiPlanu s;
        const auto wszystkie = s.wszystkie(pokoje, kSkala);
        punktow = 0;
        for (const auto& g : wszystkie)
            punktow += g.punkty.size();
        benchmark::DoNotOptimize(punktow);
    }
    state.counters["points"] = static_cast<double>(punktow);
    state.counters["target_ms"] = 20;
}
BENCHMARK(BM_Siatka300Pomieszczen)->Unit(benchmark::kMillisecond);

void BM_KlatkaStronyZSiatka(benchmark::State& state)
{
    const QList<Pomieszczenie> pokoje = pietro();
    SiatkiPlanu s;
    const auto siatki = s.siatkiStrony(1, pokoje, kSkala);
    const QList<Note> notatki = odczyty(siatki, 1000);
    std::size_t punktow = 0;
    for (const auto* g : siatki)
        punktow += g->punkty.size();

    SiatkaSwiatlaPainter warstwa;
    warstwa.dane = [&](int strona) {
        SiatkaSwiatlaPainter::Dane d;
        d.siatki = s.siatkiStrony(strona, pokoje, kSkala);
        d.uzyte = s.uzyteMapa(d.siatki, strona, notatki, kSkala);
        return d;
    };
    // The whole floor on a 1440 × 900 view.
    const UkladStrony uklad(20 * 3.5 * kSkala + 40, 15 * 3.5 * kSkala + 40, 0, 1440.0 / (20 * 3.5 * kSkala + 40));
    QImage obraz(1440, 900, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> klatki;
    for (auto _ : state) {
        obraz.fill(Qt::white);
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&obraz);
        warstwa.rysuj(p, 1, uklad);
        p.end();
        klatki.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["points"] = static_cast<double>(punktow);
    state.counters["p99_ms"] = p99(klatki);
    state.counters["target_p99_ms"] = 16;
}
BENCHMARK(BM_KlatkaStronyZSiatka)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_TrafienieWSiatke(benchmark::State& state)
{
    const QList<Pomieszczenie> pokoje = pietro();
    SiatkiPlanu s;
    const QList<Note> notatki = odczyty(s.siatkiStrony(1, pokoje, kSkala), 1000);
    std::mt19937 los(11);
    std::uniform_real_distribution<double> x(0, 20 * 3.5 * kSkala), y(0, 15 * 3.5 * kSkala);
    std::vector<double> czasy;
    int trafien = 0;
    for (auto _ : state) {
        const PunktPdf tap{x(los), y(los)};
        // What a tap asks: the page's grids (kept), their used points and the nearest free point.
        const auto t0 = std::chrono::steady_clock::now();
        const auto siatki = s.siatkiStrony(1, pokoje, kSkala);
        const auto uzyte = s.uzyteMapa(siatki, 1, notatki, kSkala);
        const auto t = s.trafienie(siatki, uzyte, tap, 1.2, false);
        czasy.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        trafien += t ? 1 : 0;
    }
    state.counters["hits"] = trafien;
    state.counters["p99_ms"] = p99(czasy);
    state.counters["target_ms"] = 1;
}
BENCHMARK(BM_TrafienieWSiatke)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
