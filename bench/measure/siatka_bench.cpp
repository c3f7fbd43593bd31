// The light grid at the size of a large floor: 300 rooms. Targets: all grids computed in
// ≤ 20 ms; a frame of the page with 300 grids (about 5,000 points, 1,000 readings) p99 ≤ 16 ms;
// a tap's grid hit test ≤ 1 ms. Frames and taps go the way the plan screen's meter tool goes:
// the page's grids and used points from `SiatkiPlanu::strona` over the plan's lists, painted by
// the grid layer with the page's top-left corner at the painter's origin and the page clipped.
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
constexpr double kPrzeslo = 3.5;     // m between rooms
constexpr int kKolumn = 20;
constexpr int kWierszy = 15;
constexpr double kSzerStrony = kKolumn * kPrzeslo * kSkala + 40;
constexpr double kWysStrony = kWierszy * kPrzeslo * kSkala + 40;

// 20 × 15 rooms, 3.0 × 3.0 m and 3.2 × 2.6 m in turn, in a block of 3.5 m bays: 5,146 points.
QList<Pomieszczenie> pietro()
{
    QList<Pomieszczenie> pokoje;
    for (int i = 0; i < kKolumn * kWierszy; ++i) {
        const double szer = (i % 2 ? 3.2 : 3.0) * kSkala;
        const double wys = (i % 2 ? 2.6 : 3.0) * kSkala;
        const double x = (i % kKolumn) * kPrzeslo * kSkala + 20;
        const double y = (i / kKolumn) * kPrzeslo * kSkala + 20;
        pokoje.append(Pomieszczenie(i + 1, 1, {x, y, x + szer, y, x + szer, y + wys, x, y + wys},
                                    QStringLiteral("P%1").arg(i + 1), 0));
    }
    return pokoje;
}

Note odczyt(PunktPdf p, int nr)
{
    Note n;
    n.page = 1;
    n.x = p.x + 1;
    n.y = p.y - 1;
    n.text = QStringLiteral("#OOG_%1=342lx").arg(nr, 3, 10, QLatin1Char('0'));
    return n;
}

// `ile` readings, each at a different grid point.
QList<Note> odczyty(const SiatkiStrony& strona, int ile)
{
    std::vector<PunktPdf> punkty;
    for (const SiatkaSwiatla* g : strona.siatki)
        punkty.insert(punkty.end(), g->punkty.begin(), g->punkty.end());
    std::mt19937 los(7);
    std::shuffle(punkty.begin(), punkty.end(), los);
    QList<Note> notatki;
    for (int i = 0; i < ile && i < static_cast<int>(punkty.size()); ++i)
        notatki.append(odczyt(punkty[static_cast<std::size_t>(i)], i + 1));
    return notatki;
}

double centyl(std::vector<double>& v, int c)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() * static_cast<std::size_t>(c) / 100];
}

double p99(std::vector<double>& v)
{
    return centyl(v, 99);
}

double ms(std::chrono::steady_clock::time_point od)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - od).count();
}

// The plan as the meter tool reads it, and its layer fed as the tool feeds it.
struct Plan {
    QList<Pomieszczenie> pokoje = pietro();
    QList<Note> notatki;
    SiatkiPlanu siatki;
    SiatkaSwiatlaPainter warstwa;
    std::size_t punktow = 0;
    std::size_t uzytych = 0;

    Plan()
    {
        notatki = odczyty(*strona(), 1000);
        for (const SiatkaSwiatla* g : strona()->siatki)
            punktow += g->punkty.size();
        for (const auto& [id, u] : strona()->uzyte())
            uzytych += u.size();
        warstwa.dane = [this](int s) { return siatki.strona(s, pokoje, notatki, kSkala); };
    }
    std::shared_ptr<const SiatkiStrony> strona() { return siatki.strona(1, pokoje, notatki, kSkala); }

    // One frame of the view: the page at `przesuniecie`, clipped to itself, like the page view.
    double klatka(QImage& widok, const UkladStrony& uklad, QPointF przesuniecie)
    {
        widok.fill(Qt::white);
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&widok);
        p.translate(przesuniecie);
        p.setClipRect(QRectF(0, 0, uklad.szer * uklad.skala, uklad.wys * uklad.skala));
        warstwa.rysuj(p, 1, uklad);
        p.end();
        return ms(t0);
    }
};

// The whole floor on a 1440 × 900 view.
constexpr double kCalaStrona = 1440.0 / kSzerStrony;

