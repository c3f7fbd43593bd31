/*
 * Connects the meter, the measurement bar and the plan: status for the bar, the number and text of
 * the next measurement note, and the light grids of the rooms with the points already taken by
 * readings. SiatkiPlanu caches each room's grid under a key built from its geometry, page, scale
 * and offset, and per page keeps a SiatkiStrony snapshot. strona reuses a page's spatial index
 * while the room list and scale are the same shared data, and recomputes only the used-point flags
 * when the notes change. A tap goes from buckets to the grids near it, then through cells to
 * nearby points, preferring unused points. notatkaPomiaru builds the note and advances the code
 * counters.
 */
#include "app/measure/pomiary.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>

StatusPaska statusPaskaPomiarow(bool trybPomiaru, const SonelMiernik& miernik)
{
    // Checks go in this order: measuring off or meter inactive gives offline; any meter message
    // outranks a reading and uses the warning colour; then the reading's preview; else a dash.
    if (!trybPomiaru || !miernik.aktywny())
        return {QStringLiteral("offline"), kKolorStatusuOffline};
    if (!miernik.tekst().isEmpty())
        return {miernik.tekst(), kKolorStatusuUwaga};
    if (miernik.odczyt())
        return {miernik.odczyt()->podglad(), kKolorStatusuOk};
    return {QStringLiteral("—"), kKolorStatusuOk};
}

int pomiarNumerTeraz(const QString& poleNumeru, const QString& kodPaska, const KodStan& kody)
{
    // A positive number typed in the field wins, checked against int's range before the cast;
    // otherwise the next free number of the bar's code is used, with "ROZ" when no code is chosen.
    if (const auto n = numerZPola(poleNumeru); n && *n > 0 && *n <= std::numeric_limits<int>::max())
        return static_cast<int>(*n);
    return kody.nastepny(kodPaska.isEmpty() ? QStringLiteral("ROZ") : kodPaska);
}

QString kodPaskaNaStart(const KodStan& kody)
{
    const QString k = fmtInstalacja(kody.ostatni);
    // Starts from the last code used, but only if it is still a known installation type.
    return typyInstalacji().contains(k) ? k : QStringLiteral("ROZ");
}

std::optional<QString> proponowanyWpis(const QString& kodPaska, int numer, const std::optional<OdczytSonel>& odczyt,
                                       QString* komunikat)
{
    // komunikat may be null, in which case the reason for refusing is not reported.
    if (kodPaska.isEmpty()) {
        if (komunikat)
            *komunikat = QStringLiteral("Wybierz kod (ROZ/OOG/OAW…) na pasku pomiarów");
        return std::nullopt;
    }
    const QString podglad = odczyt ? odczyt->podglad().trimmed() : QString();
    if (podglad.isEmpty() || podglad == QStringLiteral("—")) {
        if (komunikat)
            *komunikat = QStringLiteral("Brak odczytu z miernika — poczekaj chwilę i dotknij ponownie");
        return std::nullopt;
    }
    // An "OL" preview is passed as no value, so only the code and number are written for it.
    const std::optional<QString> wartosc =
        podglad == QLatin1String("OL") ? std::nullopt : std::optional<QString>(podglad);
    return dopiszKod(QString(), kodPaska, numer, wartosc).trimmed();
}

double promienUzycia(std::optional<double> skalaPtNaMetr)
{
    if (!skalaPtNaMetr || !std::isfinite(*skalaPtNaMetr) || !(*skalaPtNaMetr > 0))
        return 2.0;
    // The radius is 12% of the points per metre, at least 1.5: 28.35 pt/m gives 3.402, 10 pt/m
    // gives 1.5, and a missing or invalid scale gives 2.0.
    return std::max(1.5, *skalaPtNaMetr * 0.12);
}

