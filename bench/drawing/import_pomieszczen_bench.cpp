// Room import from a heavy drawing (500 labelled rooms on an A0 sheet with 200,000 other path
// segments) side by side with pdftotext on the same file: time ratio (medians of five turns) and
// peak memory, each side in its own child process, in one run. Memory is given twice: a first
// import in a fresh process (code pages included) and one after an import of the sample plan.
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

// Read as the command reads it: the size first, then the bytes into a string of exactly that size.
std::string wczytajPlik(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    std::string bajty(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bajty.data(), static_cast<std::streamsize>(bajty.size()));
    return bajty;
}

// A line of /proc/self/status in MiB ("VmHWM", "VmRSS").
double statusMB(const char* klucz)
{
    std::ifstream in("/proc/self/status");
    std::string linia;
    const std::string szukany = std::string(klucz) + ':';
    while (std::getline(in, linia))
        if (linia.rfind(szukany, 0) == 0)
            return std::stod(linia.substr(szukany.size())) / 1024.0;
    return -1;
}

struct Wynik {
    double sekundy = 0;
    double procesor = 0;
    double szczytMB = 0;
    bool dobry = false;
    double dodanaMB = -1;  // what the child reported through the pipe, when it does
};

// Runs `dzialanie` in a child process; it gets the write end of a pipe for one number it may
// report, and returns the exit code.
template <typename F>
Wynik wDziecku(F&& dzialanie)
{
    int rura[2];
    if (pipe(rura) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(rura[0]);
        _exit(dzialanie(rura[1]));
    }
    close(rura[1]);
    double zgloszona = -1;
    if (pid > 0 && read(rura[0], &zgloszona, sizeof zgloszona) != static_cast<ssize_t>(sizeof zgloszona))
        zgloszona = -1;
    close(rura[0]);
    int status = 0;
    rusage uzycie{};
    if (pid < 0 || wait4(pid, &status, 0, &uzycie) != pid)
        return {};
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto sek = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {s, sek(uzycie.ru_utime) + sek(uzycie.ru_stime), static_cast<double>(uzycie.ru_maxrss) / 1024.0,
            WIFEXITED(status) && WEXITSTATUS(status) == 0, zgloszona};
}

// What one import adds to a program that has imported before. A child's first import also brings
// in the pages of code and library data it runs for the first time (several MiB that every running
// program shares and keeps): the sample plan is imported first, the peak resident size is reset
// (clear_refs 5), and the heavy drawing's peak is taken above the size before it.
int importPoRozgrzaniu(const fs::path& p, int rura)
{
    const fs::path probka = fs::path(KELVARO_SOURCE_DIR) / "samples" / "Biurowiec" / "Rzut parteru.pdf";
    if (importujPomieszczenia(wczytajPlik(probka)).pomieszczenia.empty())
        return 2;
    std::ofstream("/proc/self/clear_refs") << "5";
    const double przed = statusMB("VmRSS");
    const ImportPomieszczen w = importujPomieszczenia(wczytajPlik(p));
    const double dodana = statusMB("VmHWM") - przed;
    if (write(rura, &dodana, sizeof dodana) != static_cast<ssize_t>(sizeof dodana))
        return 3;
    return w.pomieszczenia.size() == kPomieszczen && w.skala ? 0 : 1;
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
    std::vector<Wynik> nasze, obce, poRozgrzaniu;
    for (auto _ : state) {
        jalowy = wDziecku([](int) { return 0; });
        nasze.push_back(wDziecku([&](int) {
            const ImportPomieszczen w = importujPomieszczenia(wczytajPlik(p));
            return w.pomieszczenia.size() == kPomieszczen && w.skala ? 0 : 1;
        }));
        obce.push_back(wDziecku([&](int) {
            execlp("pdftotext", "pdftotext", "-q", p.c_str(), "/dev/null", static_cast<char*>(nullptr));
            return 127;
        }));
        state.SetIterationTime(nasze.back().sekundy);
        poRozgrzaniu.push_back(wDziecku([&](int rura) { return importPoRozgrzaniu(p, rura); }));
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
    // What the import itself added over a child that does nothing: the first import in a process,
    // code pages included, and an import after one on the sample plan.
    state.counters["ponad_jalowy_MB"] = nasz.szczytMB - jalowy.szczytMB;
    const bool rozgrzaneDobrze =
        std::all_of(poRozgrzaniu.begin(), poRozgrzaniu.end(), [](const Wynik& w) { return w.dobry && w.dodanaMB >= 0; });
    state.counters["po_rozgrzaniu_MB"] =
        rozgrzaneDobrze ? std::max_element(poRozgrzaniu.begin(), poRozgrzaniu.end(), [](const Wynik& a, const Wynik& b) {
                              return a.dodanaMB < b.dodanaMB;
                          })->dodanaMB
                        : -1;
    state.counters["cel_MB"] = 2 * plikMB + strumienMB;
    state.counters["plik_MB"] = plikMB;
}

} // namespace

BENCHMARK(importObokPdftotext)->UseManualTime()->Iterations(5)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
