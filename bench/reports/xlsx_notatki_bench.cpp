// The workbook of a large plan built, encoded and renamed into place, as every commit does:
// 2 000 and 8 000 notes, three quarters of them light readings, 5 or 20 to a room (300, 1 200,
// 75 and 300 rooms). Target: under 300 ms at 8 000 notes, and a time that grows with the cells,
// not faster.
//
// `--zrzut FILE [NOTES PER_ROOM]` writes the cells of that workbook (values, formats, merges,
// sizes, groups) as JSON for the openpyxl comparison (bench/reports/xlsx_notatki_openpyxl.py),
// `--czas N [NOTES PER_ROOM]` prints the median of N whole writes (wall and processor ms),
// `--fazy N [NOTES PER_ROOM]` the median of each phase and `--plik FILE [NOTES PER_ROOM]` keeps
// one written workbook.
#include "app/plan/plan_pliki.h"
#include "app/reports/xlsx_notatki.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <utility>

namespace {

struct DuzyPlan {
    QTemporaryDir dir;
    QString pdf;
    QList<Note> notes;
    QList<Pomieszczenie> pokoje;
    UstawieniaProjektu ustawienia;

    // Three quarters of the notes are readings, `naPokoj` to a room; the rest are plain notes.
    explicit DuzyPlan(int notatek = 2000, int naPokoj = 5)
    {
        pdf = dir.filePath(QStringLiteral("Duży plan.pdf"));
        QFile f(pdf);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n%%EOF\n");
        f.close();
        const int odczytow = notatek * 3 / 4;
        const int pokojow = std::max(1, odczytow / naPokoj);
        // Rooms of 40 × 40 pt in rows of 20.
        for (int i = 0; i < pokojow; ++i) {
            const double x = 50.0 * (i % 20), y = 50.0 * (i / 20);
            ParametryPomieszczenia par{{QStringLiteral("Natężenie [lx]"), QStringLiteral("%1 / aw 1").arg(200 + 100 * (i % 4))},
                                       {QStringLiteral("Hp"), QStringLiteral("0,85")}};
            pokoje.append(Pomieszczenie(i + 1, 1, {x, y, x + 40, y, x + 40, y + 40, x, y + 40},
                                        QStringLiteral("%1.%2 Pomieszczenie biurowe").arg(i / 100).arg(i % 100, 2, 10, QChar(u'0')),
                                        0x1565C0, {}, par));
        }
        // Readings are taken room by room, so consecutive numbers of a code share a room.
        const int64_t t0 = 1704099600000;
        int oog = 0, oaw = 0;
        for (int i = 0; i < notatek; ++i) {
            Note n;
            n.id = n.ts = t0 + int64_t{i} * 1000;
            n.nr = i + 1;
            n.page = 1;
            const int pokoj = i < odczytow ? std::min(i / naPokoj, pokojow - 1) : i % pokojow;
            // Distinct points inside the room, five to a diagonal row.
            const int k = i % naPokoj, a = k % 5, w = (k / 5) % 8;
            n.x = 50.0 * (pokoj % 20) + 5 + a * 6 + w;
            n.y = 50.0 * (pokoj / 20) + 5 + a * 5 + w * 3;
            if (i < odczytow) {
                const bool awaryjne = i % 3 == 2;
                const int numer = awaryjne ? ++oaw : ++oog;
                n.text = QStringLiteral("Pomiar w punkcie %1\n#%2_%3=%4lx")
                             .arg(i)
                             .arg(awaryjne ? QStringLiteral("OAW") : QStringLiteral("OOG"))
                             .arg(numer, 3, 10, QChar(u'0'))
                             .arg(awaryjne ? 2 + i % 5 : 300 + (i * 37) % 400);
            } else {
                n.text = QStringLiteral("Uwaga nr %1: sprawdzić puszkę, zdjęcie w załączniku").arg(i);
                n.photo = QStringLiteral("20240101_%1.jpg").arg(i, 6, 10, QChar(u'0'));
            }
            notes.append(n);
        }
        ustawienia.numerProjektu = QStringLiteral("P-12");
        ustawienia.nazwaProjektu = QStringLiteral("Szkoła Podstawowa");
        ustawienia.wykonawca = QStringLiteral("ELEKTRO Sp. z o.o.");
        ustawienia.miernikLux = QStringLiteral("SONEL LXP-10A");
    }
    QString zapisz() const { return writePdfXlsx(pdf, notes, ustawienia, pokoje); }
};

// Arguments: notes, readings per room.
void BM_WritePdfXlsx(benchmark::State& state)
{
    DuzyPlan plan(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(plan.zapisz());
    state.counters["cel_ms"] = 300;
}
BENCHMARK(BM_WritePdfXlsx)
    ->Args({2000, 5})
    ->Args({8000, 5})
    ->Args({2000, 20})
    ->Args({8000, 20})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

QJsonValue wartosc(const WartoscKomorki& w)
{
    if (const auto* t = std::get_if<QString>(&w))
        return QJsonObject{{"t", *t}};
    if (const auto* v = std::get_if<double>(&w))
        return QJsonObject{{"n", *v}};
    if (const auto* f = std::get_if<Formula>(&w))
        return QJsonObject{{"f", f->tekst}};
    return QJsonValue();
}

QJsonObject styl(const StylKomorki& s)
{
    QJsonObject o{{"czcionka", s.czcionka}, {"rozmiar", s.rozmiar}, {"format", s.format}};
    if (s.pogrubienie)
        o["pogrubienie"] = true;
    QJsonArray ramki;
    for (const auto& [jest, nazwa] : {std::pair{s.lewo, "left"}, {s.prawo, "right"}, {s.gora, "top"}, {s.dol, "bottom"}})
        if (jest)
            ramki.append(nazwa);
    if (!ramki.isEmpty())
        o["ramki"] = ramki;
    if (s.obrot)
        o["obrot"] = s.obrot;
    if (s.tlo)
        o["tlo"] = QStringLiteral("%1").arg(*s.tlo & 0xFFFFFFu, 6, 16, QChar(u'0')).toUpper();
    if (s.zawijaj)
        o["zawijaj"] = true;
    if (s.wysrodkuj)
        o["wysrodkuj"] = true;
    return o;
}

int zrzut(const char* plik, int notatek, int naPokoj)
{
    DuzyPlan plan(notatek, naPokoj);
    DaneSkoroszytu d{plan.pdf, plan.notes, plan.ustawienia, plan.pokoje, std::nullopt, {}};
    const ZbudowanySkoroszyt z = zbudujSkoroszytNotatek(d);
    QJsonArray arkusze, style;
    std::map<StylKomorki, int> numery;
    for (const Arkusz& a : z.skoroszyt.arkusze) {
        QJsonArray komorki, scalenia, szer, wys;
        // Every cell the writer writes: with a value, a format or both.
        a.kazdaKomorka([&](int r, int c, const Komorka& k) {
            int nr = -1;
            if (k.styl) {
                const auto [it, nowy] = numery.emplace(*k.styl, static_cast<int>(numery.size()));
                if (nowy)
                    style.append(styl(*k.styl));
                nr = it->second;
            }
            komorki.append(QJsonArray{r, c, wartosc(k.wartosc), nr});
        });
        for (const auto& m : a.scalenia())
            scalenia.append(QJsonArray{m.r1, m.c1, m.r2, m.c2});
        for (const auto& [c, w] : a.szerokosci())
            szer.append(QJsonArray{c, w});
        for (const auto& [r, h] : a.wysokosci())
            wys.append(QJsonArray{r, h});
        QJsonArray grupy;
        for (int g : a.grupy())
            grupy.append(g);
        arkusze.append(QJsonObject{{"nazwa", a.nazwa()}, {"komorki", komorki}, {"scalenia", scalenia},
                                   {"szerokosci", szer}, {"wysokosci", wys}, {"grupy", grupy}});
    }
    QFile f(QString::fromLocal8Bit(plik));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(QJsonDocument(QJsonObject{{"arkusze", arkusze}, {"style", style}}).toJson(QJsonDocument::Compact));
    return 0;
}

int czas(int n, int notatek, int naPokoj)
{
    DuzyPlan plan(notatek, naPokoj);
    plan.zapisz(); // warm-up
    std::vector<double> ms, cpu;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        const std::clock_t c = std::clock();
        plan.zapisz();
        cpu.push_back(1000.0 * static_cast<double>(std::clock() - c) / CLOCKS_PER_SEC);
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    // wall-clock and processor time, medians in ms (the machine may be shared)
    std::cout << ms[ms.size() / 2] << " " << cpu[cpu.size() / 2] << "\n";
    return 0;
}

// Where the time of one write goes, phase by phase, as zapiszSkoroszytDanych takes them
// (median of n runs, ms).
int fazy(int n, int notatek, int naPokoj)
{
    DuzyPlan plan(notatek, naPokoj);
    const QString cel = notesXlsx(plan.pdf);
    QDir().mkpath(QFileInfo(cel).absolutePath());
    std::map<std::string, std::vector<double>> czasy;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        const auto zmierz = [&](const char* nazwa, auto&& f) {
            t.start();
            f();
            czasy[nazwa].push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        };
        DaneSkoroszytu d{plan.pdf, plan.notes, plan.ustawienia, plan.pokoje, std::nullopt, {}};
        std::optional<ZbudowanySkoroszyt> z;
        zmierz("1 budowa arkuszy", [&] { z = zbudujSkoroszytNotatek(d); });
        std::optional<ZapisAtomowy> zapis(std::in_place, cel);
        zmierz("2 zapis libxlsxwriter", [&] { zapiszSkoroszyt(z->skoroszyt, zapis->sciezkaRobocza()); });
        zmierz("3 na dysk i na miejsce", [&] { zapis->zakoncz(); });
        zmierz("4 zwolnienie arkuszy", [&] { z.reset(); });
    }
    for (auto& [nazwa, v] : czasy) {
        std::sort(v.begin(), v.end());
        std::cout << nazwa << ": " << v[v.size() / 2] << " ms\n";
    }
    return 0;
}

// One write of the workbook, copied to `cel` (to compare what two builds write).
int plik(const char* cel, int notatek, int naPokoj)
{
    DuzyPlan plan(notatek, naPokoj);
    const QString zapisany = plan.zapisz();
    const QString docel = QString::fromLocal8Bit(cel);
    QFile::remove(docel);
    return QFile::copy(zapisany, docel) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int notatek = argc >= 5 ? std::max(1, std::atoi(argv[3])) : 2000;
    const int naPokoj = argc >= 5 ? std::max(1, std::atoi(argv[4])) : 5;
    if ((argc == 3 || argc == 5) && std::strcmp(argv[1], "--zrzut") == 0)
        return zrzut(argv[2], notatek, naPokoj);
    if ((argc == 3 || argc == 5) && std::strcmp(argv[1], "--plik") == 0)
        return plik(argv[2], notatek, naPokoj);
    if ((argc == 3 || argc == 5) && std::strcmp(argv[1], "--fazy") == 0)
        return fazy(std::max(1, std::atoi(argv[2])), notatek, naPokoj);
    if ((argc == 3 || argc == 5) && std::strcmp(argv[1], "--czas") == 0)
        return czas(std::max(1, std::atoi(argv[2])), notatek, naPokoj);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