bool notatkaZOdczytem(const Note& n)
{
    // "#", two to four capitals A–Z, "_" and a digit 0–9, anywhere in the text. Read by hand:
    // the used points go through every note of the plan after each change of the notes.
    const QString& t = n.text;
    const qsizetype dlugosc = t.size();
    // Each "#" is tried in turn; the scan takes at most four capitals. "#ROZ_3" matches; "#A_1"
    // has too few letters; "#ROZAB_1" stops after four and then finds "B" instead of "_". The j +
    // 1 < dlugosc test makes sure a digit can follow.
    for (qsizetype i = t.indexOf(QLatin1Char('#')); i >= 0; i = t.indexOf(QLatin1Char('#'), i + 1)) {
        qsizetype j = i + 1;
        while (j < dlugosc && j - i <= 4 && t[j] >= QLatin1Char('A') && t[j] <= QLatin1Char('Z'))
            ++j;
        const qsizetype liter = j - i - 1;
        if (liter >= 2 && j + 1 < dlugosc && t[j] == QLatin1Char('_') && t[j + 1] >= QLatin1Char('0')
            && t[j + 1] <= QLatin1Char('9'))
            return true;
    }
    return false;
}

std::shared_ptr<const SiatkaSwiatla> SiatkiPlanu::siatkaWspolna(const Pomieszczenie& p,
                                                              std::optional<double> skalaPtNaMetr)
{
    // Without an offset in the parameters, 0.5 is used.
    const double odsuniecie = odsuniecieZParametrow(p.parametry).value_or(0.5);
    // The key covers the id, page, a hash of the raw point bytes, the area to 0.1, the scale at 17
    // significant digits and the offset, so any change of geometry, scale or offset builds a new
    // grid under a new key.
    const QByteArray bajty(reinterpret_cast<const char*>(p.pts.data()),
                           static_cast<qsizetype>(p.pts.size() * sizeof(double)));
    const QString klucz = QString::number(p.id) + QLatin1Char('|') + QString::number(p.page) + QLatin1Char('|')
                          + QString::number(qHash(bajty)) + QLatin1Char('|')
                          + QString::number(poleWielokata(p.pts), 'f', 1) + QLatin1Char('|')
                          + (skalaPtNaMetr ? QString::number(*skalaPtNaMetr, 'g', 17) : QStringLiteral("-"))
                          + QLatin1Char('|') + QString::number(odsuniecie, 'g', 17);
    auto it = cache_.find(klucz);
    if (it == cache_.end()) {
        auto g = siatkaSwiatlaPomieszczenia(p.id, p.pts, skalaPtNaMetr, p.page, odsuniecie);
        // A room whose grid cannot be built is stored as null, so it is not rebuilt on every call
        // with the same key.
        it = cache_.emplace(klucz, g ? std::make_shared<const SiatkaSwiatla>(std::move(*g)) : nullptr).first;
    }
    return it->second;
}

const SiatkaSwiatla* SiatkiPlanu::siatkaDla(const Pomieszczenie& p, std::optional<double> skalaPtNaMetr)
{
    // The pointer stays valid only as long as the cache entry that owns it.
    return siatkaWspolna(p, skalaPtNaMetr).get();
}

std::vector<const SiatkaSwiatla*> SiatkiPlanu::siatkiStrony(int strona, const QList<Pomieszczenie>& pomieszczenia,
                                                            std::optional<double> skalaPtNaMetr)
{
    std::vector<const SiatkaSwiatla*> wynik;
    for (const Pomieszczenie& p : pomieszczenia) {
        if (p.page != strona)
            continue;
        const SiatkaSwiatla* g = siatkaDla(p, skalaPtNaMetr);
        // Rooms on other pages, without a grid, or with an empty grid are left out.
        if (g && !g->punkty.empty())
            wynik.push_back(g);
    }
    return wynik;
}

std::vector<SiatkaSwiatla> SiatkiPlanu::wszystkie(const QList<Pomieszczenie>& pomieszczenia,
                                                  std::optional<double> skalaPtNaMetr)
{
    std::vector<SiatkaSwiatla> wynik;
    for (const Pomieszczenie& p : pomieszczenia) {
        if (const SiatkaSwiatla* g = siatkaDla(p, skalaPtNaMetr))
            wynik.push_back(*g);
    }
    return wynik;
}

