// Saving and opening generated plans: a large one (2,000 notes, 3,000 strokes of 40 points,
// 300 rooms) and an extreme one (10,000 notes, 20,000 strokes of 50 points, 1,000 rooms).
// Targets: large save < 16 ms, load < 30 ms; extreme save and load < 150 ms each. A save is
// measured as it happens after an edit of a plan open on screen (one stroke changed since the
// previous save), and for a plan saved with nothing kept (one not open on screen).
// With KELVARO_PLAN_BENCH_DIR set, the generated plan JSON files are left there for the
// side-by-side comparison (plan_json_py.py).
#include "app/plan/otwarcie.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Rozmiar {
    const char* nazwa;
    int notatek, rysunkow, punktow, pomieszczen;
};
constexpr Rozmiar kDuzy{"duzy", 2000, 3000, 40, 300};
constexpr Rozmiar kSkrajny{"skrajny", 10000, 20000, 50, 1000};

PlanDokument generuj(const Rozmiar& r)
{
    std::mt19937_64 los(20261214);
    std::uniform_real_distribution<double> x(0, 2384), y(0, 1684);
    const QStringList kody{"OOG", "ROZ", "IZO", "RCD", "OAW"};
    PlanDokument d;
    for (int i = 1; i <= r.notatek; ++i) {
        Note n;
        n.id = 1700000000000 + i * 1000;
        n.nr = i;
        n.page = 1 + i % 3;
        n.x = x(los);
        n.y = y(los);
        n.text = QStringLiteral("Gniazdo przy oknie, sprawdzić przewód ochronny i oprawę nr %1\n#%2_%3=%4lx")
                     .arg(i)
                     .arg(kody[i % kody.size()])
                     .arg(i, 3, 10, QChar(u'0'))
                     .arg(200 + i % 400);
        n.ts = n.id;
        if (i % 4 == 0) {
            n.photo = QStringLiteral("20250101_1010%1.jpg").arg(i % 60, 2, 10, QChar(u'0'));
            n.photoTs = n.ts + 5;
        }
        if (i % 10 == 0)
            n.oog = QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'));
        d.notes.append(n);
    }
    for (int i = 1; i <= r.rysunkow; ++i) {
        Stroke s;
        s.id = i;
        s.page = 1 + i % 3;
        for (int p = 0; p < r.punktow; ++p) {
            s.pts.push_back(x(los));
            s.pts.push_back(y(los));
        }
        s.color = 0xFFE53935;
        s.width = 2.5;
        if (i % 20 == 0)
            s.nazwa = QStringLiteral("odcinek %1").arg(i);
        d.strokes.append(std::move(s));
    }
    for (int i = 1; i <= r.pomieszczen; ++i) {
        std::vector<double> pts;
        for (int p = 0; p < 8; ++p) {
            pts.push_back(x(los));
            pts.push_back(y(los));
        }
        d.pomieszczenia.append(Pomieszczenie(i, 1 + i % 3, pts, QStringLiteral("0.%1 Pokój biurowy").arg(i), 0x1565C0,
                                             1700000000000 + i,
                                             ParametryPomieszczenia{{"Hp", "0,85"}, {"E [lx]", "500 / aw 1"}}));
    }
    d.licznikNotatek = r.notatek;
    d.licznikRysunkow = r.rysunkow;
    d.licznikPomieszczen = r.pomieszczen;
    for (int i = 0; i < kody.size(); ++i)
        d.kody.insert(kody[i], r.notatek + 1);
    d.kodOstatni = QStringLiteral("OOG");
    d.obrot = {{2, 90}};
    d.sha256Pdf = QString(64, u'a');
    d.skalaPtNaMetr = 28.346456692913385;
    return d;
}

void zapisz(const QString& pdf, const PlanDokument& d)
{
    savePlanJson(pdf, d.notes, d.strokes, d.licznikNotatek, d.licznikRysunkow, d.kodOstatni, d.kody, d.pomieszczenia,
                 d.licznikPomieszczen, OpcjeZapisuPlanu{d.obrot, d.sha256Pdf, d.skalaPtNaMetr});
}

