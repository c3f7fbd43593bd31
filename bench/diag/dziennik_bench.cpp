// One application log line: build, keep in memory, append to the file and flush.
// Prints the median and the 99th percentile of single writes beside the mean.
#include "app/diag/dziennik.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void BM_LiniaDziennika(benchmark::State& state)
{
    // The temporary folder lives for the whole function, so the log files under its logi folder
    // stay in place until the reset at the end.
    QTemporaryDir tmp;
    Dziennik::resetDlaTestow();
    // Given before start, so the log writes into the temporary folder.
    Dziennik::ustawKandydatowDlaTestow({tmp.path() + "/logi"});
    Dziennik::start(QStringLiteral("2026.11.031"), QStringLiteral("linux"));
    const QString tekst = QStringLiteral("miernik: pomiar 342,5 lx zakres 2 (zażółć gęślą jaźń)");
    std::vector<double> czasy;
    // Room for every sample (50,000 iterations are registered below), so growing the vector never
    // happens inside the loop.
    czasy.reserve(200000);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Dziennik::info(tekst);
        const auto t1 = std::chrono::steady_clock::now();
        czasy.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(czasy.begin(), czasy.end());
    if (!czasy.empty()) {
        // After the sort, index size/2 is the median and size*99/100 the 99th percentile: with
        // 50,000 samples these are 25,000 and 49,500.
        state.counters["median_us"] = czasy[czasy.size() / 2];
        state.counters["p99_us"] = czasy[czasy.size() * 99 / 100];
    }
    // The log is reset and its candidates cleared before tmp goes out of scope and removes the
    // folder.
    Dziennik::resetDlaTestow();
    Dziennik::ustawKandydatowDlaTestow({});
}
BENCHMARK(BM_LiniaDziennika)->Iterations(50000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
