// The pen at plan scale. On the plan screen with the large plan (3,000 strokes, 2,000 notes on
// the page): the time from a pointer move to the end of the frame that shows the new segment, a
// free-hand stroke of 2,000 points with the points stored counted against the events sent, and a
// burst of 50 strokes in 10 s with the workbook writes counted, the plan JSON save timed per
// stroke and the time from lifting the pen to the frame with the stroke's last segment. A page
// with 20,000 strokes: the ink layer alone and the whole page view, at fit-width and at 400 %,
// every frame a sample, and the frames after zoom steps with the time back to sharp.
// Targets: p99 frame and ink latency <= 16 ms; one workbook write ~1.2 s after the last stroke;
// the JSON save after a stroke < 16 ms (the large plan's save target).
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/sesja_planu.h"
#include "app/reports/pisarz_skoroszytu.h"
#include "app/viewer/pasek_planu_ekran.h"
#include "app/viewer/pisak/ink_painter.h"
#include "app/viewer/pisak/pisak.h"
#include "app/viewer/pisak/pisak_ekran.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

QApplication* aplikacja()
{
    static int argc = 1;
    static char arg0[] = "bench_pisak";
    static char* argv[] = {arg0, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = [] {
        auto* app = new QApplication(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("KelvaroBench"));
        QCoreApplication::setApplicationName(QStringLiteral("bench_pisak"));
        QSettings().clear();
        return app;
    }();
    return a;
}

constexpr double kSzer = 1190.55;
constexpr double kWys = 841.89;

// `ile` free-hand strokes of 40 points (a hand's wander, 1.5 to 4 pt a step) over the A3 page.
QList<Stroke> kreski(int ile, int64_t pierwszeId = 1)
{
    std::mt19937 los(11);
    std::uniform_real_distribution<double> x(20, kSzer - 80), y(20, kWys - 80), krok(-4, 4);
    QList<Stroke> w;
    w.reserve(ile);
    for (int i = 0; i < ile; ++i) {
        Stroke s;
        s.id = pierwszeId + i;
        s.page = 1;
        s.color = (i % 3 == 0) ? 0xFFD32F2F : (i % 3 == 1 ? 0xFF1565C0 : 0xFF2E7D32);
        s.width = (i % 4 == 0) ? 1.4 : 0.7;
        double px = x(los), py = y(los);
        for (int k = 0; k < 40; ++k) {
            s.pts.push_back(px);
            s.pts.push_back(py);
            px += 1.5 + std::abs(krok(los));
            py += krok(los);
        }
        if (i % 50 == 0)
            s.nazwa = QStringLiteral("Linia %1").arg(i + 1);
        w << s;
    }
    return w;
}

QList<Note> notatki(int ile)
{
    QList<Note> lista;
    for (int i = 0; i < ile; ++i) {
        Note n;
        n.id = 1700000000000 + i;
        n.nr = i + 1;
        n.page = 1;
        n.x = 20 + (i * 37) % 1150;
        n.y = 20 + (i * 53) % 800;
        n.text = QStringLiteral("Notatka %1").arg(i + 1);
        lista << n;
    }
    return lista;
}

double czasWatkuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double p99(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

double srednia(const std::vector<double>& v)
{
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

void wpiszKlatki(benchmark::State& state, const std::vector<double>& sciana, const std::vector<double>& watek)
{
    state.counters["p99_ms"] = p99(sciana);
    state.counters["p99_watek_ms"] = p99(watek);
    state.counters["srednia_ms"] = srednia(sciana);
    state.counters["klatek"] = double(sciana.size());
    state.counters["cel_ms"] = 16;
}

// ---- the ink layer alone ----

// Paints frames, taking each picture the worker finishes, until the strokes are sharp and the
// worker is done (a page of many strokes gets a coarse picture first; a new zoom, what is on
// screen before the rest).
template <typename F>
void doOstrej(InkPainter& warstwa, F&& klatka)
{
    klatka();
    for (int i = 0; i < 10 && (!warstwa.ostry() || warstwa.pracuje()); ++i) {
        warstwa.czekaj();
        klatka();
    }
}

class PlanKresek : public PlanPisaka {
public:
    QList<Stroke> lista;
    const QList<Stroke>& kreski() const override { return lista; }
    int64_t licznikKresek() const override { return lista.size(); }
    std::optional<double> skala() const override { return 50.0; }
    void wykonaj(std::unique_ptr<KomendaPlanu>) override {}
    void komunikat(const QString&) override {}
};

// The layer of 20,000 strokes painted into a 1904 x 1348 surface (a maximised window on a
// full-HD screen at 1.4 device pixels) at fit-width and at four times that, panned a little
// every frame. At four times, the view comes from fit-width, as a zoom brings it there: the
// first frame at the new zoom is kept apart, with the time until the strokes are sharp again.
// Between frames the event loop takes what the layer's worker has finished; the share of frames
// that showed the strokes sharp is counted.
// With `bezObrazu`, every stroke is painted directly each frame (no kept picture): the cost of
// the layer without it. Each such frame takes a second or more, hence the few iterations.
void warstwaKresek(benchmark::State& state, double mnoznik, bool bezObrazu = false)
{
    aplikacja();
    PlanKresek plan;
    plan.lista = kreski(20000);
    Pisak pisak(plan);
    TrybyWidoku tryby;
    InkPainter warstwa(plan, pisak, tryby);
    warstwa.bezObrazow = bezObrazu;
    QImage ekran(1904, 1348, QImage::Format_ARGB32_Premultiplied);
    const double doSzerokosci = ekran.width() / kSzer;
    const UkladStrony uklad(kSzer, kWys, 0, doSzerokosci * mnoznik);
    // At 400 % the view shows a part of the page around its middle.
    const QPointF srodek(kSzer * uklad.skala / 2 - ekran.width() / 2.0, kWys * uklad.skala / 2 - ekran.height() / 2.0);
    int krok = 0;
    const auto klatka = [&](const UkladStrony& u) {
        ekran.fill(Qt::white);
        QPainter p(&ekran);
        p.setClipRect(ekran.rect());
        if (u.skala > doSzerokosci * 1.01)
            p.translate(-(srodek + QPointF((krok % 40) * 3, (krok % 40) * 2)));
        else
            p.translate(0, -(krok % 40) * 3);
        warstwa.rysuj(p, 1, u);
        ++krok;
    };
    if (mnoznik > 1)
        doOstrej(warstwa, [&] { klatka(UkladStrony(kSzer, kWys, 0, doSzerokosci)); });
    QElapsedTimer t;
    t.start();
    klatka(uklad);
    state.counters["pierwsza_ms"] = double(t.nsecsElapsed()) / 1e6;
    if (!bezObrazu) {
        // Back to sharp: frames every 8 ms, the event loop running between them.
        while (!warstwa.ostry() && t.elapsed() < 60000) {
            QTest::qWait(8);
            klatka(uklad);
        }
        state.counters["do_ostrej_ms"] = double(t.nsecsElapsed()) / 1e6;
    }
    std::vector<double> sciana, watek;
    int ostre = 0;
    for (auto _ : state) {
        QElapsedTimer k;
        k.start();
        const double c0 = czasWatkuMs();
        klatka(uklad);
        watek.push_back(czasWatkuMs() - c0);
        sciana.push_back(double(k.nsecsElapsed()) / 1e6);
        ostre += warstwa.ostry();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    wpiszKlatki(state, sciana, watek);
    state.counters["ostre_klatki"] = double(ostre) / double(std::max<size_t>(1, sciana.size()));
}

void BM_WarstwaKresek20000DoSzerokosci(benchmark::State& state) { warstwaKresek(state, 1); }
BENCHMARK(BM_WarstwaKresek20000DoSzerokosci)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_WarstwaKresek20000Zoom400(benchmark::State& state) { warstwaKresek(state, 4); }
BENCHMARK(BM_WarstwaKresek20000Zoom400)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_WarstwaKresek20000DoSzerokosciBezObrazu(benchmark::State& state) { warstwaKresek(state, 1, true); }
BENCHMARK(BM_WarstwaKresek20000DoSzerokosciBezObrazu)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WarstwaKresek20000Zoom400BezObrazu(benchmark::State& state) { warstwaKresek(state, 4, true); }
BENCHMARK(BM_WarstwaKresek20000Zoom400BezObrazu)->Unit(benchmark::kMillisecond)->Iterations(10);

// One zoom step at a time, from fit-width up to 4.3 times it and back (x1.2 a step), the view
// kept on the page's middle; after each, frames every 8 ms until the strokes are sharp again.
// Every frame is timed, the first after the step apart (also in its thread's processor time,
// which other programs on the machine do not stretch), and the time from the step to the sharp
// frame.
void BM_WarstwaKresek20000KrokiZoomu(benchmark::State& state)
{
    aplikacja();
    PlanKresek plan;
    plan.lista = kreski(20000);
    Pisak pisak(plan);
    TrybyWidoku tryby;
    InkPainter warstwa(plan, pisak, tryby);
    QImage ekran(1904, 1348, QImage::Format_ARGB32_Premultiplied);
    const double doSzerokosci = ekran.width() / kSzer;
    const auto klatka = [&](double skala) {
        ekran.fill(Qt::white);
        QPainter p(&ekran);
        p.setClipRect(ekran.rect());
        const UkladStrony u(kSzer, kWys, 0, skala);
        p.translate(-std::max(0.0, kSzer * skala / 2 - ekran.width() / 2.0), -std::max(0.0, kWys * skala / 2 - ekran.height() / 2.0));
        warstwa.rysuj(p, 1, u);
    };
    doOstrej(warstwa, [&] { klatka(doSzerokosci); });
    std::vector<double> wszystkie, pierwsze, pierwszeWatek, doOstrej;
    int krok = 0;
    for (auto _ : state) {
        const int i = krok++ % 16;
        const double skala = doSzerokosci * std::pow(1.2, i < 8 ? i + 1 : 15 - i);
        QElapsedTimer odKroku;
        odKroku.start();
        for (int n = 0;; ++n) {
            QElapsedTimer t;
            t.start();
            const double c0 = czasWatkuMs();
            klatka(skala);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            wszystkie.push_back(ms);
            if (n == 0) {
                pierwsze.push_back(ms);
                pierwszeWatek.push_back(czasWatkuMs() - c0);
            }
            if (warstwa.ostry() || odKroku.elapsed() > 60000)
                break;
            QTest::qWait(8);
        }
        doOstrej.push_back(double(odKroku.nsecsElapsed()) / 1e6);
    }
    state.counters["p99_ms"] = p99(wszystkie);
    state.counters["pierwsza_po_kroku_p99_ms"] = p99(pierwsze);
    state.counters["pierwsza_po_kroku_srednia_ms"] = srednia(pierwsze);
    state.counters["pierwsza_po_kroku_p99_watek_ms"] = p99(pierwszeWatek);
    state.counters["do_ostrej_p99_ms"] = p99(doOstrej);
    state.counters["do_ostrej_srednia_ms"] = srednia(doOstrej);
    state.counters["cel_ms"] = 16;
}
BENCHMARK(BM_WarstwaKresek20000KrokiZoomu)->Unit(benchmark::kMillisecond)->Iterations(32);

// ---- the plan screen ----

class Blokada : public BlokadaPlanu {
public:
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override {}
};

// Counts the commits that reach the writers' chain (the workbook's place in it) and when.
class LicznikZapisow : public PisarzPlanu {
public:
    std::vector<qint64> kiedy;
    QElapsedTimer zegar;
    LicznikZapisow() { zegar.start(); }
    QString nazwa() const override { return QStringLiteral("licznik"); }
    void zapisz(std::shared_ptr<const MigawkaPlanu>, std::function<void(std::optional<QString>)> gotowe) override
    {
        kiedy.push_back(zegar.elapsed());
        gotowe(std::nullopt);
    }
};

// Paint events that reached the viewport, and when the last one ended: the paint is delivered
// from here, through the view's own handling, to be timed.
class LicznikKlatek : public QObject {
public:
    int klatek = 0;
    QElapsedTimer zegar;
    qint64 koniecNs = 0;
    LicznikKlatek() { zegar.start(); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint)
            return false;
        ++klatek;
        o->removeEventFilter(this);
        QCoreApplication::sendEvent(o, e);
        o->installEventFilter(this);
        koniecNs = zegar.nsecsElapsed();
        return true;
    }
};

struct EkranPlanu {
    QTemporaryDir dir;
    QString pdf;
    std::unique_ptr<ViewerPage> strona;
    // Commits reaching the chain (before the workbook) and done writing it (after).
    std::shared_ptr<LicznikZapisow> zapisyStart = std::make_shared<LicznikZapisow>();
    std::shared_ptr<LicznikZapisow> zapisy = std::make_shared<LicznikZapisow>();
    LicznikKlatek klatki;
    bool gotowy = false;
    qint64 tuszOstryPoMs = 0;  // after the page was shown, until the ink was sharp

    EkranPlanu(int ileKresek, int ileNotatek)
    {
        pdf = dir.filePath(QStringLiteral("Rzut parteru.pdf"));
        QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec/Rzut parteru.pdf"), pdf);
        QDir().mkpath(fotoDir(pdf));
        savePlanJson(pdf, notatki(ileNotatek), kreski(ileKresek), ileNotatek, ileKresek, std::nullopt, {}, {}, 0);
        UslugiPlanu u;
        // The real workbook between two counters: when each commit began and when it was written.
        u.pisarze.push_back(zapisyStart);
        u.pisarze.push_back(std::make_shared<PisarzSkoroszytu>());
        u.pisarze.push_back(zapisy);
        strona = std::make_unique<ViewerPage>(pdf, std::make_unique<Blokada>(), std::move(u));
        strona->resize(1920, 1080);
        strona->show();
        WidokStron& v = widok();
        gotowy = QTest::qWaitFor([&] { return strona->stan().wczytany() && v.gotowy(); }, 60000) &&
                 QTest::qWaitFor([&] { return v.wszystkoNarysowane(); }, 120000);
        // The ink's pictures are drawn away from the UI thread (coarse first): the measures
        // start once it shows the strokes sharp, with its worker idle.
        QElapsedTimer doOstrej;
        doOstrej.start();
        const InkPainter& tusz = strona->pisak().painter();
        gotowy = gotowy && QTest::qWaitFor([&] {
            v.viewport()->repaint();
            return tusz.ostry() && !tusz.pracuje();
        }, 120000);
        tuszOstryPoMs = doOstrej.elapsed();
        v.viewport()->installEventFilter(&klatki);
    }
    ~EkranPlanu()
    {
        strona.reset();
        QTest::qWait(200);
    }
    WidokStron& widok() { return strona->widok(); }
    QWidget* vp() { return widok().viewport(); }
    bool wlaczPisak()
    {
        QTest::mouseClick(strona->pasek().pisak, Qt::LeftButton);
        return strona->stan().tryby.pisak;
    }
    // A viewport point at these fractions of the view's width and height; no point when it is
    // off the page.
    QPoint naWidok(double fx, double fy)
    {
        const QPoint w(int(vp()->width() * fx), int(vp()->height() * fy));
        const auto t = widok().trafienie(w);
        return t && t->strona == 1 ? w : QPoint();
    }
    // Runs the event loop until a frame was painted after `przed` (or 500 ms went by).
    bool czekajNaKlatke(int przed)
    {
        QElapsedTimer t;
        t.start();
        while (klatki.klatek == przed && t.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return klatki.klatek != przed;
    }
};

template <typename F>
void naEkranie(benchmark::State& state, int ileKresek, int ileNotatek, F&& pomiar)
{
    aplikacja();
    EkranPlanu e(ileKresek, ileNotatek);
    if (!e.gotowy || !e.wlaczPisak() || e.naWidok(0.1, 0.2).isNull() || e.naWidok(0.7, 0.7).isNull()) {
        state.SkipWithError("plan nie wczytał się, pisak się nie włączył albo strona nie wypełnia widoku");
        for (auto _ : state) {
        }
        return;
    }
    pomiar(e);
}

const QList<Stroke>& kreskiPlanu(EkranPlanu& e) { return e.strona->stan().plan()->dane.strokes; }

// Ink latency: each sample is one pointer move, from sending the event to the end of the frame
// that shows the stroke one point longer.
void BM_OpoznienieAtramentu(benchmark::State& state)
{
    naEkranie(state, 3000, 2000, [&](EkranPlanu& e) {
        std::vector<double> sciana, watek;
        int brakKlatki = 0, bezNowegoPunktu = 0;
        QPoint p = e.naWidok(0.15, 0.4);
        QTest::mousePress(e.vp(), Qt::LeftButton, {}, p);
        int i = 0;
        for (auto _ : state) {
            // A wavy line to the right, 3 px a step; back at the left margin when at the edge.
            p += QPoint(3, (i / 20) % 2 ? 2 : -2);
            ++i;
            const auto& b = e.strona->pisak().pisak().biezaca();
            const int przedPunkty = b ? liczbaPunktow(b->pts) : 0;
            const int przed = e.klatki.klatek;
            QElapsedTimer t;
            t.start();
            const double c0 = czasWatkuMs();
            QTest::mouseMove(e.vp(), p);
            if (!e.czekajNaKlatke(przed))
                ++brakKlatki;
            watek.push_back(czasWatkuMs() - c0);
            sciana.push_back(double(t.nsecsElapsed()) / 1e6);
            const auto& b2 = e.strona->pisak().pisak().biezaca();
            if (i > 3 && (!b2 || liczbaPunktow(b2->pts) <= przedPunkty))
                ++bezNowegoPunktu;
        }
        QTest::mouseRelease(e.vp(), Qt::LeftButton, {}, p);
        wpiszKlatki(state, sciana, watek);
        state.counters["ruchow_bez_klatki"] = brakKlatki;
        state.counters["ruchow_bez_nowego_punktu"] = bezNowegoPunktu;
        state.counters["kresek_na_stronie"] = double(kreskiPlanu(e).size());
    });
}
BENCHMARK(BM_OpoznienieAtramentu)->Unit(benchmark::kMillisecond)->Iterations(300);

// A free-hand stroke of 2,000 moves (a zigzag, 4 px a step, well above the 0.4 square point
// rule) sent one after another as a pointer delivers them, the frames painting in between:
// every move has to end up as a point of the stored stroke.
void BM_Kreska2000Punktow(benchmark::State& state)
{
    naEkranie(state, 3000, 2000, [&](EkranPlanu& e) {
        for (auto _ : state) {
            const int przed = int(kreskiPlanu(e).size());
            QPoint p = e.naWidok(0.1, 0.2);
            const QPoint start = p;
            QTest::mousePress(e.vp(), Qt::LeftButton, {}, p);
            int wyslane = 1;
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 2000; ++i) {
                const int wiersz = i / 200;
                const int wKolumnie = i % 200;
                p = start + QPoint((wiersz % 2 ? 200 - wKolumnie : wKolumnie + 1) * 4, wiersz * 12 + (wKolumnie % 2) * 4);
                QTest::mouseMove(e.vp(), p);
                ++wyslane;
                if (i % 4 == 0)
                    QCoreApplication::processEvents();
            }
            QTest::mouseRelease(e.vp(), Qt::LeftButton, {}, p);
            state.counters["rysowanie_s"] = double(t.elapsed()) / 1000.0;
            const QList<Stroke>& k = kreskiPlanu(e);
            state.counters["zdarzen_wyslanych"] = wyslane;
            state.counters["punktow_zapisanych"] =
                int(k.size()) == przed + 1 ? liczbaPunktow(k.last().pts) : -1;
        }
    });
}
BENCHMARK(BM_Kreska2000Punktow)->Unit(benchmark::kMillisecond)->Iterations(1);

// 50 short strokes, one every 200 ms (10 s): the workbook's commit comes once, ~1.2 s after the
// last stroke; each stroke's plan JSON save is timed through the session's signal.
void BM_Seria50Kresek(benchmark::State& state)
{
    naEkranie(state, 3000, 2000, [&](EkranPlanu& e) {
        SesjaPlanu& sesja = e.strona->stan().sesja();
        for (auto _ : state) {
            // Whatever the opening committed is over.
            QTest::qWaitFor([&] { return sesja.lancuchPusty() && !sesja.brudny(); }, 60000);
            QTest::qWait(1500);
            e.zapisy->kiedy.clear();
            e.zapisyStart->kiedy.clear();
            int zapisowJson = 0;
            auto pol = QObject::connect(&sesja, &SesjaPlanu::zapisanoJson, [&] { ++zapisowJson; });
            std::vector<double> puszczenie, doKlatki;
            const int przed = int(kreskiPlanu(e).size());
            QElapsedTimer seria;
            seria.start();
            const qint64 startSerii = e.zapisyStart->zegar.elapsed();
            qint64 ostatnia = 0, ostatniaStart = 0, najdluzszaPrzerwa = 0;
            for (int i = 0; i < 50; ++i) {
                const QPoint a = e.naWidok(0.1 + (i % 10) * 0.06, 0.3 + (i / 10) * 0.08);
                QTest::mousePress(e.vp(), Qt::LeftButton, {}, a);
                for (int k = 1; k <= 8; ++k)
                    QTest::mouseMove(e.vp(), a + QPoint(k * 4, (k % 2) * 3));
                QElapsedTimer t;
                t.start();
                const int klatekPrzed = e.klatki.klatek;
                const qint64 startNs = e.klatki.zegar.nsecsElapsed();
                QTest::mouseRelease(e.vp(), Qt::LeftButton, {}, a + QPoint(36, 3));
                puszczenie.push_back(double(t.nsecsElapsed()) / 1e6);
                // The frame with the stroke's last segment, whenever it comes.
                e.czekajNaKlatke(klatekPrzed);
                doKlatki.push_back(double(e.klatki.koniecNs - startNs) / 1e6);
                ostatnia = e.zapisy->zegar.elapsed();
                if (ostatniaStart > 0)
                    najdluzszaPrzerwa = std::max(najdluzszaPrzerwa, e.zapisyStart->zegar.elapsed() - ostatniaStart);
                ostatniaStart = e.zapisyStart->zegar.elapsed();
                const qint64 nastepna = (i + 1) * 200;
                while (seria.elapsed() < nastepna)
                    QTest::qWait(5);
            }
            QTest::qWait(3000);
            QObject::disconnect(pol);
            state.counters["kresek_dodanych"] = double(int(kreskiPlanu(e).size()) - przed);
            state.counters["seria_s"] = double(seria.elapsed() - 3000) / 1000.0;
            state.counters["zapisow_skoroszytu"] = double(e.zapisy->kiedy.size());
            state.counters["skoroszyt_gotowy_po_ostatniej_s"] =
                e.zapisy->kiedy.empty() ? -1 : double(e.zapisy->kiedy.back() - ostatnia) / 1000.0;
            state.counters["zapis_zaczety_po_ostatniej_s"] =
                e.zapisyStart->kiedy.empty() ? -1 : double(e.zapisyStart->kiedy.back() - ostatniaStart) / 1000.0;
            // A gap above the 1.2 s quiet time lets a commit start inside the burst.
            state.counters["najdluzsza_przerwa_miedzy_kreskami_s"] = double(najdluzszaPrzerwa) / 1000.0;
            state.counters["zatwierdzen"] = double(e.zapisyStart->kiedy.size());
            for (size_t k = 0; k < std::min<size_t>(3, e.zapisyStart->kiedy.size()); ++k)
                state.counters["zatwierdzenie" + std::to_string(k + 1) + "_po_ostatniej_s"] =
                    double(e.zapisyStart->kiedy[k] - ostatniaStart) / 1000.0;
            state.counters["pierwszy_zapis_po_starcie_serii_s"] =
                e.zapisyStart->kiedy.empty() ? -1 : double(e.zapisyStart->kiedy.front() - startSerii) / 1000.0;
            state.counters["zapisow_json"] = zapisowJson;
            // Lifting the pen runs the stroke's command and its JSON save on the UI thread; the
            // frame with the last segment comes before them.
            state.counters["puszczenie_z_zapisem_json_p99_ms"] = p99(puszczenie);
            state.counters["puszczenie_z_zapisem_json_srednia_ms"] = srednia(puszczenie);
            state.counters["puszczenie_do_klatki_p99_ms"] = p99(doKlatki);
            state.counters["puszczenie_do_klatki_srednia_ms"] = srednia(doKlatki);
            state.counters["cel_json_ms"] = 16;
        }
    });
}
BENCHMARK(BM_Seria50Kresek)->Unit(benchmark::kSecond)->Iterations(1);

// The whole page view of the plan screen with 20,000 strokes, at fit-width and at 400 %, the
// view scrolled a few pixels before each frame as in a pan, the event loop run between frames.
// At 400 %: the zoom step with its first frame, and the time until the ink is sharp again.
void widokKresek(benchmark::State& state, double mnoznik)
{
    naEkranie(state, 20000, 0, [&](EkranPlanu& e) {
        WidokStron& v = e.widok();
        const QPointF srodek(v.viewport()->width() / 2.0, v.viewport()->height() / 2.0);
        const InkPainter& tusz = e.strona->pisak().painter();
        v.viewport()->repaint();
        if (mnoznik > 1) {
            // The zoom step and its first frame, then frames as the event loop gives them until
            // the strokes are sharp.
            QElapsedTimer t;
            t.start();
            v.ustawZoom(v.zoomDoSzerokosci(1) * mnoznik, srodek);
            v.viewport()->repaint();
            state.counters["pierwsza_po_zoomie_ms"] = double(t.nsecsElapsed()) / 1e6;
            while (!tusz.ostry() && t.elapsed() < 60000) {
                QTest::qWait(8);
                v.viewport()->repaint();
            }
            state.counters["do_ostrej_ms"] = double(t.nsecsElapsed()) / 1e6;
            QTest::qWaitFor([&] { return v.wszystkoNarysowane(); }, 60000);
        }
        v.viewport()->repaint();
        std::vector<double> sciana, watek;
        int ostre = 0;
        QScrollBar* pion = v.verticalScrollBar();
        int krok = 0;
        for (auto _ : state) {
            state.PauseTiming();
            pion->setValue(pion->value() + ((krok++ / 20) % 2 ? -3 : 3));
            state.ResumeTiming();
            QElapsedTimer t;
            t.start();
            const double c0 = czasWatkuMs();
            v.viewport()->repaint();
            watek.push_back(czasWatkuMs() - c0);
            sciana.push_back(double(t.nsecsElapsed()) / 1e6);
            ostre += tusz.ostry();
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        wpiszKlatki(state, sciana, watek);
        state.counters["ostre_klatki"] = double(ostre) / double(std::max<size_t>(1, sciana.size()));
        state.counters["zoom_px_na_pt"] = v.zoom();
        state.counters["tusz_ostry_po_otwarciu_ms"] = double(e.tuszOstryPoMs);
    });
}

void BM_WidokKresek20000DoSzerokosci(benchmark::State& state) { widokKresek(state, 1); }
BENCHMARK(BM_WidokKresek20000DoSzerokosci)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_WidokKresek20000Zoom400(benchmark::State& state) { widokKresek(state, 4); }
BENCHMARK(BM_WidokKresek20000Zoom400)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
