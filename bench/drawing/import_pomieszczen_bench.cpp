// Room import from a heavy drawing (500 labelled rooms on an A0 sheet with 200,000 other path
// segments) side by side with pdftotext on the same file: time ratio (medians of five turns) and
// peak memory, each side in its own child process, in one run.
#include "app/drawing/pdf_dokument.h"
#include "app/drawing/pomieszczenia_import.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    // Turns alternate between the two sides, so that a busy moment of a shared machine falls on
    // both; the first turn is kept apart (the file just written, nothing of either side warm).
    Wynik jalowy;
    std::vector<Wynik> nasze, obce;
    for (auto _ : state) {
        jalowy = wDziecku([] { return 0; });
        nasze.push_back(wDziecku([&] {
            const ImportPomieszczen w = importujPomieszczenia(wczytajPlik(p));
            return w.pomieszczenia.size() == kPomieszczen && w.skala ? 0 : 1;
        }));
        obce.push_back(wDziecku([&] {
            execlp("pdftotext", "pdftotext", "-q", p.c_str(), "/dev/null", static_cast<char*>(nullptr));
            return 127;
        }));
        state.SetIterationTime(nasze.back().sekundy);
    }
    const auto mediana = [](std::vector<Wynik> v, double Wynik::*pole) {
        std::sort(v.begin(), v.end(), [&](const Wynik& a, const Wynik& b) { return a.*pole < b.*pole; });
        return v[v.size() / 2].*pole;
    };
    const bool dobrze = std::all_of(nasze.begin(), nasze.end(), [](const Wynik& w) { return w.dobry; });
    const bool obcyDobrze = std::all_of(obce.begin(), obce.end(), [](const Wynik& w) { return w.dobry; });
    if (!dobrze)
        state.SkipWithError("import nie dał 500 pomieszczeń ze skalą");
    const double plikMB = static_cast<double>(fs::file_size(p)) / (1024.0 * 1024.0);
    const double strumienMB = static_cast<double>(najwiekszyStrumien(p)) / (1024.0 * 1024.0);
    const double naszS = mediana(nasze, &Wynik::sekundy), obcyS = mediana(obce, &Wynik::sekundy);
    state.counters["nasz_s"] = naszS;
    state.counters["pdftotext_s"] = obcyDobrze ? obcyS : -1;
    state.counters["stosunek"] = obcyDobrze ? naszS / obcyS : -1;
    state.counters["stosunek_cpu"] =
        obcyDobrze ? mediana(nasze, &Wynik::procesor) / mediana(obce, &Wynik::procesor) : -1;
    state.counters["pierwszy_nasz_s"] = nasze.front().sekundy;
    state.counters["pierwszy_pdftotext_s"] = obce.front().sekundy;
    const Wynik nasz = *std::max_element(nasze.begin(), nasze.end(), [](const Wynik& a, const Wynik& b) { return a.szczytMB < b.szczytMB; });
    const Wynik obcy = *std::max_element(obce.begin(), obce.end(), [](const Wynik& a, const Wynik& b) { return a.szczytMB < b.szczytMB; });
    state.counters["cel_stosunek"] = 1.0;
    state.counters["szczyt_MB"] = nasz.szczytMB;
    state.counters["pdftotext_MB"] = obcy.szczytMB;
    // What the import itself added over a child that does nothing.
    state.counters["ponad_jalowy_MB"] = nasz.szczytMB - jalowy.szczytMB;
    state.counters["cel_MB"] = 2 * plikMB + strumienMB;
    state.counters["plik_MB"] = plikMB;
}

} // namespace

BENCHMARK(importObokPdftotext)->UseManualTime()->Iterations(5)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
