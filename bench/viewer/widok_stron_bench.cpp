// The plan screen on heavy drawings: first page at fit-width against poppler's pdftoppm for the
// same page at the same resolution, frame times while scrolling over cached tiles, a zoom step,
// the longest stall of the UI thread while rendering, and memory at 400 %.
// KELVARO_BENCH_PDF adds a drawing of your own (e.g. the pst-geo maps or a corpus plan).

#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

// A lock stub for the screen: innyPosiadacz always returns nullopt and zwolnij does nothing.
class Blokada : public BlokadaPlanu {
public:
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override {}
};

QString planCiezki() { return QStringLiteral(KELVARO_HEAVY_PLAN); }

// Benchmarks pick a plan by the index state.range(0), so this list must come out the same at
// registration and at run time. Index 0 is always the heavy plan. If KELVARO_BENCH_PDF is set and
// the corpus file exists, the indices are 0 heavy, 1 own, 2 corpus; without the variable, the
// corpus plan is index 1.
std::vector<QString> plany()
{
    std::vector<QString> w{planCiezki()};
    const QString wlasny = qEnvironmentVariable("KELVARO_BENCH_PDF");
    if (!wlasny.isEmpty())
        w.push_back(wlasny);
    const QString korpus = QStringLiteral(KELVARO_SOURCE_DIR "/../shared/corpus/pdf/perf_elemental_quinta_monroy_arch_622k_paths.pdf");
    if (QFile::exists(korpus))
        w.push_back(korpus);
    return w;
}

// A copy of the plan in its own folder, so that the screen's files land there.
QString kopia(QTemporaryDir& d, const QString& zrodlo)
{
    const QString cel = d.filePath(QStringLiteral("plan.pdf"));
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(cel);
    QFile::copy(zrodlo, cel);
    return cel;
}

// Processor time of the calling thread, ms: what a frame costs us, whatever else the machine runs.
double czasWatkuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds are combined into milliseconds; for example, 2 s and 500000 ns give
    // 2000.5.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Takes a copy so the caller's order is kept. The index is size·99/100, capped at the last
// element. With 200 samples that is index 198; with 50 or 100 samples it is the last element, the
// maximum.
double p99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// Returns -1 when the status file cannot be read or has no VmRSS line.
long rssMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLong() / 1024;
    return -1;
}

double pdftoppmMs(const QString& pdf, double dpi)
{
    QTemporaryDir d;
    QElapsedTimer t;
    // The clock starts before the process is launched, so process start-up counts toward
    // pdftoppm's time. Only page 1 is rendered, and the output lands in a folder removed on
    // return.
    t.start();
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi, 'f', 2), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                         pdf, d.filePath(QStringLiteral("s"))});
    // waitForFinished also returns false if the program never started, so a missing pdftoppm gives
    // -1 as well.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Longest gap between 5 ms timer ticks on the UI thread while `warunek` is not yet met.
struct Zastoje {
    QTimer zegar;
    QElapsedTimer t;
    qint64 ostatni = 0;
    qint64 maks = 0;
    Zastoje()
    {
        zegar.setInterval(5);
        QObject::connect(&zegar, &QTimer::timeout, [this] {
            const qint64 teraz = t.elapsed();
            maks = std::max(maks, teraz - ostatni);
            ostatni = teraz;
        });
        t.start();
        zegar.start();
    }
};

