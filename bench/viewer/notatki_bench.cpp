// Notes at plan scale: a frame of 2,000 marks with 300 thumbnails (the notes layer alone and the
// whole page view of the plan screen; unchanged, after one note changed, and through zoom
// steps), the first thumbnail pass over 12-megapixel photos and
// how long it holds the UI thread, and the notes list of 2,000 with one search letter.
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/viewer/notatki/notatki_ekran.h"
#include "app/viewer/notatki/notatki_lista_dialog.h"
#include "app/viewer/notatki/plan_notatek.h"
#include "app/viewer/notatki/warstwa_notatek.h"
#include "app/viewer/viewer_page.h"
#include "app/viewer/widok_stron_ekran.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <ctime>
#include <unistd.h>

namespace {

QApplication* aplikacja()
{
    static int argc = 1;
    static char arg0[] = "bench_notatki";
    static char* argv[] = {arg0, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = [] {
        auto* app = new QApplication(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("KelvaroBench"));
        QCoreApplication::setApplicationName(QStringLiteral("bench_notatki"));
        QSettings().clear();
        return app;
    }();
    return a;
}

QByteArray jpeg(int w, int h, int jakosc)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(1, Qt::yellow);
    p.fillRect(img.rect(), g);
    // Detail, so that the file has the size of a real photo rather than of a smooth gradient.
    for (int y = 0; y < h; y += 7)
        for (int x = (y * 13) % 11; x < w; x += 11)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255));
    p.end();
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    QImageWriter wr(&buf, "jpeg");
    wr.setQuality(jakosc);
    wr.write(img);
    return b;
}