std::map<int64_t, std::set<int>> SiatkiPlanu::uzyteMapa(const std::vector<const SiatkaSwiatla*>& siatki, int strona,
                                                        const QList<Note>& notatki,
                                                        std::optional<double> skalaPtNaMetr)
{
    std::map<int64_t, std::set<int>> wynik;
    if (siatki.empty())
        return wynik;
    std::vector<PunktPdf> odczyty;
    for (const Note& n : notatki) {
        if (n.page == strona && notatkaZOdczytem(n))
            odczyty.push_back({n.x, n.y});
    }
    // With no readings on the page, no point can be used.
    if (odczyty.empty())
        return wynik;
    // Sorted by x, each grid looks only at the readings across its own width.
    std::sort(odczyty.begin(), odczyty.end(), [](const PunktPdf& a, const PunktPdf& b) { return a.x < b.x; });
    const double r = promienUzycia(skalaPtNaMetr);
    std::vector<PunktPdf> blisko;
    for (const SiatkaSwiatla* g : siatki) {
        // The grid's point box, grown by r on every side, limits the readings handed on.
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (const PunktPdf& q : g->punkty) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        blisko.clear();
        auto it = std::lower_bound(odczyty.begin(), odczyty.end(), minX - r,
                                   [](const PunktPdf& a, double x) { return a.x < x; });
        for (; it != odczyty.end() && it->x <= maxX + r; ++it) {
            if (it->y >= minY - r && it->y <= maxY + r)
                blisko.push_back(*it);
        }
        if (blisko.empty())
            continue;
        // uzytePunktySiatki decides point by point with the same radius.
        std::set<int> uzyte = uzytePunktySiatki(g->punkty, blisko, r);
        // emplace does not overwrite, so when two grids share a room id the first one with used
        // points keeps its set.
        if (!uzyte.empty())
            wynik.emplace(g->pomieszczenieId, std::move(uzyte));
    }
    return wynik;
}

std::optional<TrafienieSiatki> SiatkiPlanu::trafienie(const std::vector<const SiatkaSwiatla*>& siatki,
                                                      const std::map<int64_t, std::set<int>>& uzyte, PunktPdf tap,
                                                      double zoom, bool takzeUzyte) const
{
    if (!std::isfinite(zoom) || !(zoom > 0))
        return std::nullopt;
    static const std::set<int> zadne;
    // The tap radius is fixed in screen pixels and turned into page units by the zoom: at zoom 2
    // it is half as wide on the page.
    const double promien = kPromienTrafieniaPx / zoom;
    for (const SiatkaSwiatla* g : siatki) {
        const auto u = uzyte.find(g->pomieszczenieId);
        // With takzeUzyte no point is skipped; otherwise this room's used points are skipped. The
        // first grid in order with a hit wins, not the nearest across grids.
        const std::set<int>& pomin = takzeUzyte || u == uzyte.end() ? zadne : u->second;
        if (const auto i = indeksPunktuSiatki(g->punkty, tap, pomin, promien))
            return TrafienieSiatki{g->pomieszczenieId, *i, g->punkty[static_cast<std::size_t>(*i)]};
    }
    return std::nullopt;
}

// Where a page's grids lie: each grid's cells (the grid is the centres of a regular division of
// its box, so a position gives its cell by division), and the rooms in buckets of a coarse
// division of the page, so that a tap meets only the rooms near it.
struct SiatkiStrony::Rozklad {
    struct Komorki {
        std::vector<int> punkt;  // column-major cell → point index, -1 for a cell left out
        double minX = 0, minY = 0, maxX = 0, maxY = 0;  // the points' box
        bool przegladaj = false;  // the points do not sit on their cells: looked at one by one
    };

