// Reading drawings: the layered CAD plans of the corpus, and the large map file side by side
// with pdftotext (time ratio and peak memory, each run in its own child process).
#include "app/drawing/pomieszczenia_pdf.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kelvaro::drawing;

namespace {

// KELVARO_CORPUS with pdf appended when set, otherwise a shared corpus folder beside the source
// tree.
fs::path katalogKorpusu()
{
    if (const char* k = std::getenv("KELVARO_CORPUS"))
        return fs::path(k) / "pdf";
    return fs::path(KELVARO_SOURCE_DIR) / ".." / "shared" / "corpus" / "pdf";
}

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string wczytajPlik(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The large map file: named by KELVARO_DUZA_MAPA, or in the corpus, or where its package puts it.
fs::path duzaMapa()
{
    // Candidates in order: the variable, the corpus, the package path. The first regular file
    // wins, and an empty path means none was found.
    std::vector<fs::path> miejsca;
    if (const char* k = std::getenv("KELVARO_DUZA_MAPA"))
        miejsca.emplace_back(k);
    miejsca.push_back(katalogKorpusu() / "pst-geo-doc.pdf");
    miejsca.emplace_back("/usr/share/doc/texlive-doc/generic/pst-geo/pst-geo-doc.pdf");
    for (const auto& m : miejsca)
        if (fs::is_regular_file(m))
            return m;
    return {};
}

// The file is read once outside the loop, so only parsing is timed. The shape count reported is
// from the last iteration, summed over all pages; a failed parse counts 0.
void plan(benchmark::State& state, const char* nazwa)
{
    const fs::path p = katalogKorpusu() / nazwa;
    if (!fs::is_regular_file(p)) {
        state.SkipWithError("plik korpusu nieobecny");
        return;
    }
    const std::string bajty = wczytajPlik(p);
    std::size_t ksztalty = 0;
    for (auto _ : state) {
        auto r = wczytajRysunekPdf(bajty);
        ksztalty = 0;
        if (r)
            for (const auto& s : r->strony)
                ksztalty += s.ksztalty.size();
        // Keeps the result observable so that the parse is not optimized away.
        benchmark::DoNotOptimize(r);
    }
    state.counters["figur"] = static_cast<double>(ksztalty);
    // A fixed 150 ms target, reported beside the measured time.
    state.counters["cel_ms"] = 150;
}

struct Wynik {
    double sekundy = 0;    // wall time
    double procesor = 0;   // user + system CPU time: fairer on a busy shared machine
    // Peak resident size in MiB, from ru_maxrss, which Linux reports in KiB.
    double szczytMB = 0;
    // True only when the child exited normally with code 0.
    bool dobry = false;
};

// Runs `dzialanie` in a child process; wall time and the child's peak resident memory.
template <typename F>
Wynik wDziecku(F&& dzialanie)
{
    // Timing starts before the fork, so wall time includes creating the process.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(dzialanie());
    int status = 0;
    rusage uzycie{};
    // A failed fork or wait gives a default Wynik, whose dobry is false.
    if (pid < 0 || wait4(pid, &status, 0, &uzycie) != pid)
        return {};
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto sek = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    // ru_maxrss / 1024 gives MiB: 204,800 KiB reads as 200 MiB.
    return {s, sek(uzycie.ru_utime) + sek(uzycie.ru_stime), static_cast<double>(uzycie.ru_maxrss) / 1024.0,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

void duzaMapaObokPdftotext(benchmark::State& state)
{
    const fs::path p = duzaMapa();
    if (p.empty()) {
        state.SkipWithError("duża mapa nieobecna (ustaw KELVARO_DUZA_MAPA)");
        return;
    }
    const double rozmiarMB = static_cast<double>(fs::file_size(p)) / (1024.0 * 1024.0);
    Wynik nasz, obcy;
    // Both sides run in each iteration, but with manual time only our child's wall time counts as
    // the iteration time.
    for (auto _ : state) {
        nasz = wDziecku([&] {
            auto r = wczytajRysunekPdf(wczytajPlik(p));
            return r && !r->strony.empty() ? 0 : 1;
        });
        obcy = wDziecku([&] {
            execlp("pdftotext", "pdftotext", "-q", p.c_str(), "/dev/null", static_cast<char*>(nullptr));
            // Reached only when execlp fails, for example when pdftotext is not installed; exit
            // code 127 marks that side as not good.
            return 127;
        });
        state.SetIterationTime(nasz.sekundy);
    }
    if (!nasz.dobry)
        state.SkipWithError("czytanie dużej mapy nie powiodło się");
    state.counters["nasz_s"] = nasz.sekundy;
    state.counters["pdftotext_s"] = obcy.dobry ? obcy.sekundy : -1;
    // The pdftotext figures and ratios become -1 when its child failed, so no division by a bad
    // time is reported.
    state.counters["stosunek"] = obcy.dobry ? nasz.sekundy / obcy.sekundy : -1;
    state.counters["nasz_cpu_s"] = nasz.procesor;
    state.counters["pdftotext_cpu_s"] = obcy.dobry ? obcy.procesor : -1;
    state.counters["stosunek_cpu"] = obcy.dobry ? nasz.procesor / obcy.procesor : -1;
    state.counters["cel_stosunek"] = 1.0;
    state.counters["szczyt_MB"] = nasz.szczytMB;
    state.counters["plik_MB"] = rozmiarMB;
    // A peak of 400 MiB on a 100 MiB file gives 4.0, which matches the target below.
    state.counters["szczyt_do_pliku"] = nasz.szczytMB / rozmiarMB;
    state.counters["cel_szczyt_do_pliku"] = 4.0;
}

} // namespace

BENCHMARK_CAPTURE(plan, high_holborn, "cad_autocad2015_high_holborn_letting_plans.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plan, diagram_iso, "cad_autocad2012_diagram_iso_layers.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plan, iso_pdfobjref, "cad_iso_layers_pdfobjref.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plan, mapa_usfs, "map_usfs_arcgis_36_layers.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plan, quinta_monroy, "perf_elemental_quinta_monroy_arch_622k_paths.pdf")->Unit(benchmark::kMillisecond);
// One iteration, so each side reads the large map once in its own child.
BENCHMARK(duzaMapaObokPdftotext)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