// Each iteration builds a fresh screen and measures until everything is drawn. Only the last
// iteration's time, stall and zoom survive the loop, and pdftoppm runs once afterwards at the
// matching resolution.
void BM_PierwszaStronaDoSzerokosci(benchmark::State& state)
{
    const QString zrodlo = plany()[static_cast<size_t>(state.range(0))];
    QTemporaryDir d;
    const QString pdf = kopia(d, zrodlo);
    double ms = 0, zoom = 0;
    qint64 zastoj = 0;
    for (auto _ : state) {
        Zastoje z;
        QElapsedTimer t;
        t.start();
        // Screen construction is inside the timed span, and it runs before any event processing,
        // so it also counts toward the stall.
        ViewerPage ekran(pdf, std::make_unique<Blokada>());
        ekran.resize(1440, 900);
        ekran.show();
        if (!QTest::qWaitFor([&] { return ekran.widok().wszystkoNarysowane(); }, 600000)) {
            state.SkipWithError("strona nie została narysowana");
            return;
        }
        ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        zastoj = z.maks;
        zoom = ekran.widok().zoom();
        state.SetIterationTime(ms / 1000.0);
    }
    // Zoom is pixels per point, so multiplying by 72 points per inch gives dpi; a zoom of 1.5
    // gives 108.
    const double dpi = zoom * 72.0;
    const double poppler = pdftoppmMs(zrodlo, dpi);
    state.SetLabel(QFileInfo(zrodlo).fileName().toStdString());
    state.counters["kelvaro_ms"] = ms;
    state.counters["pdftoppm_ms"] = poppler;
    // Set to -1 when pdftoppm failed.
    state.counters["stosunek"] = poppler > 0 ? ms / poppler : -1;  // target: at most 1
    state.counters["dpi"] = dpi;
    state.counters["zastoj_UI_ms"] = static_cast<double>(zastoj);  // target: at most 100
}

// A copy of the plan open on a 1440 × 900 plan screen, its first view fully drawn.
struct OtwartyPlan {
    // d is declared before ekran, so it is built first and kopia has a folder in the initializer.
    // It is also destroyed after the screen.
    QTemporaryDir d;
    std::unique_ptr<ViewerPage> ekran;
    explicit OtwartyPlan(const QString& zrodlo)
        : ekran(std::make_unique<ViewerPage>(kopia(d, zrodlo), std::make_unique<Blokada>()))
    {
        ekran->resize(1440, 900);
        ekran->show();
    }
    bool narysowany(benchmark::State& state)
    {
        // Waits up to 600000 ms; on timeout it marks the run skipped, and every caller returns at
        // once.
        if (QTest::qWaitFor([&] { return ekran->widok().wszystkoNarysowane(); }, 600000))
            return true;
        state.SkipWithError("strona nie została narysowana");
        return false;
    }
};

void BM_PrzewijanieZKafli(benchmark::State& state)
{
    const QString zrodlo = plany()[static_cast<size_t>(state.range(0))];
    OtwartyPlan plan(zrodlo);
    if (!plan.narysowany(state))
        return;
    WidokStron& w = plan.ekran->widok();
    // Warm the cache along the path once, then measure frames over cached tiles.
    QScrollBar* v = w.verticalScrollBar();
    // The warm-up walks in 296 px steps (8·37) and waits for drawing at each stop; measured frames
    // step 37 px without waiting. With a maximum of 2000, that is 7 warm stops and 55 frames per
    // iteration.
    const int krok = 37;
    for (int y = 0; y <= v->maximum(); y += krok * 8) {
        v->setValue(y);
        (void)QTest::qWaitFor([&] { return w.wszystkoNarysowane(); }, 600000);
    }
    std::vector<double> klatki, klatkiCpu;
    for (auto _ : state) {
        for (int y = 0; y <= v->maximum(); y += krok) {
            QElapsedTimer t;
            t.start();
            const double c0 = czasWatkuMs();
            v->setValue(y);
            // repaint() paints synchronously, so each frame time includes the paint itself rather
            // than just scheduling it.
            w.viewport()->repaint();
            klatkiCpu.push_back(czasWatkuMs() - c0);
            klatki.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        }
        // Going back to the top makes the next iteration repeat the same path; samples from both
        // iterations are pooled.
        v->setValue(0);
    }
    std::sort(klatki.begin(), klatki.end());
    state.SetLabel(QFileInfo(zrodlo).fileName().toStdString());
    // The vector is sorted just above, so size/2 is the median.
    state.counters["klatka_p50_ms"] = klatki[klatki.size() / 2];
    state.counters["klatka_p99_ms"] = p99(klatki);  // target: 16
    state.counters["klatka_p99_cpu_ms"] = p99(klatkiCpu);
}

