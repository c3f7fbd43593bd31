// Notes at plan scale: a frame of 2,000 marks with 300 thumbnails, the first thumbnail pass
// over 12-megapixel photos and how long it keeps the UI thread, and the notes list of 2,000.
#include "app/viewer/notatki/notatki_lista_dialog.h"
#include "app/viewer/notatki/plan_notatek.h"
#include "app/viewer/notatki/znaczniki.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unistd.h>

namespace {

QApplication* aplikacja()
{
    static int argc = 1;
    static char arg0[] = "bench_notatki";
    static char* argv[] = {arg0, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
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
    p.end();
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    QImageWriter wr(&buf, "jpeg");
    wr.setQuality(jakosc);
    wr.write(img);
    return b;
}

// 300 photo names over a few real 12-megapixel files (hard links keep the disk use small).
struct Zdjecia {
    QTemporaryDir dir;
    QStringList nazwy;
    Zdjecia()
    {
        const QByteArray duze = jpeg(4000, 3000, 80);
        for (int i = 0; i < 300; ++i) {
            const QString n = QStringLiteral("20240101_1200%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            const QString p = dir.path() + u'/' + n;
            if (i < 6) {
                QFile f(p);
                f.open(QIODevice::WriteOnly);
                f.write(duze);
            } else {
                const QString zrodlo = dir.path() + u'/' + nazwy[i % 6];
                if (::link(zrodlo.toLocal8Bit().constData(), p.toLocal8Bit().constData()) != 0)
                    QFile::copy(zrodlo, p);
            }
            nazwy << n;
        }
    }
};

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
        if (i % 7 == 0 && lista.size() / 7 < zdjecia.size() && (i / 7) < 300)
            n.photo = zdjecia.value(i / 7);
        if (i % 5 == 0)
            n.audio = QStringLiteral("a.wav");
        lista << n;
    }
    return lista;
}

void BM_KlatkaZnacznikow(benchmark::State& state)
{
    aplikacja();
    static Zdjecia z;
    MiniaturyZdjec cache(z.dir.path());
    cache.przygotujWTle(z.nazwy);
    cache.czekaj();
    const QList<Note> notatki = plan2000(z.nazwy);
    StronaNotatek s;
    s.szerPdf = 1190;
    s.wysPdf = 842;
    s.skala = 1.6;
    s.naEkran = [&](double x, double y) { return QPointF(x * s.skala, (s.wysPdf - y) * s.skala); };
    s.prostokatNaEkran = [&](const QRectF& r) {
        return QRectF(r.left() * s.skala, r.top() * s.skala, r.width() * s.skala, r.height() * s.skala);
    };
    WidokNotatek w;
    w.cache = &cache;
    w.rozmiarMiniaturyPt = 60;
    QImage ekran(1920, 1350, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> czasy;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QPainter p(&ekran);
        rysujNotatkiStrony(p, notatki, s, w);
        p.end();
        czasy.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(czasy.begin(), czasy.end());
    state.counters["p99_ms"] = czasy[std::min(czasy.size() - 1, czasy.size() * 99 / 100)];
    state.counters["cel_ms"] = 16;
}
BENCHMARK(BM_KlatkaZnacznikow)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_PierwszeMiniatury(benchmark::State& state)
{
    aplikacja();
    static Zdjecia z;
    for (auto _ : state) {
        MiniaturyZdjec cache(z.dir.path());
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
        cache.przygotujWTle(z.nazwy);
        while (cache.pracuje())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.counters["najdluzsza_blokada_ms"] = double(najdluzszaPrzerwa);
        state.counters["cel_blokady_ms"] = 50;
    }
}
BENCHMARK(BM_PierwszeMiniatury)->Unit(benchmark::kMillisecond)->Iterations(1);

class Plan2000 : public PlanNotatek {
public:
    QList<Note> lista;
    QString folder;
    QList<Note>& notatki() override { return lista; }
    int64_t licznikNotatek() const override { return 2000; }
    void ustawLicznikNotatek(int64_t) override {}
    QString folderZalacznikow() const override { return folder; }
    QSet<QString> ukryteTypy() const override { return {}; }
    std::optional<Pomieszczenie> pomieszczenieW(int, double, double) const override { return std::nullopt; }
    void zatwierdz() override {}
    void komunikat(const QString&) override {}
};

void BM_ListaNotatek(benchmark::State& state)
{
    aplikacja();
    static Zdjecia z;
    Plan2000 plan;
    plan.folder = z.dir.path();
    plan.lista = plan2000(z.nazwy);
    UstawieniaMiniatur ust;
    MiniaturyZdjec cache(z.dir.path());
    EkranMiniatur e;
    e.plan = &plan;
    e.ustawienia = &ust;
    e.cache = &cache;
    double otwarcie = 0, litera = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        NotatkiListaDialog d(plan, e, {}, QSize(1920, 1080));
        d.show();
        QCoreApplication::processEvents();
        otwarcie = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        d.szukaj()->setText(QStringLiteral("7"));
        d.repaint();
        litera = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        d.hide();
        cache.czekaj();
        state.ResumeTiming();
    }
    state.counters["otwarcie_ms"] = otwarcie;
    state.counters["litera_ms"] = litera;
    state.counters["cel_ms"] = 50;
}
BENCHMARK(BM_ListaNotatek)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
