// The driver and the meter client left running against a meter on the port named by
// KELVARO_MIERNIK_PORT (scripts/soak-miernik starts the simulator): every minute one line with
// the readings, the processor time and the resident memory of this process.
//   miernik_soak SECONDS
#include "app/measure/sonel.h"
#include "runner/miernik/miernik.h"
#include "tests/support/miernik_testowy.h"
#include "runner/okno_natywne.h"
#include "runner/task_queue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

// Adds user and system time from getrusage for this process, whole seconds plus microseconds over
// 1e6, giving the processor seconds used since start.
double procesorS()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
           + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Returns the resident size in kB from the VmRSS line of /proc/self/status, or -1 when the file
// can't be opened or has no such line; for example "VmRSS:\t  12345 kB" gives "12345" as the first
// word after the label.
long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Defaults to 600 seconds; an argument that is not a number gives 0.
    const int sekund = argc > 1 ? std::atoi(argv[1]) : 600;
    miernik_test::OknoKolejki okno;
    runner::taskQueue().setWindow(okno.budzenie());
    engine::BinaryMessenger messenger;
    auto miernik = runner::Miernik::utworz(engine::Endpoint(&messenger, engine::Side::Platform));
    miernik->podlacz();
    SonelMiernik klient(engine::Endpoint(&messenger, engine::Side::App));
    long pomiarow = 0, brakow = 0;
    // Counts every change event that carries a reading, so repeated values are counted again.
    QObject::connect(&klient, &SonelMiernik::zmieniono, [&] {
        if (klient.odczyt())
            ++pomiarow;
    });
    klient.nasluch();
    // A failed start is only printed; the run goes on and the lines will show no readings.
    klient.start([](bool ok) {
        if (!ok)
            std::fprintf(stderr, "miernik_soak: start się nie udał\n");
    });

    QElapsedTimer zegar;
    zegar.start();
    const double cpu0 = procesorS();
    const long rss0 = rssKb();
    std::printf("start: RSS %ld kB\n", rss0);
    // Baselines for the per-minute processor share, moved on at each tick.
    double cpuPoprz = cpu0;
    qint64 msPoprz = 0;
    QTimer co;
    QObject::connect(&co, &QTimer::timeout, [&] {
        const qint64 ms = zegar.elapsed();
        const double cpu = procesorS();
        // The current count of misses in a row, not a running total.
        brakow = klient.brakiZRzedu();
        // Processor share is the processor seconds since the last line over the wall seconds since
        // it, times 100.
        std::printf("%4lld s: zdarzeń z odczytem %ld, braków z rzędu %ld, procesor %.2f %% (ostatnia minuta), RSS %ld kB\n",
                    static_cast<long long>(ms / 1000), pomiarow, brakow,
                    100.0 * (cpu - cpuPoprz) / (static_cast<double>(ms - msPoprz) / 1000.0), rssKb());
        std::fflush(stdout);
        cpuPoprz = cpu;
        msPoprz = ms;
        // The end is checked only at ticks, so with 90 seconds and 60-second ticks the run stops
        // at the tick near 120 s.
        if (ms >= sekund * 1000LL)
            app.quit();
    });
    // Tick every 60 s, or every sekund seconds if shorter, at least 1 s; with 0 or less the first
    // tick quits.
    co.start(std::min(60, std::max(1, sekund)) * 1000);
    app.exec();
    const double cpu = procesorS() - cpu0;
    std::printf("koniec: %d s, procesor %.2f %% średnio, RSS %ld kB (na starcie %ld kB), odczytów %ld\n", sekund,
                100.0 * cpu / sekund, rssKb(), rss0, pomiarow);
    // Teardown runs client, then driver, then the queue's window.
    klient.dispose();
    miernik->odlacz();
    runner::taskQueue().clearWindow();
    return 0;
}