void liczniki(benchmark::State& state, const Plan& plan, std::vector<double>& czasy, double cel)
{
    state.counters["points"] = static_cast<double>(plan.punktow);
    state.counters["readings"] = static_cast<double>(plan.notatki.size());
    state.counters["used"] = static_cast<double>(plan.uzytych);
    state.counters["p50_ms"] = centyl(czasy, 50);
    state.counters["p99_ms"] = p99(czasy);
    state.counters["target_p99_ms"] = cel;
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

// Panning over the whole floor: every frame at another place, nothing else changed.
void BM_KlatkaStronyZSiatka(benchmark::State& state)
{
    Plan plan;
    const UkladStrony uklad(kSzerStrony, kWysStrony, 0, kCalaStrona);
    QImage widok(1440, 900, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> klatki;
    int i = 0;
    for (auto _ : state) {
        ++i;
        klatki.push_back(plan.klatka(widok, uklad, QPointF(-(i % 40) * 3, -(i % 25) * 7)));
    }
    liczniki(state, plan, klatki, 16);
}
BENCHMARK(BM_KlatkaStronyZSiatka)->Iterations(200)->Unit(benchmark::kMillisecond);

// A reading added before every frame: the point it lands on turns used.
void BM_KlatkaPoOdczycie(benchmark::State& state)
{
    Plan plan;
    const UkladStrony uklad(kSzerStrony, kWysStrony, 0, kCalaStrona);
    QImage widok(1440, 900, QImage::Format_ARGB32_Premultiplied);
    std::vector<PunktPdf> wolne;
    for (std::size_t k = 0; k < plan.strona()->siatki.size(); ++k)
        for (int i = 0; i < static_cast<int>(plan.strona()->siatki[k]->punkty.size()); ++i)
            if (!plan.strona()->uzyty(k, i))
                wolne.push_back(plan.strona()->siatki[k]->punkty[static_cast<std::size_t>(i)]);
    std::shuffle(wolne.begin(), wolne.end(), std::mt19937(3));
    plan.klatka(widok, uklad, {});
    std::vector<double> klatki;
    std::size_t i = 0;
    for (auto _ : state) {
        plan.notatki.append(odczyt(wolne[i % wolne.size()], 2000 + static_cast<int>(i)));
        ++i;
        klatki.push_back(plan.klatka(widok, uklad, {}));
    }
    liczniki(state, plan, klatki, 16);
}
BENCHMARK(BM_KlatkaPoOdczycie)->Iterations(200)->Unit(benchmark::kMillisecond);

// Zooming in and out: every frame at another scale, from the whole floor to 2.5 times it.
void BM_KlatkaPrzyPowiekszaniu(benchmark::State& state)
{
    Plan plan;
    QImage widok(1440, 900, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> klatki;
    int i = 0;
    for (auto _ : state) {
        const double krok = 1 + 1.5 * std::abs(((i++ % 40) - 20) / 20.0);
        const UkladStrony uklad(kSzerStrony, kWysStrony, 0, kCalaStrona * krok);
        // Zoomed about the middle of the view.
        const QPointF przesuniecie = QPointF(720, 450) - QPointF(720, 450) * krok;
        klatki.push_back(plan.klatka(widok, uklad, przesuniecie));
    }
    liczniki(state, plan, klatki, 16);
}
BENCHMARK(BM_KlatkaPrzyPowiekszaniu)->Iterations(200)->Unit(benchmark::kMillisecond);

// A tap in measurement mode at the whole floor's zoom: the page's grids and used points as the
// tool gets them, the nearest free point, else a used one.
void BM_TrafienieWSiatke(benchmark::State& state)
{
    Plan plan;
    std::mt19937 los(11);
    std::uniform_real_distribution<double> x(0, kSzerStrony), y(0, kWysStrony);
    std::vector<double> czasy;
    int trafien = 0;
    for (auto _ : state) {
        const PunktPdf tap{x(los), y(los)};
        const auto t0 = std::chrono::steady_clock::now();
        const auto t = plan.strona()->punktStukniecia(tap, kCalaStrona);
        czasy.push_back(ms(t0));
        trafien += t ? 1 : 0;
    }
    state.counters["hits"] = trafien;
    state.counters["p99_ms"] = p99(czasy);
    state.counters["target_ms"] = 1;
}
BENCHMARK(BM_TrafienieWSiatke)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same right after a reading was added and before any frame showed it: the used points are
// found again first.
void BM_TrafieniePoOdczycie(benchmark::State& state)
{
    Plan plan;
    std::mt19937 los(13);
    std::uniform_real_distribution<double> x(0, kSzerStrony), y(0, kWysStrony);
    std::vector<double> czasy;
    int trafien = 0;
    for (auto _ : state) {
        const PunktPdf tap{x(los), y(los)};
        plan.notatki.append(odczyt(tap, 3000 + trafien));
        const auto t0 = std::chrono::steady_clock::now();
        const auto t = plan.strona()->punktStukniecia(tap, kCalaStrona);
        czasy.push_back(ms(t0));
        trafien += t ? 1 : 0;
    }
    state.counters["hits"] = trafien;
    state.counters["p99_ms"] = p99(czasy);
    state.counters["target_ms"] = 1;
}
BENCHMARK(BM_TrafieniePoOdczycie)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
