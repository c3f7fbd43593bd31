// The exports of a large plan on the heavy A0 drawing: 2,000 notes (a fifth with code fields),
// 3,000 strokes, 300 rooms and 300 photos of 12 megapixels.
// Targets: the annotated PDF the second time (pictures kept) <= 1.5 s; the first time, photos
// decoded on worker threads, <= 10 s; the attachments PDF with 400 MB of media at a peak of
// <= 300 MB above the resting size. Each is shown beside `qpdf` rewriting the same base PDF.
// And the UI thread while the attachments PDF of that plan runs as the plan session's writer:
// the longest gap between ticks of a 10 ms timer (target: no stall over 50 ms).
#include "app/export/eksport_planu.h"
#include "app/export/pdf_wypalony.h"
#include "app/export/pdf_zalaczniki.h"
#include "app/export/pisarz_eksportu.h"
#include "app/plan/plan_json.h"
#include "app/plan/sesja_planu.h"
#include "app/reports/pisarz_skoroszytu.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <random>

namespace {

constexpr double kA0W = 2384;
constexpr double kA0H = 3370;
constexpr int kZdjec = 300;

QString folderDanych()
{
    static QTemporaryDir dir;
    return dir.path();
}

QString planPdf()
{
    return folderDanych() + QStringLiteral("/plan.pdf");
}

// A few distinct 12 MP photos with detail (so that decoding costs what a real one does),
// copied under 300 names.
void przygotujZdjecia()
{
    const QString zal = folderDanych() + QStringLiteral("/zalaczniki");
    QDir().mkpath(zal);
    QStringList wzory;
    for (int w = 0; w < 4; ++w) {
        QImage obraz(4000, 3000, QImage::Format_RGB32);
        std::mt19937 los(static_cast<unsigned>(w + 1));
        for (int y = 0; y < obraz.height(); ++y) {
            auto* linia = reinterpret_cast<QRgb*>(obraz.scanLine(y));
            for (int x = 0; x < obraz.width(); ++x)
                linia[x] = qRgb((x / 7 + w * 40) & 0xFF, (y / 5) & 0xFF, static_cast<int>(los() & 0x3F) + ((x ^ y) & 0x7F));
        }
        const QString p = zal + QStringLiteral("/wzor%1.jpg").arg(w);
        obraz.save(p, "JPEG", 88);
        wzory << p;
    }
    for (int i = 0; i < kZdjec; ++i)
        QFile::copy(wzory[i % wzory.size()], zal + QStringLiteral("/20250101_%1.jpg").arg(i, 6, 10, QChar(u'0')));
}

DaneWypalania duzyPlan()
{
    std::mt19937_64 los(20261214);
    std::uniform_real_distribution<double> x(40, kA0W - 200), y(40, kA0H - 200);
    DaneWypalania d;
    d.pdfPath = planPdf();
    d.skalaPtNaMetr = 28.35;
    const QStringList kody{QStringLiteral("OOG"), QStringLiteral("ROZ"), QStringLiteral("IZO"), QStringLiteral("RCD"),
                           QStringLiteral("OŚW")};
    for (int i = 1; i <= 2000; ++i) {
        Note n;
        n.id = 1700000000000 + i;
        n.nr = i;
        n.page = 1;
        n.x = x(los);
        n.y = y(los);
        n.text = QStringLiteral("Gniazdo przy oknie, sprawdzić przewód ochronny %1").arg(i);
        if (i % 5 == 0)
            n.text += QStringLiteral("\n#%1_%2=%3lx").arg(kody[i % kody.size()]).arg(i).arg(200 + i % 400);
        if (i <= kZdjec)
            n.photo = QStringLiteral("20250101_%1.jpg").arg(i - 1, 6, 10, QChar(u'0'));
        if (i % 9 == 0)
            n.audio = QStringLiteral("glos_%1.wav").arg(i);
        d.notes << n;
    }
    for (int i = 1; i <= 3000; ++i) {
        Stroke s;
        s.id = i;
        double px = x(los), py = y(los);
        for (int p = 0; p < 40; ++p) {
            s.pts.push_back(px);
            s.pts.push_back(py);
            px += std::uniform_real_distribution<double>(-20, 20)(los);
            py += std::uniform_real_distribution<double>(-20, 20)(los);
        }
        s.color = 0xFFE53935;
        s.width = 2.5;
        if (i % 20 == 0)
            s.nazwa = QStringLiteral("odcinek %1").arg(i);
        d.strokes << s;
    }
    for (int i = 1; i <= 300; ++i) {
        const double cx = x(los), cy = y(los);
        d.pomieszczenia << Pomieszczenie(i, 1, {cx, cy, cx + 120, cy, cx + 120, cy + 80, cx, cy + 80},
                                         QStringLiteral("%1 Pomieszczenie biurowe").arg(i), 0x1565C0);
    }
    return d;
}

struct Dane {
    DaneWypalania plan;
    Dane()
    {
        QFile::copy(QStringLiteral(KELVARO_HEAVY_PLAN), planPdf());
        przygotujZdjecia();
        plan = duzyPlan();
    }
};

Dane& dane()
{
    static Dane d;
    return d;
}

void qpdfPrzepisuje(benchmark::State& stan)
{
    dane();
    const QString wyj = folderDanych() + QStringLiteral("/qpdf.pdf");
    for (auto _ : stan) {
        QProcess p;
        p.start(QStringLiteral("qpdf"), {planPdf(), wyj});
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            stan.SkipWithError("qpdf failed");
    }
}
BENCHMARK(qpdfPrzepisuje)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void wypalonyPierwszy(benchmark::State& stan)
{
    Dane& d = dane();
    qint64 bajtow = 0;
    for (auto _ : stan) {
        PamiecZdjecPdf pamiec;
        bajtow = bajtyPdfWypalonego(d.plan, pamiec).size();
    }
    stan.counters["MB"] = double(bajtow) / 1048576.0;
    stan.counters["cel_s"] = 10;
}
BENCHMARK(wypalonyPierwszy)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void wypalonyDrugi(benchmark::State& stan)
{
    Dane& d = dane();
    PamiecZdjecPdf pamiec;
    bajtyPdfWypalonego(d.plan, pamiec);
    for (auto _ : stan)
        benchmark::DoNotOptimize(bajtyPdfWypalonego(d.plan, pamiec));
    stan.counters["cel_s"] = 1.5;
}
BENCHMARK(wypalonyDrugi)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

long kbZStatusu(const char* klucz)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(klucz))
            return l.mid(static_cast<int>(qstrlen(klucz))).trimmed().split(' ').first().toLong();
    return 0;
}