    QList<Pomieszczenie> pomieszczenia;  // held: the key, see `SiatkiPlanu::strona`
    std::optional<double> skala;
    // Owning copies keep the grids alive even if the plan's cache replaces them, so the raw
    // pointers in siatki stay valid.
    std::vector<std::shared_ptr<const SiatkaSwiatla>> wlasne;
    std::vector<const SiatkaSwiatla*> siatki;
    std::vector<Komorki> komorki;
    // Origin and size of the coarse buckets over the union of all grids' point boxes.
    double x0 = 0, y0 = 0, kubelekX = 1, kubelekY = 1;
    int nx = 0, ny = 0;
    std::vector<std::vector<int>> kubelki;  // grids by position in `siatki`, ascending
    bool powtorzoneId = false;  // a room id with more than one grid on the page

    void zbuduj();
    // Positions in `siatki` of the grids whose points' box, grown by `r`, holds the tap; ascending.
    void wZasiegu(PunktPdf tap, double r, std::vector<int>& wynik) const;
    // The point of grid `k` nearest to the tap within `r`, the later one on a tie, leaving out
    // the points flagged in `pomin` (as `indeksPunktuSiatki` does).
    std::optional<int> najblizszy(std::size_t k, PunktPdf tap, double r, const std::vector<char>* pomin) const;
    // Flags every point within `r` of the reading, grid by grid (`flagi` sized to the grids).
    void oznaczUzyte(PunktPdf odczyt, double r, std::vector<std::vector<char>>& flagi) const;
};

namespace {

// Clamps to [0, n−1] before the cast: with n = 4, −2 gives 0, 2.7 gives 2, 9 gives 3 and NaN gives
// 0.
int przytnij(double v, int n)
{
    // NaN and values far outside fall to an end before the cast.
    if (!(v >= 0))
        return 0;
    if (v >= n - 1)
        return n - 1;
    return static_cast<int>(v);
}

} // namespace

void SiatkiStrony::Rozklad::zbuduj()
{
    komorki.resize(siatki.size());
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (std::size_t k = 0; k < siatki.size(); ++k) {
        const SiatkaSwiatla& g = *siatki[k];
        Komorki& c = komorki[k];
        c.minX = c.minY = INFINITY;
        c.maxX = c.maxY = -INFINITY;
        for (const PunktPdf& q : g.punkty) {
            c.minX = std::min(c.minX, q.x);
            c.maxX = std::max(c.maxX, q.x);
            c.minY = std::min(c.minY, q.y);
            c.maxY = std::max(c.maxY, q.y);
        }
        minX = std::min(minX, c.minX);
        maxX = std::max(maxX, c.maxX);
        minY = std::min(minY, c.minY);
        maxY = std::max(maxY, c.maxY);
        const double szer = g.pudlo.right - g.pudlo.left;
        const double wys = g.pudlo.bottom - g.pudlo.top;
        const qint64 komorek = qint64(g.kolumny) * g.wiersze;
        // Degenerate boxes or counts, or more than four million cells, fall back to the one-by-one
        // look instead of a cell table.
        c.przegladaj = !(szer > 0) || !(wys > 0) || g.kolumny < 1 || g.wiersze < 1 || komorek > 4'000'000;
        if (c.przegladaj)
            continue;
        c.punkt.assign(static_cast<std::size_t>(komorek), -1);
        qint64 poprzednia = -1;
        for (int i = 0; i < static_cast<int>(g.punkty.size()); ++i) {
            const PunktPdf& q = g.punkty[static_cast<std::size_t>(i)];
            // A point at the centre of column ki lies at left + (ki + 0.5) × szer / kolumny, so
            // this recovers ki: with left 0, width 10 and 5 columns, x = 3 gives 1.5 − 0.5 = 1.
            const double ki = std::round((q.x - g.pudlo.left) * g.kolumny / szer - 0.5);
            const double kj = std::round((q.y - g.pudlo.top) * g.wiersze / wys - 0.5);
            if (!(ki >= 0 && ki < g.kolumny && kj >= 0 && kj < g.wiersze)) {
                c.przegladaj = true;
                break;
            }
            // Cells in the order of the points, or the ties would not go as a full look goes.
            const qint64 komorka = static_cast<qint64>(ki) * g.wiersze + static_cast<qint64>(kj);
            // Cells must rise strictly with the point index; this also catches two points in one
            // cell.
            if (komorka <= poprzednia) {
                c.przegladaj = true;
                break;
            }
            poprzednia = komorka;
            c.punkt[static_cast<std::size_t>(komorka)] = i;
        }
        if (c.przegladaj)
            c.punkt.clear();
    }
    std::vector<int64_t> id;
    for (const SiatkaSwiatla* g : siatki)
        id.push_back(g->pomieszczenieId);
    std::sort(id.begin(), id.end());
    // Duplicate room ids are found here for the used-flag sharing in SiatkiPlanu::strona.
    powtorzoneId = std::adjacent_find(id.begin(), id.end()) != id.end();
    if (siatki.empty())
        return;
    // About one bucket per grid: 10 grids give ceil(√10) = 4, so 4×4 buckets, at most 64×64. A
    // zero span gets bucket size 1.
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(double(siatki.size())))), 1, 64);
    nx = ny = n;
    x0 = minX;
    y0 = minY;
    kubelekX = maxX > minX ? (maxX - minX) / n : 1;
    kubelekY = maxY > minY ? (maxY - minY) / n : 1;
    kubelki.assign(static_cast<std::size_t>(nx * ny), {});
    for (std::size_t k = 0; k < siatki.size(); ++k) {
        const Komorki& c = komorki[k];
        // Each grid goes into every bucket its box overlaps; the box is not grown here because
        // wZasiegu grows the tap by r instead.
        const int i0 = przytnij((c.minX - x0) / kubelekX, nx), i1 = przytnij((c.maxX - x0) / kubelekX, nx);
        const int j0 = przytnij((c.minY - y0) / kubelekY, ny), j1 = przytnij((c.maxY - y0) / kubelekY, ny);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
                kubelki[static_cast<std::size_t>(i * ny + j)].push_back(static_cast<int>(k));
    }
}

