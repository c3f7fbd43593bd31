// Opening the manual: the shipped file read, parsed and shown with its first frame painted
// (target: under 200 ms), and the same for a 5 MB document, which only lays out what is in view.
#include "app/help/markdown.h"
#include "app/help/widok_instrukcji_ekran.h"

#include <QApplication>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

QApplication& aplikacja()
{
    static int argc = 1;
    static char nazwa[] = "bench_instrukcja";
    static char* argv[] = {nazwa, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

QByteArray wielkiDokument()
{
    QByteArray t = "# Duży plik\n\n| Nr | Opis | Wartość |\n|---|---|---|\n";
    for (int i = 0; i < 10000; ++i)
        t += "| " + QByteArray::number(i) + " | wiersz **" + QByteArray::number(i) + "** | `x` |\n";
    t += "\n" + QByteArray(100000, 'w') + "\n\n";
    while (t.size() < 5 * 1024 * 1024)
        t += "Akapit z **pogrubieniem** i `kodem`, zwykły tekst akapitu do zawinięcia w wiersze.\n\n";
    return t;
}

// Read, parse, build the page and paint its first frame at 1366 × 768.
void otworz(benchmark::State& stan, const QByteArray& bajty)
{
    aplikacja();
    for (auto _ : stan) {
        WidokInstrukcji w(parseMarkdown(tekstInstrukcji(bajty)), QStringLiteral("2026.11.031"));
        w.resize(1366, 700);
        QImage klatka(w.size(), QImage::Format_ARGB32_Premultiplied);
        w.render(&klatka);
        benchmark::DoNotOptimize(klatka.constBits());
    }
    stan.counters["cel_ms"] = 200;
    stan.counters["MB"] = static_cast<double>(bajty.size()) / (1024.0 * 1024.0);
}

void BM_InstrukcjaPierwszaKlatka(benchmark::State& stan)
{
    QFile plik(QStringLiteral(":/doc/instrukcja.md"));
    if (!plik.open(QIODevice::ReadOnly)) {
        stan.SkipWithError("brak instrukcji w zasobach");
        return;
    }
    otworz(stan, plik.readAll());
}
BENCHMARK(BM_InstrukcjaPierwszaKlatka)->Unit(benchmark::kMillisecond);

void BM_Dokument5MBPierwszaKlatka(benchmark::State& stan) { otworz(stan, wielkiDokument()); }
BENCHMARK(BM_Dokument5MBPierwszaKlatka)->Unit(benchmark::kMillisecond)->Iterations(3);

// The screen parses on a worker; this is what is left for the UI thread with a 5 MB document.
void BM_Dokument5MBStronaBezCzytania(benchmark::State& stan)
{
    aplikacja();
    const QList<MdBlock> bloki = parseMarkdown(tekstInstrukcji(wielkiDokument()));
    for (auto _ : stan) {
        WidokInstrukcji w(bloki, QStringLiteral("2026.11.031"));
        w.resize(1366, 700);
        QImage klatka(w.size(), QImage::Format_ARGB32_Premultiplied);
        w.render(&klatka);
        benchmark::DoNotOptimize(klatka.constBits());
    }
    stan.counters["cel_ms"] = 200;
    stan.counters["elementow"] = static_cast<double>(bloki.size());
}
BENCHMARK(BM_Dokument5MBStronaBezCzytania)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
