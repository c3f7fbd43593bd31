// From the last byte of a frame the simulated meter writes to the reading shown in the
// measurement bar: the real driver on a pseudo-terminal, the task queue drained by the UI
// thread's event loop, the meter client and the bar's redraw. The driver asks every 50 ms
// instead of every second so that 300 frames take seconds, not minutes; the road of one
// frame is the same. Target: p99 ≤ 50 ms.
#include "app/measure/pasek_pomiarow_page.h"
#include "app/measure/sonel.h"
#include "runner/miernik/miernik.h"
#include "tests/support/miernik_testowy.h"
#include "runner/okno_natywne.h"
#include "runner/task_queue.h"
#include "tools/sonel_symulator/symulator.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Zegar = std::chrono::steady_clock;

void BM_OdczytNaPasku(benchmark::State& state)
{
    constexpr int kRamek = 300;
    sonel_symulator::Symulator sym;
    std::string blad;
    if (!sym.otworz(blad)) {
        state.SkipWithError(blad.c_str());
        return;
    }
    ::setenv("KELVARO_MIERNIK_PORT", sym.sciezka().c_str(), 1);
    // Each frame sent with the reading the simulator was set to; the first frame of a new
    // reading is the one the bar shows (later frames repeat the value and change nothing).
    std::mutex mutex;
    std::vector<std::pair<Zegar::time_point, double>> wyslane;
    double lux = 100;
    double ustawiony = sym.ustawienia().lux;
    int bezCzasu = 0;
    std::optional<double> poprzedni;
    sym.poRamce = [&](Zegar::time_point t) {
        const double l = sym.ustawienia().lux;
        std::lock_guard lock(mutex);
        wyslane.emplace_back(t, l);
    };
    std::atomic<bool> stop{false};
    std::thread watek([&] { sym.obsluguj(stop); });

    miernik_test::OknoKolejki okno;
    runner::taskQueue().setWindow(okno.budzenie());
    engine::BinaryMessenger messenger;
    auto miernik = runner::Miernik::utworz(engine::Endpoint(&messenger, engine::Side::Platform), {}, 50);
    miernik->podlacz();
    SonelMiernik klient(engine::Endpoint(&messenger, engine::Side::App));
    PasekPomiarow pasek;
    pasek.show();
    std::vector<double> opoznienia;
    QEventLoop petla;
    QObject::connect(&klient, &SonelMiernik::zmieniono, [&] {
        if (!klient.odczyt() || klient.odczyt()->lux == poprzedni)
            return;
        poprzedni = klient.odczyt()->lux;
        pasek.odswiez(true, QStringLiteral("OOG"), false, &klient);
        pasek.repaint();
        const auto pokazano = Zegar::now();
        // The simulator notes a frame after writing it: the bar may be first by a hair.
        std::optional<Zegar::time_point> wyslana;
        for (int i = 0; i < 50 && !wyslana; ++i) {
            {
                std::lock_guard lock(mutex);
                const auto w = std::find_if(wyslane.begin(), wyslane.end(), [&](const auto& x) { return x.second == ustawiony; });
                if (w != wyslane.end())
                    wyslana = w->first;
                else if (i == 49)
                    ++bezCzasu;
            }
            if (!wyslana)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (wyslana)
            opoznienia.push_back(std::chrono::duration<double, std::milli>(pokazano - *wyslana).count());
        // A new reading for the next frame, so that each one reaches the bar.
        std::lock_guard lock(mutex);
        wyslane.clear();
        sonel_symulator::Ustawienia u = sym.ustawienia();
        u.lux = (lux += 1);
        ustawiony = u.lux;
        sym.ustaw(u);
        if (static_cast<int>(opoznienia.size()) >= kRamek)
            petla.quit();
    });
    klient.nasluch();
    for (auto _ : state) {
        opoznienia.clear();
        klient.start();
        QTimer::singleShot(120000, &petla, &QEventLoop::quit);
        petla.exec();
        klient.stop();
    }
    klient.dispose();
    miernik->odlacz();
    runner::taskQueue().clearWindow();
    stop = true;
    watek.join();
    std::sort(opoznienia.begin(), opoznienia.end());
    if (!opoznienia.empty()) {
        state.counters["frames"] = static_cast<double>(opoznienia.size());
        state.counters["median_ms"] = opoznienia[opoznienia.size() / 2];
        state.counters["p99_ms"] = opoznienia[opoznienia.size() * 99 / 100];
        state.counters["max_ms"] = opoznienia.back();
        state.counters["target_p99_ms"] = 50;
        state.counters["bez_czasu_wyslania"] = bezCzasu;
    }
}
BENCHMARK(BM_OdczytNaPasku)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The driver's log lines go to a folder of the run's own.
    QTemporaryDir logi;
    qputenv("LOCALAPPDATA", logi.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