void SiatkiStrony::Rozklad::wZasiegu(PunktPdf tap, double r, std::vector<int>& wynik) const
{
    wynik.clear();
    if (kubelki.empty())
        return;
    const double lewo = tap.x - r, prawo = tap.x + r, dol = tap.y - r, gora = tap.y + r;
    // A tap square wholly outside the bucketed area cannot reach any grid; partial overlaps are
    // clamped into edge buckets below.
    if (prawo < x0 || dol > y0 + kubelekY * ny || lewo > x0 + kubelekX * nx || gora < y0)
        return;
    const int i0 = przytnij((lewo - x0) / kubelekX, nx), i1 = przytnij((prawo - x0) / kubelekX, nx);
    const int j0 = przytnij((dol - y0) / kubelekY, ny), j1 = przytnij((gora - y0) / kubelekY, ny);
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j)
            for (int k : kubelki[static_cast<std::size_t>(i * ny + j)]) {
                const Komorki& c = komorki[static_cast<std::size_t>(k)];
                // Buckets only narrow the search; the exact test is the grid's box grown by r.
                if (c.minX - r <= tap.x && tap.x <= c.maxX + r && c.minY - r <= tap.y && tap.y <= c.maxY + r)
                    wynik.push_back(k);
            }
    // A grid sits in several buckets, so duplicates are removed; ascending order keeps the grids
    // in the same order as the unindexed search.
    std::sort(wynik.begin(), wynik.end());
    wynik.erase(std::unique(wynik.begin(), wynik.end()), wynik.end());
}