// A plan folder: the sample ground floor and 300 photo names over a few real 12-megapixel
// files (hard links keep the disk use small; every name is still decoded on its own).
struct Folder {
    QTemporaryDir dir;
    QString pdf;
    QStringList nazwy;
    Folder()
    {
        pdf = dir.filePath(QStringLiteral("Rzut parteru.pdf"));
        QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec/Rzut parteru.pdf"), pdf);
        const QString zal = fotoDir(pdf);
        QDir().mkpath(zal);
        const QByteArray duze = jpeg(4000, 3000, 85);
        for (int i = 0; i < 300; ++i) {
            const QString n = QStringLiteral("20240101_1200%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            const QString p = zal + u'/' + n;
            if (i < 6) {
                QFile f(p);
                f.open(QIODevice::WriteOnly);
                f.write(duze);
            } else {
                const QString zrodlo = zal + u'/' + nazwy[i % 6];
                if (::link(zrodlo.toLocal8Bit().constData(), p.toLocal8Bit().constData()) != 0)
                    QFile::copy(zrodlo, p);
            }
            nazwy << n;
        }
    }
};

Folder& folder()
{
    static Folder f;
    return f;
}

// 2,000 notes spread over an A3 page (1190 x 842 pt), every sixth with a photo (300), every
// fifth with a voice note.
QList<Note> plan2000(const QStringList& zdjecia)
{
    QList<Note> lista;
    for (int i = 0; i < 2000; ++i) {
        Note n;
        n.id = 1700000000000 + i;
        n.nr = i + 1;
        n.page = 1;
        n.x = 20 + (i * 37) % 1150;
        n.y = 20 + (i * 53) % 800;
        n.text = QStringLiteral("Notatka %1 gniazdo oprawa").arg(i + 1);
        if (i % 6 == 0 && i / 6 < zdjecia.size())
            n.photo = zdjecia.value(i / 6);
        if (i % 5 == 0)
            n.audio = QStringLiteral("a.wav");
        lista << n;
    }
    return lista;
}

// Processor time of the calling thread: on a shared machine the wall clock also counts the
// time other programs held the processor.
double czasWatkuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double p99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

void wpiszKlatki(benchmark::State& state, const std::vector<double>& sciana, const std::vector<double>& watek)
{
    state.counters["p99_ms"] = p99(sciana);
    state.counters["p99_watek_ms"] = p99(watek);
    state.counters["srednia_ms"] = std::accumulate(sciana.begin(), sciana.end(), 0.0) / double(std::max<size_t>(1, sciana.size()));
    state.counters["cel_ms"] = 16;
}

// One frame painted by `klatka`, its wall and thread time added to the samples.
template <class F>
void jednaKlatka(F& klatka, std::vector<double>& sciana, std::vector<double>& watek)
{
    QElapsedTimer t;
    t.start();
    const double c0 = czasWatkuMs();
    klatka();
    watek.push_back(czasWatkuMs() - c0);
    sciana.push_back(double(t.nsecsElapsed()) / 1e6);
}

// Runs `klatka` once per iteration and reports the 99th percentile of wall and thread time.
template <class F>
void mierzKlatki(benchmark::State& state, F klatka)
{
    std::vector<double> sciana, watek;
    for (auto _ : state)
        jednaKlatka(klatka, sciana, watek);
    wpiszKlatki(state, sciana, watek);
}

// One change a user makes to a single note, in turn: another note highlighted, a note moved,
// a note added, that note deleted, a note's colour changed.
void zmienJednaNotatke(QList<Note>& lista, std::optional<int64_t>& podswietlona, int krok)
{
    const int i = (krok * 13) % int(lista.size());
    switch (krok % 5) {
    case 0:
        podswietlona = 1 + (krok * 7) % 2000;
        break;
    case 1:
        lista[i].x = 20 + (int(lista[i].x) + 97) % 1150;
        break;
    case 2: {
        Note n;
        n.id = 1800000000000 + krok;
        n.nr = 5000 + krok;
        n.page = 1;
        n.x = 20 + (krok * 31) % 1150;
        n.y = 20 + (krok * 17) % 800;
        lista << n;
        break;
    }
    case 3:
        lista.removeLast();
        break;
    default:
        lista[i].rgb = lista[i].rgb ? std::nullopt : std::optional<int>(0x43A047);
        break;
    }
}

// Paints frames as a display would, one every 16 ms, from a zoom step until a frame is painted
// with `gotowe` holding after it; every frame is a sample, and the time until the view is sharp
// again is kept apart.
template <class Krok, class Klatka, class Gotowe>
void mierzKrokiZoomu(benchmark::State& state, Krok krok, Klatka klatka, Gotowe gotowe)
{
    std::vector<double> sciana, watek, doOstrosci;
    int i = 0;
    for (auto _ : state) {
        krok(i++);
        QElapsedTimer od;
        od.start();
        for (;;) {
            jednaKlatka(klatka, sciana, watek);
            if (gotowe() || od.elapsed() > 5000)
                break;
            QTest::qWait(16);
        }
        doOstrosci.push_back(double(od.nsecsElapsed()) / 1e6);
    }
    wpiszKlatki(state, sciana, watek);
    state.counters["klatek"] = double(sciana.size());
    state.counters["do_ostrosci_p99_ms"] = p99(doOstrosci);
}

// The steps of a zoom gesture, in and out again, around the zoom the view starts at.
double skalaKroku(double poczatkowa, int krok)
{
    static const double mnozniki[] = {1.15, 1.15 * 1.15, 1.15, 1.0};
    return poczatkowa * mnozniki[krok % 4];
}

struct WarstwaPlanu {
    MiniaturyZdjec cache;
    QList<Note> notatki;
    std::optional<int64_t> swieci;
    WarstwaNotatek w;
    QImage ekran{1904, 1348, QImage::Format_ARGB32_Premultiplied};
    explicit WarstwaPlanu(const Folder& z) : cache(fotoDir(z.pdf)), notatki(plan2000(z.nazwy))
    {
        cache.przygotujWTle(z.nazwy);
        cache.czekaj();
        w.notatki = [this] { return &notatki; };
        w.widok = [this] {
            WidokNotatek v;
            v.cache = &cache;
            v.rozmiarMiniaturyPt = 60;
            v.podswietlona = swieci;
            return v;
        };
    }
    void klatka(const UkladStrony& uklad)
    {
        QPainter p(&ekran);
        p.setClipRect(ekran.rect());
        w.rysuj(p, 1, uklad);
    }
};

// The notes layer alone on a page shown whole at 1.6 pixels per point. With `zmieniaj`, one
// note changes before every frame, so that each frame is the one a user sees after a change.
void klatkiWarstwy(benchmark::State& state, bool zmieniaj)
{
    aplikacja();
    WarstwaPlanu l(folder());
    const UkladStrony uklad(1190, 842, 0, 1.6);
    l.klatka(uklad);
    int krok = 0;
    mierzKlatki(state, [&] {
        if (zmieniaj)
            zmienJednaNotatke(l.notatki, l.swieci, krok++);
        l.klatka(uklad);
    });
}

void BM_KlatkaWarstwyNotatek(benchmark::State& state) { klatkiWarstwy(state, false); }
BENCHMARK(BM_KlatkaWarstwyNotatek)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_KlatkaWarstwyPoZmianie(benchmark::State& state) { klatkiWarstwy(state, true); }
BENCHMARK(BM_KlatkaWarstwyPoZmianie)->Unit(benchmark::kMillisecond)->Iterations(200);

// The notes layer through zoom steps: every frame from the step until the page is sharp again.
void BM_KlatkaWarstwyPrzyZoomie(benchmark::State& state)
{
    aplikacja();
    WarstwaPlanu l(folder());
    UkladStrony uklad(1190, 842, 0, 1.6);
    l.klatka(uklad);
    mierzKrokiZoomu(
        state, [&](int i) { uklad.skala = skalaKroku(1.6, i); }, [&] { l.klatka(uklad); },
        [&] { return !l.w.pracuje(); });
}
BENCHMARK(BM_KlatkaWarstwyPrzyZoomie)->Unit(benchmark::kMillisecond)->Iterations(60);

class Blokada : public BlokadaPlanu {
public:
    std::optional<QString> innyPosiadacz() override { return std::nullopt; }
    void zwolnij() override {}
};

// The plan screen with the 2,000 notes, opened and waited for until its first view is whole.
struct EkranPlanu {
    std::unique_ptr<ViewerPage> strona;
    bool gotowy = false;
    explicit EkranPlanu(const Folder& z)
    {
        savePlanJson(z.pdf, plan2000(z.nazwy), {}, 2000, 0, std::nullopt, {}, {}, 0);
        QSettings().setValue(QStringLiteral("photo_thumb_pt"), 60.0);
        strona = std::make_unique<ViewerPage>(z.pdf, std::make_unique<Blokada>());
        strona->resize(1920, 1420);
        strona->show();
        WidokStron& v = widok();
        gotowy = QTest::qWaitFor([&] { return strona->stan().wczytany() && v.gotowy(); }, 60000) &&
                 QTest::qWaitFor([&] { return !strona->notatki().miniatury().pracuje() && v.wszystkoNarysowane(); }, 600000);
    }
    WidokStron& widok() { return strona->widok(); }
    WarstwaNotatek& warstwa() { return *dynamic_cast<WarstwaNotatek*>(strona->notatki().warstwy(1).at(0).warstwa); }
    bool calaStrona()
    {
        WidokStron& v = widok();
        return v.viewport()->rect().contains((v.prostokatyStron().at(0).translated(-v.pozycja())).toRect().adjusted(1, 1, -1, -1));
    }
};

// Runs a benchmark of the whole page view on the opened plan screen; skips it when the plan did
// not load.
template <typename F>
void naEkranie(benchmark::State& state, F&& pomiar)
{
    aplikacja();
    EkranPlanu e(folder());
    if (!e.gotowy) {
        state.SkipWithError("plan nie wczytał się");
        for (auto _ : state) {
        }
        return;
    }
    pomiar(e, e.widok());
}

// A whole frame of the plan screen's page view: the page's tiles, 2,000 marks, 300 thumbnails.
void BM_KlatkaWidokuPlanu(benchmark::State& state)
{
    naEkranie(state, [&](EkranPlanu& e, WidokStron& v) {
        const bool calaStrona = e.calaStrona();
        mierzKlatki(state, [&] { v.viewport()->repaint(); });
        // The same frame without the notes, for what the page itself costs.
        std::vector<double> bez;
        v.narzedzia().usun(&e.strona->notatki());
        for (int i = 0; i < 100; ++i) {
            const double c0 = czasWatkuMs();
            v.viewport()->repaint();
            bez.push_back(czasWatkuMs() - c0);
        }
        state.counters["p99_watek_bez_notatek_ms"] = p99(bez);
        state.counters["cala_strona"] = calaStrona ? 1 : 0;
        state.counters["miniatur"] = 0;
        for (const Note& n : e.strona->stan().plan()->dane.notes)
            if (n.photo && e.strona->notatki().miniatury().ma(*n.photo))
                state.counters["miniatur"] += 1;
    });
}
BENCHMARK(BM_KlatkaWidokuPlanu)->Unit(benchmark::kMillisecond)->Iterations(200);

// The whole page view in the frame after one note was moved, added, deleted or recoloured.
void BM_KlatkaWidokuPoZmianie(benchmark::State& state)
{
    naEkranie(state, [&](EkranPlanu& e, WidokStron& v) {
        QList<Note>& notatki = e.strona->stan().plan()->dane.notes;
        std::optional<int64_t> bezPodswietlenia;
        int krok = 0;
        mierzKlatki(state, [&] {
            // The highlight belongs to the screen; its frames are measured on the layer alone.
            zmienJednaNotatke(notatki, bezPodswietlenia, krok + krok / 4 + 1);
            ++krok;
            v.viewport()->repaint();
        });
        state.counters["cala_strona"] = e.calaStrona() ? 1 : 0;
    });
}
BENCHMARK(BM_KlatkaWidokuPoZmianie)->Unit(benchmark::kMillisecond)->Iterations(200);

// The whole page view through zoom steps around the view's centre: every frame from the step
// until the tiles and the notes are sharp again.
void BM_KlatkaWidokuPrzyZoomie(benchmark::State& state)
{
    naEkranie(state, [&](EkranPlanu& e, WidokStron& v) {
        const double poczatkowa = v.zoom();
        const QPointF srodek(v.viewport()->width() / 2.0, v.viewport()->height() / 2.0);
        mierzKrokiZoomu(
            state, [&](int i) { v.ustawZoom(skalaKroku(poczatkowa, i), srodek); }, [&] { v.viewport()->repaint(); },
            [&] { return !e.warstwa().pracuje() && v.wszystkoNarysowane(); });
    });
}
BENCHMARK(BM_KlatkaWidokuPrzyZoomie)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_PierwszeMiniatury(benchmark::State& state)
{
    aplikacja();
    Folder& z = folder();
    for (auto _ : state) {
        MiniaturyZdjec cache(fotoDir(z.pdf));
        qint64 najdluzszaPrzerwa = 0;
        QElapsedTimer od;
        od.start();
        qint64 ostatni = 0;
        QTimer puls;
        puls.setInterval(5);
        QObject::connect(&puls, &QTimer::timeout, [&] {
            const qint64 t = od.elapsed();
            najdluzszaPrzerwa = std::max(najdluzszaPrzerwa, t - ostatni);
            ostatni = t;
        });
        puls.start();
        const double c0 = czasWatkuMs();
        cache.przygotujWTle(z.nazwy);
        QEventLoop petla;
        QTimer koniec;
        koniec.setInterval(20);
        QObject::connect(&koniec, &QTimer::timeout, [&] {
            if (!cache.pracuje())
                petla.quit();
        });
        koniec.start();
        petla.exec();
        state.counters["watek_ui_ms"] = czasWatkuMs() - c0;
        state.counters["przebieg_s"] = double(od.elapsed()) / 1000.0;
        state.counters["najdluzsza_blokada_ms"] = double(najdluzszaPrzerwa);
        state.counters["cel_blokady_ms"] = 50;
    }
}
BENCHMARK(BM_PierwszeMiniatury)->Unit(benchmark::kMillisecond)->Iterations(1);

class Plan2000 : public PlanNotatek {
public:
    QList<Note> lista;
    QString folder;
    const QList<Note>& notatki() const override { return lista; }
    int64_t licznikNotatek() const override { return 2000; }
    void wykonaj(std::unique_ptr<KomendaPlanu>) override {}
    QString folderZalacznikow() const override { return folder; }
    QSet<QString> ukryteTypy() const override { return {}; }
    std::optional<Pomieszczenie> pomieszczenieW(int, double, double) const override { return std::nullopt; }
    void zatwierdz() override {}
    void komunikat(const QString&) override {}
};

void BM_ListaNotatek(benchmark::State& state)
{
    aplikacja();
    Folder& z = folder();
    Plan2000 plan;
    plan.folder = fotoDir(z.pdf);
    plan.lista = plan2000(z.nazwy);
    UstawieniaMiniatur ust;
    MiniaturyZdjec cache(plan.folder);
    EkranMiniatur e;
    e.plan = &plan;
    e.ustawienia = &ust;
    e.cache = &cache;
    std::vector<double> otwarcia, litery;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        NotatkiListaDialog d(plan, e, {}, QSize(1920, 1080));
        d.show();
        d.repaint();
        otwarcia.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        d.szukaj()->setText(QStringLiteral("7"));
        d.repaint();
        litery.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        d.hide();
        cache.czekaj();
        state.ResumeTiming();
    }
    std::sort(otwarcia.begin(), otwarcia.end());
    std::sort(litery.begin(), litery.end());
    state.counters["otwarcie_max_ms"] = otwarcia.back();
    state.counters["litera_max_ms"] = litery.back();
    state.counters["cel_ms"] = 50;
}
BENCHMARK(BM_ListaNotatek)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