void zalacznikiPamiec(benchmark::State& stan)
{
    dane();
    // A plan folder of its own with 400 MB of media: 100 videos of 4 MB named in the plan JSON,
    // embedded into the heavy drawing.
    static QTemporaryDir folder;
    const QString zal = folder.path() + QStringLiteral("/zalaczniki");
    QDir().mkpath(zal);
    QString json = QStringLiteral("{\"media\":[");
    {
        QByteArray blok(4 << 20, Qt::Uninitialized);
        std::mt19937 los(7);
        for (char& c : blok)
            c = static_cast<char>(los());
        for (int i = 0; i < 100; ++i) {
            const QString n = QStringLiteral("film_%1.mp4").arg(i, 3, 10, QChar(u'0'));
            QFile f(zal + u'/' + n);
            if (!f.exists() && f.open(QIODevice::WriteOnly))
                f.write(blok);
            json += (i ? QStringLiteral(",\"") : QStringLiteral("\"")) + n + u'"';
        }
    }
    json += QStringLiteral("]}");
    QFile j(zal + QStringLiteral("/plan.json"));
    j.open(QIODevice::WriteOnly);
    j.write(json.toUtf8());
    j.close();
    OpcjeZalacznikow o;
    o.folderWyjscia = folder.path() + QStringLiteral("/udostepnij");
    double szczyt = 0;
    qint64 bajtow = 0;
    for (auto _ : stan) {
        // Peak resident size measured from here (the kernel resets it on "5").
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        reset.close();
        const long spoczynek = kbZStatusu("VmRSS:");
        const WynikPdfZalaczniki w = zbudujPdfZZalacznikami(zal, QStringLiteral("plan"), planPdf(), {}, o);
        if (!w.ok)
            stan.SkipWithError(w.komunikat.toStdString().c_str());
        bajtow = w.bajtow;
        szczyt = std::max(szczyt, double(kbZStatusu("VmHWM:") - spoczynek) / 1024.0);
    }
    stan.counters["MB_pliku"] = double(bajtow) / 1048576.0;
    stan.counters["szczyt_MB_ponad_spoczynek"] = szczyt;
    stan.counters["cel_MB"] = 300;
}
BENCHMARK(zalacznikiPamiec)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The toolbar's path without its widgets: a plan session over the large plan, the export as its
// writer, one commit; a 10 ms timer on this (the UI) thread notes the longest wait between ticks,
// over the whole commit (which saves the plan JSON on this thread) and while the worker builds.
void odpowiedzUi(benchmark::State& stan)
{
    Dane& d = dane();
    static QTemporaryDir folder;
    const QString pdf = folder.path() + QStringLiteral("/plan.pdf");
    if (!QFileInfo::exists(pdf)) {
        QFile::copy(planPdf(), pdf);
        QDir().mkpath(folder.path() + QStringLiteral("/zalaczniki"));
        for (int i = 0; i < kZdjec; ++i) {
            const QString n = QStringLiteral("/20250101_%1.jpg").arg(i, 6, 10, QChar(u'0'));
            QFile::copy(folderDanych() + QStringLiteral("/zalaczniki") + n, folder.path() + QStringLiteral("/zalaczniki") + n);
        }
        savePlanJson(pdf, d.plan.notes, d.plan.strokes, 2000, 3000, std::nullopt, {}, d.plan.pomieszczenia, 300);
    }
    const QString wyjscie = folder.path() + QStringLiteral("/pobrane");
    QDir().mkpath(wyjscie);
    double najdluzszaCalosc = 0;
    double najdluzszaWTle = 0;
    for (auto _ : stan) {
        SesjaPlanu sesja(pdf);
        sesja.otworz();
        // As the plan screen has them: the workbook, then the exports.
        sesja.dolaczPisarza(std::make_shared<PisarzSkoroszytu>());
        auto pisarz = std::make_shared<PisarzEksportu>();
        sesja.dolaczPisarza(pisarz);
        auto pamiec = std::make_shared<PamiecZdjecPdf>();
        std::atomic<bool> wTle = false;
        bool gotowe = false;
        std::atomic<bool> ok = false;
        pisarz->zamow({[&wTle, &ok, pamiec, wyjscie, u = d.plan.ustawienia](const MigawkaPlanu& m) {
                           wTle = true;
                           const WynikPdfPlanu w = pdfZZalacznikami(daneWypalania(m.pdfPath, m.plan.dane, u), *pamiec, {}, wyjscie);
                           ok = w.budowa.ok && w.zapis.ok;
                       },
                       [&gotowe] { gotowe = true; }});
        QElapsedTimer zegar;
        double calosc = 0;
        double tlo = 0;
        QTimer tik;
        tik.setInterval(10);
        QObject::connect(&tik, &QTimer::timeout, [&] {
            const double przerwa = double(zegar.nsecsElapsed()) / 1e6;
            zegar.restart();
            calosc = std::max(calosc, przerwa);
            if (wTle)
                tlo = std::max(tlo, przerwa);
        });
        zegar.start();
        tik.start();
        sesja.commit();
        while (!gotowe)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        tik.stop();
        if (!ok)
            stan.SkipWithError("the export failed");
        // A tick is due every 10 ms: the wait beyond that is the stall.
        najdluzszaCalosc = std::max(najdluzszaCalosc, calosc - 10);
        najdluzszaWTle = std::max(najdluzszaWTle, tlo - 10);
    }
    stan.counters["przestoj_ms"] = najdluzszaCalosc;
    stan.counters["przestoj_w_tle_ms"] = najdluzszaWTle;
    stan.counters["cel_ms"] = 50;
}
BENCHMARK(odpowiedzUi)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