namespace {

// The cells of `g` within `r` of `p`, one more on every side for rounding: columns i0…i1, rows j0…j1.
struct ZakresKomorek {
    // The default range is empty (i1 < i0).
    int i0 = 0, i1 = -1, j0 = 0, j1 = -1;
};

ZakresKomorek zakresKomorek(const SiatkaSwiatla& g, PunktPdf p, double r)
{
    // Only called for grids with a cell table, where width, height, columns and rows are all
    // positive.
    const double oczkoX = (g.pudlo.right - g.pudlo.left) / g.kolumny;
    const double oczkoY = (g.pudlo.bottom - g.pudlo.top) / g.wiersze;
    const double ti = (p.x - g.pudlo.left) / oczkoX - 0.5;
    const double tj = (p.y - g.pudlo.top) / oczkoY - 0.5;
    return {przytnij(std::floor(ti - r / oczkoX) - 1, g.kolumny), przytnij(std::ceil(ti + r / oczkoX) + 1, g.kolumny),
            przytnij(std::floor(tj - r / oczkoY) - 1, g.wiersze), przytnij(std::ceil(tj + r / oczkoY) + 1, g.wiersze)};
}

} // namespace

std::optional<int> SiatkiStrony::Rozklad::najblizszy(std::size_t k, PunktPdf tap, double r,
                                                     const std::vector<char>* pomin) const
{
    const SiatkaSwiatla& g = *siatki[k];
    const Komorki& c = komorki[k];
    std::optional<int> najlepszy;
    // Starting from r² admits only points within r; the <= lets a later point replace an equally
    // near earlier one.
    double najlepszaD2 = r * r;
    const auto sprawdz = [&](int i) {
        if (pomin && (*pomin)[static_cast<std::size_t>(i)])
            return;
        const double dx = g.punkty[static_cast<std::size_t>(i)].x - tap.x;
        const double dy = g.punkty[static_cast<std::size_t>(i)].y - tap.y;
        const double d2 = dx * dx + dy * dy;
        if (d2 <= najlepszaD2) {
            najlepszaD2 = d2;
            najlepszy = i;
        }
    };
    // Without a cell table every point is looked at.
    if (c.przegladaj) {
        for (int i = 0; i < static_cast<int>(g.punkty.size()); ++i)
            sprawdz(i);
        return najlepszy;
    }
    // Cell order is point order, so the ties go as they go over all points.
    const ZakresKomorek z = zakresKomorek(g, tap, r);
    for (int i = z.i0; i <= z.i1; ++i)
        for (int j = z.j0; j <= z.j1; ++j)
            if (const int p = c.punkt[static_cast<std::size_t>(i) * static_cast<std::size_t>(g.wiersze)
                                      + static_cast<std::size_t>(j)];
                p >= 0)
                sprawdz(p);
    return najlepszy;
}

void SiatkiStrony::Rozklad::oznaczUzyte(PunktPdf odczyt, double r, std::vector<std::vector<char>>& flagi) const
{
    // thread_local keeps the buffer between calls, so it is not reallocated for every note.
    thread_local std::vector<int> blisko;
    wZasiegu(odczyt, r, blisko);
    const double r2 = r * r;
    for (int k : blisko) {
        const std::size_t ks = static_cast<std::size_t>(k);
        const SiatkaSwiatla& g = *siatki[ks];
        std::vector<char>& f = flagi[ks];
        const auto sprawdz = [&](int i) {
            const double dx = g.punkty[static_cast<std::size_t>(i)].x - odczyt.x;
            const double dy = g.punkty[static_cast<std::size_t>(i)].y - odczyt.y;
            if (dx * dx + dy * dy <= r2) {
                // A grid's flags are allocated only when its first point is found used; an empty
                // vector means none, and trafienie and uzyte rely on that.
                if (f.empty())
                    f.assign(g.punkty.size(), 0);
                f[static_cast<std::size_t>(i)] = 1;
            }
        };
        if (komorki[ks].przegladaj) {
            for (int i = 0; i < static_cast<int>(g.punkty.size()); ++i)
                sprawdz(i);
            continue;
        }
        const ZakresKomorek z = zakresKomorek(g, odczyt, r);
        for (int i = z.i0; i <= z.i1; ++i)
            for (int j = z.j0; j <= z.j1; ++j)
                if (const int p = komorki[ks].punkt[static_cast<std::size_t>(i) * static_cast<std::size_t>(g.wiersze)
                                                    + static_cast<std::size_t>(j)];
                    p >= 0)
                    sprawdz(p);
    }
}