void BM_KrokZoomu(benchmark::State& state)
{
    const QString zrodlo = plany()[static_cast<size_t>(state.range(0))];
    OtwartyPlan plan(zrodlo);
    if (!plan.narysowany(state))
        return;
    WidokStron& w = plan.ekran->widok();
    // The centre of the viewport is the zoom anchor for every step.
    const QPointF srodek(w.viewport()->width() / 2.0, w.viewport()->height() / 2.0);
    std::vector<double> podglad, podgladCpu, ostro;
    double z = w.zoom();
    for (auto _ : state) {
        z *= 1.25;
        QElapsedTimer t;
        t.start();
        const double c0 = czasWatkuMs();
        // podglad measures until repaint returns. ostro continues on the same clock until
        // everything is drawn, so it includes the preview time.
        w.ustawZoom(z, srodek);
        w.viewport()->repaint();
        podgladCpu.push_back(czasWatkuMs() - c0);
        podglad.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        (void)QTest::qWaitFor([&] { return w.wszystkoNarysowane(); }, 600000);
        ostro.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        // Past 4.0, z is reset to zoomDoSzerokosci(1)/1.25, so the next ×1.25 lands back on that
        // value. Starting at 2.0, the steps are 2.5, 3.125, 3.906 and 4.883; the 4.883 step is
        // still measured before the reset.
        if (z > 4.0)
            z = w.zoomDoSzerokosci(1) / 1.25;
    }
    std::sort(podglad.begin(), podglad.end());
    std::sort(ostro.begin(), ostro.end());
    state.SetLabel(QFileInfo(zrodlo).fileName().toStdString());
    state.counters["podglad_maks_ms"] = podglad.back();  // target: 16
    // podgladCpu is unsorted, so its maximum is searched; podglad is sorted, so back() is its
    // maximum.
    state.counters["podglad_maks_cpu_ms"] = *std::max_element(podgladCpu.begin(), podgladCpu.end());
    state.counters["ostre_mediana_ms"] = ostro[ostro.size() / 2];
}

void BM_Pamiec400(benchmark::State& state)
{
    const QString zrodlo = plany()[static_cast<size_t>(state.range(0))];
    OtwartyPlan plan(zrodlo);
    if (!plan.narysowany(state))
        return;
    WidokStron& w = plan.ekran->widok();
    long maks = 0;
    for (auto _ : state) {
        // 400 % at 96 dpi screens: 4 x 96/72 pixels per point; visit a grid of places.
        w.przejdzDo({0, 0}, 4.0 * 96.0 / 72.0);
        // Read after the zoom, since the scroll ranges depend on it.
        const int mx = w.horizontalScrollBar()->maximum(), my = w.verticalScrollBar()->maximum();
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                w.horizontalScrollBar()->setValue(mx * i / 4);
                // The vertical range is capped at the bottom of the first page, so the 5×5 grid
                // covers only that page. With my 20000 and a bottom at 8000, the stops are 0,
                // 2000, 4000, 6000 and 8000.
                w.verticalScrollBar()->setValue(std::min(my, w.prostokatyStron()[0].toRect().bottom()) * j / 4);
                (void)QTest::qWaitFor([&] { return w.wszystkoNarysowane(); }, 600000);
                // A -1 from rssMB never lowers the peak.
                maks = std::max(maks, rssMB());
            }
    }
    state.SetLabel(QFileInfo(zrodlo).fileName().toStdString());
    state.counters["rss_maks_MB"] = static_cast<double>(maks);  // target: 800
}

void argumenty(benchmark::internal::Benchmark* b)
{
    // Registers one run per plan index; plany() is re-read on each loop test.
    for (size_t i = 0; i < plany().size(); ++i)
        b->Arg(static_cast<int64_t>(i));
}

// With manual time, only the draw time passed to SetIterationTime is reported, not the screen's
// teardown at the end of each iteration.
BENCHMARK(BM_PierwszaStronaDoSzerokosci)->Apply(argumenty)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrzewijanieZKafli)->Apply(argumenty)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KrokZoomu)->Apply(argumenty)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pamiec400)->Apply(argumenty)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform that is already set and otherwise uses offscreen, so the benchmarks run
    // without a display. It must be set before QApplication is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KelvaroBench"));
    // QApplication sees argc and argv first and removes the Qt options it recognises, then the
    // benchmark library parses the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