struct Plan {
    QTemporaryDir dir;
    QString pdf;
    PlanDokument dane;
    explicit Plan(const Rozmiar& r) : pdf(dir.path() + QStringLiteral("/plan.pdf")), dane(generuj(r))
    {
        zapisz(pdf, dane);
        const QString wyjscie = qEnvironmentVariable("KELVARO_PLAN_BENCH_DIR");
        if (!wyjscie.isEmpty()) {
            QDir().mkpath(wyjscie);
            const QString cel = wyjscie + u'/' + QString::fromLatin1(r.nazwa) + QStringLiteral(".json");
            QFile::remove(cel);
            QFile::copy(notesJson(pdf), cel);
        }
    }
};

Plan& plan(const Rozmiar& r)
{
    static Plan duzy(kDuzy);
    static Plan skrajny(kSkrajny);
    return &r == &kDuzy ? duzy : skrajny;
}

void ustawRozmiar(benchmark::State& st, const Plan& p)
{
    st.counters["bajty"] = static_cast<double>(QFileInfo(notesJson(p.pdf)).size());
}

// The save after an edit of a plan open on screen, as every change makes it: one stroke moved
// each time. Opening the plan has written its strokes' texts ahead.
void BM_ZapisPlanu(benchmark::State& st, const Rozmiar* r)
{
    Plan& p = plan(*r);
    przygotujTekstyRysunkow(notesJson(p.pdf), p.dane.strokes);
    QThreadPool::globalInstance()->waitForDone();
    Stroke& zmieniany = p.dane.strokes[p.dane.strokes.size() / 2];
    const double x = zmieniany.pts[0];
    bool przesuniety = false;
    for (auto _ : st) {
        przesuniety = !przesuniety;
        zmieniany.pts[0] = przesuniety ? x + 0.5 : x;
        zapisz(p.pdf, p.dane);
    }
    zmieniany.pts[0] = x;
    ustawRozmiar(st, p);
}

// The save of a plan with nothing kept from earlier saves: a plan not open on screen (the
// command line, a merge), written whole.
void BM_ZapisCalegoPlanu(benchmark::State& st, const Rozmiar* r)
{
    Plan& p = plan(*r);
    const QString zamkniety = p.dir.path() + QStringLiteral("/zamkniety.pdf");
    for (auto _ : st)
        zapisz(zamkniety, p.dane);
    ustawRozmiar(st, p);
}

// Everything opening a plan reads: one decoding, records, counters, code counters, numbering.
void BM_OtwarciePlanu(benchmark::State& st, const Rozmiar* r)
{
    Plan& p = plan(*r);
    for (auto _ : st) {
        OtwartyPlan o = otworzDanePlanu(p.pdf);
        benchmark::DoNotOptimize(o);
        if (o.zapisano)
            st.SkipWithError("otwarcie nie powinno zapisywać");
    }
    ustawRozmiar(st, p);
}

// The text alone, without the disk: what the save costs on the UI thread besides the write.
void BM_TekstPlanu(benchmark::State& st, const Rozmiar* r)
{
    const PlanDokument& d = plan(*r).dane;
    for (auto _ : st) {
        std::string t = tekstPlanuJson(d.notes, d.strokes, d.licznikNotatek, d.licznikRysunkow, d.kodOstatni, d.kody,
                                       d.pomieszczenia, d.licznikPomieszczen, d.obrot, d.sha256Pdf, d.skalaPtNaMetr);
        benchmark::DoNotOptimize(t);
    }
}

// The best of the repetitions is reported beside the mean: the side-by-side script compares it
// with the best of Python's runs, the figure least disturbed by other work on the machine.
double najlepszy(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

const bool zarejestrowane = [] {
    using Funkcja = void (*)(benchmark::State&, const Rozmiar*);
    const std::pair<const char*, Funkcja> pomiary[] = {{"BM_ZapisPlanu", BM_ZapisPlanu},
                                                       {"BM_ZapisCalegoPlanu", BM_ZapisCalegoPlanu},
                                                       {"BM_OtwarciePlanu", BM_OtwarciePlanu},
                                                       {"BM_TekstPlanu", BM_TekstPlanu}};
    for (const Rozmiar* r : {&kDuzy, &kSkrajny})
        for (const auto& [nazwa, fn] : pomiary)
            benchmark::RegisterBenchmark((std::string(nazwa) + '/' + r->nazwa).c_str(), fn, r)
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("min", najlepszy);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