std::optional<TrafienieSiatki> SiatkiStrony::trafienie(PunktPdf tap, double zoom, bool takzeUzyte) const
{
    // A default snapshot has no index and never hits; non-finite taps or zooms are refused too.
    if (!rozklad_ || !std::isfinite(zoom) || !(zoom > 0) || !std::isfinite(tap.x) || !std::isfinite(tap.y))
        return std::nullopt;
    const double promien = kPromienTrafieniaPx / zoom;
    // When the radius overflows or underflows, the unindexed search of SiatkiPlanu takes over with
    // the same used points.
    if (!std::isfinite(promien) || !(promien > 0))
        return SiatkiPlanu().trafienie(siatki, uzyte(), tap, zoom, takzeUzyte);
    thread_local std::vector<int> kandydaci;
    rozklad_->wZasiegu(tap, promien, kandydaci);
    for (int k : kandydaci) {
        const std::size_t ks = static_cast<std::size_t>(k);
        // Empty or absent flags mean nothing to skip.
        const std::vector<char>* pomin =
            takzeUzyte || ks >= uzyteFlagi_.size() || uzyteFlagi_[ks].empty() ? nullptr : &uzyteFlagi_[ks];
        // Candidates are in ascending grid order, so the first grid with a hit wins, as in
        // SiatkiPlanu::trafienie.
        if (const auto i = rozklad_->najblizszy(ks, tap, promien, pomin))
            return TrafienieSiatki{siatki[ks]->pomieszczenieId, *i, siatki[ks]->punkty[static_cast<std::size_t>(*i)]};
    }
    return std::nullopt;
}

std::map<int64_t, std::set<int>> SiatkiStrony::uzyte() const
{
    std::map<int64_t, std::set<int>> wynik;
    for (std::size_t k = 0; k < siatki.size() && k < uzyteFlagi_.size(); ++k) {
        std::set<int> u;
        for (int i = 0; i < static_cast<int>(uzyteFlagi_[k].size()); ++i)
            if (uzyteFlagi_[k][static_cast<std::size_t>(i)])
                u.insert(u.end(), i);
        if (!u.empty())
            wynik.emplace(siatki[k]->pomieszczenieId, std::move(u));
    }
    return wynik;
}

std::optional<TrafienieSiatki> SiatkiStrony::punktStukniecia(PunktPdf tap, double zoom) const
{
    // An unused point is preferred; only when none is within reach may a used point be picked.
    if (auto t = trafienie(tap, zoom, false))
        return t;
    return trafienie(tap, zoom, true);
}

