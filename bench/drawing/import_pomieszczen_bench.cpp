// Room import from a heavy drawing (500 labelled rooms on an A0 sheet with 200,000 other path
// segments) side by side with pdftotext on the same file: time ratio and peak memory, each side
// in its own child process, in one run.
#include "app/drawing/pdf_dokument.h"
#include "app/drawing/pomieszczenia_import.h"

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

namespace fs = std::filesystem;
using namespace kelvaro::drawing;

namespace {

constexpr std::size_t kPomieszczen = 500;

std::string wczytajPlik(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Wynik {
    double sekundy = 0;
    double procesor = 0;
    double szczytMB = 0;
    bool dobry = false;
};

template <typename F>
Wynik wDziecku(F&& dzialanie)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(dzialanie());
    int status = 0;
    rusage uzycie{};
    if (pid < 0 || wait4(pid, &status, 0, &uzycie) != pid)
        return {};
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto sek = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {s, sek(uzycie.ru_utime) + sek(uzycie.ru_stime), static_cast<double>(uzycie.ru_maxrss) / 1024.0,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// The largest stream of the file once decoded: the memory figure allows one of them besides the file.
std::size_t najwiekszyStrumien(const fs::path& p)
{
    Dokument d(wczytajPlik(p));
    std::size_t najwiekszy = 0;
    for (std::uint32_t n : d.numery())
        if (auto s = d.strumienJednorazowy(n))
            najwiekszy = std::max(najwiekszy, s->size());
    return najwiekszy;
}

void importObokPdftotext(benchmark::State& state)
{
    const fs::path p = KELVARO_IMPORT_PLAN;
    if (!fs::is_regular_file(p)) {
        state.SkipWithError("brak rysunku z 500 pomieszczeniami (cel import_plan)");
        return;
    }
    Wynik nasz, obcy, jalowy;
    for (auto _ : state) {
        jalowy = wDziecku([] { return 0; });
        nasz = wDziecku([&] {
            const ImportPomieszczen w = importujPomieszczenia(wczytajPlik(p));
            return w.pomieszczenia.size() == kPomieszczen && w.skala ? 0 : 1;
        });
        obcy = wDziecku([&] {
            execlp("pdftotext", "pdftotext", "-q", p.c_str(), "/dev/null", static_cast<char*>(nullptr));
            return 127;
        });
        state.SetIterationTime(nasz.sekundy);
    }
    if (!nasz.dobry)
        state.SkipWithError("import nie dał 500 pomieszczeń ze skalą");
    const double plikMB = static_cast<double>(fs::file_size(p)) / (1024.0 * 1024.0);
    const double strumienMB = static_cast<double>(najwiekszyStrumien(p)) / (1024.0 * 1024.0);
    state.counters["nasz_s"] = nasz.sekundy;
    state.counters["pdftotext_s"] = obcy.dobry ? obcy.sekundy : -1;
    state.counters["stosunek"] = obcy.dobry ? nasz.sekundy / obcy.sekundy : -1;
    state.counters["stosunek_cpu"] = obcy.dobry ? nasz.procesor / obcy.procesor : -1;
    state.counters["cel_stosunek"] = 1.0;
    state.counters["szczyt_MB"] = nasz.szczytMB;
    state.counters["pdftotext_MB"] = obcy.szczytMB;
    // What the import itself added over a child that does nothing.
    state.counters["ponad_jalowy_MB"] = nasz.szczytMB - jalowy.szczytMB;
    state.counters["cel_MB"] = 2 * plikMB + strumienMB;
    state.counters["plik_MB"] = plikMB;
}

} // namespace

BENCHMARK(importObokPdftotext)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
