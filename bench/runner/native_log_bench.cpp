// One native log line: format, open for appending, write, close. Target: median under 50 µs.
#include "runner/native_log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Times each nativeLog call with steady_clock and reports the median and p99 of the sorted
// samples.
void nativeLogLine(benchmark::State& state)
{
    // The log goes to a folder of its own, removed when the program ends.
    struct Folder {
        std::string path;
        Folder()
        {
            // mkdtemp fills in the XXXXXX; on failure the log falls back to /tmp, which the
            // destructor leaves in place.
            char templ[] = "/tmp/kelvaro-bench-XXXXXX";
            const char* made = ::mkdtemp(templ);
            path = made ? made : "/tmp";
            ::setenv("LOCALAPPDATA", path.c_str(), 1);
        }
        ~Folder()
        {
            std::error_code ignored;
            if (path != "/tmp")
                std::filesystem::remove_all(path, ignored);
        }
    };
    // Static, so every run of this benchmark shares one folder, made on the first call and removed
    // at exit.
    static const Folder folder;
    const std::string message = "odczyt: 342.0 lx, zakres 400 lx, nr 17";
    std::vector<double> micros;
    // Reserving keeps the vector from growing inside the loop between timed calls.
    micros.reserve(200000);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runner::nativeLog(message);
        const auto took = std::chrono::steady_clock::now() - start;
        micros.push_back(std::chrono::duration<double, std::micro>(took).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        // Index clamped to the last sample; with 50 samples 50*99/100 is 49, the last one.
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        state.counters["target_median_us"] = 50;
    }
    std::error_code ignored;
    // Deletes app.log under the folder after each run, so the next run starts without it.
    std::filesystem::remove(folder.path + "/Kelvaro/logi/app.log", ignored);
}
BENCHMARK(nativeLogLine)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