std::shared_ptr<const SiatkiStrony> SiatkiPlanu::strona(int strona, const QList<Pomieszczenie>& pomieszczenia,
                                                        const QList<Note>& notatki,
                                                        std::optional<double> skalaPtNaMetr)
{
    // The page's entry is taken by reference and replaced in place at the end.
    std::shared_ptr<const SiatkiStrony>& wpis = strony_[strona];
    const SiatkiStrony* byla = wpis.get();
    // The room list counts as unchanged while it shares the same data and size. The Rozklad keeps
    // its own copy of the list, so that data stays alive and its address cannot be reused by
    // another list.
    const bool tenSamRozklad = byla && byla->rozklad_->pomieszczenia.constData() == pomieszczenia.constData()
                               && byla->rozklad_->pomieszczenia.size() == pomieszczenia.size()
                               && byla->rozklad_->skala == skalaPtNaMetr;
    // Rooms, scale and notes all unchanged: the cached snapshot is returned as it is.
    if (tenSamRozklad && byla->notatki_.constData() == notatki.constData() && byla->notatki_.size() == notatki.size())
        return wpis;

    auto nowa = std::make_shared<SiatkiStrony>();
    nowa->strona = strona;
    // Only the notes changed: the index is reused and only the used flags are rebuilt.
    if (tenSamRozklad) {
        nowa->rozklad_ = byla->rozklad_;
    } else {
        // The counters record how many times the index and the used flags are recomputed.
        ++przeliczeniaRozkladu_;
        auto r = std::make_shared<SiatkiStrony::Rozklad>();
        r->pomieszczenia = pomieszczenia;
        r->skala = skalaPtNaMetr;
        for (const Pomieszczenie& p : pomieszczenia) {
            if (p.page != strona)
                continue;
            auto g = siatkaWspolna(p, skalaPtNaMetr);
            if (g && !g->punkty.empty()) {
                r->siatki.push_back(g.get());
                r->wlasne.push_back(std::move(g));
            }
        }
        r->zbuduj();
        nowa->rozklad_ = std::move(r);
    }
    ++przeliczeniaUzytych_;
    nowa->siatki = nowa->rozklad_->siatki;
    nowa->notatki_ = notatki;
    // The points near each reading of the page, found through the index: the same points as
    // `uzyteMapa` finds, without going over every grid for every change of the notes.
    std::vector<std::vector<char>> flagi(nowa->siatki.size());
    const double r = promienUzycia(skalaPtNaMetr);
    if (!nowa->siatki.empty()) {
        // Notes with non-finite positions are skipped.
        for (const Note& n : notatki)
            if (n.page == strona && std::isfinite(n.x) && std::isfinite(n.y) && notatkaZOdczytem(n))
                nowa->rozklad_->oznaczUzyte({n.x, n.y}, r, flagi);
    }
    // Used points go by room id, as `uzyteMapa` has them: a room with two grids on the page
    // takes the used points of the first one that has any.
    if (nowa->rozklad_->powtorzoneId) {
        // emplace keeps the first grid with any used point for each room id.
        std::map<int64_t, std::size_t> pierwsza;
        for (std::size_t k = 0; k < flagi.size(); ++k)
            if (!flagi[k].empty())
                pierwsza.emplace(nowa->siatki[k]->pomieszczenieId, k);
        std::vector<std::vector<char>> wg(flagi.size());
        for (std::size_t k = 0; k < flagi.size(); ++k)
            if (const auto it = pierwsza.find(nowa->siatki[k]->pomieszczenieId); it != pierwsza.end()) {
                // Every grid of that room gets a copy of those flags, grown to its own point count
                // so indexing stays in range: if grids 0 and 2 are both room 7 and only grid 2 has
                // used points, both get grid 2's flags.
                wg[k] = flagi[it->second];
                wg[k].resize(std::max(wg[k].size(), nowa->siatki[k]->punkty.size()), 0);
            }
        flagi = std::move(wg);
    }
    nowa->uzyteFlagi_ = std::move(flagi);
    wpis = std::move(nowa);
    return wpis;
}

Note notatkaPomiaru(const QString& tekst, const QString& kodPaska, int numer, int strona, PunktPdf pozycja, int64_t id,
                    int64_t numerNotatki, KodStan& kody)
{
    Note n;
    n.id = id;
    n.ts = id;
    n.nr = numerNotatki;
    n.page = strona;
    n.x = pozycja.x;
    n.y = pozycja.y;
    n.text = tekst;
    // The code is compared trimmed and upper-cased. For any other code the note also gets the next
    // OOG number: with code ROZ and next OOG 12, the text gains the OOG entry for 12 and OOG 12 is
    // marked used.
    if (kodPaska.trimmed().toUpper() != QLatin1String("OOG")) {
        // Every point of any code is also a point of the general-lighting protocol.
        const int c = kody.nastepny(QStringLiteral("OOG"));
        n.oog = fmtKodNumer(c);
        n.text = dopiszKod(n.text, QStringLiteral("OOG"), c).trimmed();
        kody.uzyj(QStringLiteral("OOG"), c);
    }
    // The bar's own code and number are marked used last, also when the code is OOG.
    kody.uzyj(kodPaska, numer);
    return n;
}
