/*
 * Finds the room under a point on a page and snaps points to room outlines. pomieszczeniaWPunkcie
 * tests every room and orders hits by smaller area, then lower id; IndeksPomieszczen answers the
 * single-room question by bucketing each page's rooms into a uniform grid of their bounding boxes,
 * built once in the constructor. The index keeps pointers into the list given to its constructor,
 * so that list must outlive it unchanged. przyciagnijDoObrysow prefers the nearest vertex within
 * the radius and falls back to the nearest wall projection.
 */
#include "app/model/pomieszczenia_w_punkcie.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The same slack widens boxes and serves as the edge tolerance of punktWWielokacie, so the box
// pre-check never rejects a point the outline test would accept.
constexpr double kTolerancja = 0.5;

bool wObrysie(const ObrysPdf& o, double x, double y)
{
    return x >= o.left - kTolerancja && x <= o.right + kTolerancja && y >= o.top - kTolerancja && y <= o.bottom + kTolerancja;
}

// Smaller area first, equal areas by lower id.
bool mniejszy(const Pomieszczenie* a, double poleA, const Pomieszczenie* b, double poleB)
{
    if (poleA != poleB)
        return poleA < poleB;
    return a->id < b->id;
}

} // namespace

// No room is described as a dash.
QString opisPomieszczenia(const Pomieszczenie* p) { return p ? p->opis() : QStringLiteral("—"); }

std::vector<const Pomieszczenie*> pomieszczeniaWPunkcie(const QList<Pomieszczenie>& pomieszczenia, int page,
                                                        double x, double y)
{
    struct Kandydat {
        const Pomieszczenie* p;
        double pole;
    };
    std::vector<Kandydat> k;
    for (const Pomieszczenie& p : pomieszczenia) {
        // Outlines with two vertices or fewer are skipped; the box test is a cheap filter before
        // the full outline test.
        if (p.page != page || p.liczbaWierzcholkow() <= 2)
            continue;
        const auto o = obrysWielokata(p.pts);
        if (!o || !wObrysie(*o, x, y))
            continue;
        if (punktWWielokacie(p.pts, x, y, kTolerancja))
            k.push_back({&p, polePomieszczenia(p)});
    }
    // The stable sort keeps list order for rooms equal in both area and id, and puts the
    // innermost, smallest room first.
    std::stable_sort(k.begin(), k.end(), [](const Kandydat& a, const Kandydat& b) { return mniejszy(a.p, a.pole, b.p, b.pole); });
    std::vector<const Pomieszczenie*> wynik;
    wynik.reserve(k.size());
    for (const auto& c : k)
        wynik.push_back(c.p);
    return wynik;
}

namespace {

// A room whose box covers more cells than this is tested for every point of its page.
constexpr std::size_t kNajwiecejKomorek = 64;

bool skonczony(const ObrysPdf& o)
{
    return std::isfinite(o.left) && std::isfinite(o.right) && std::isfinite(o.top) && std::isfinite(o.bottom);
}

// The cell of a coordinate on an axis of `n` cells from `od`, `bok` wide; outside ends clamped.
int komorkaOsi(double v, double od, double bok, int n)
{
    const double k = std::floor((v - od) / bok);
    // With od 0, bok 10, n 3: v 25 gives cell 2, v −3 clamps to 0, v 99 clamps to 2.
    return k < 0 ? 0 : k >= n - 1 ? n - 1 : static_cast<int>(k);
}

} // namespace

IndeksPomieszczen::IndeksPomieszczen(const QList<Pomieszczenie>& pomieszczenia)
{
    // Entry indices follow the list order, which the merge in wPunkcie relies on to break ties as
    // the plain search does.
    wpisy_.reserve(static_cast<std::size_t>(pomieszczenia.size()));
    for (const Pomieszczenie& p : pomieszczenia)
        if (p.liczbaWierzcholkow() > 2)
            if (const auto o = obrysWielokata(p.pts))
                wpisy_.push_back({&p, *o});

    // Grouping by page keeps each page's entry indices ascending.
    std::map<int, std::vector<uint32_t>> naStronie;
    for (std::size_t i = 0; i < wpisy_.size(); ++i)
        naStronie[wpisy_[i].p->page].push_back(static_cast<uint32_t>(i));
    for (const auto& [strona, wpisy] : naStronie) {
        Siatka& s = strony_[strona];
        // The grid spans the finite boxes, widened by the tolerance, in about one cell per room.
        double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
        std::size_t ile = 0;
        for (uint32_t i : wpisy) {
            const ObrysPdf& o = wpisy_[i].obrys;
            if (!skonczony(o))
                continue;
            x0 = std::min(x0, o.left - kTolerancja);
            x1 = std::max(x1, o.right + kTolerancja);
            y0 = std::min(y0, o.top - kTolerancja);
            y1 = std::max(y1, o.bottom + kTolerancja);
            ++ile;
        }
        if (ile > 0) {
            const double szer = x1 - x0, wys = y1 - y0;
            const double proporcja = szer > 0 && wys > 0 ? szer / wys : 1.0;
            // nx ≈ √(rooms × aspect) and ny ≈ rooms / nx give roughly square cells, about one per
            // room: 12 rooms over a 300 × 100 span give nx 6, ny 2.
            const double nx = std::clamp(std::round(std::sqrt(static_cast<double>(ile) * proporcja)), 1.0, 1024.0);
            const double ny = std::clamp(std::round(static_cast<double>(ile) / nx), 1.0, 1024.0);
            s.nx = static_cast<int>(nx);
            s.ny = static_cast<int>(ny);
            s.x0 = x0;
            s.y0 = y0;
            s.bokX = szer > 0 ? szer / nx : 1.0;
            s.bokY = wys > 0 ? wys / ny : 1.0;
        }
        // Each room's range of cells; counted first, then filled in the rooms' order.
        struct Zakres {
            int cx0, cy0, cx1, cy1;
        };
        std::vector<Zakres> zakresy(wpisy.size());
        // Counting-sort layout: slot c+1 counts cell c, so after the prefix sum slot c is the
        // cell's start and slot c+1 its end.
        std::vector<uint32_t> ilosci(static_cast<std::size_t>(s.nx) * static_cast<std::size_t>(s.ny) + 1, 0);
        for (std::size_t j = 0; j < wpisy.size(); ++j) {
            const ObrysPdf& o = wpisy_[wpisy[j]].obrys;
            Zakres& z = zakresy[j];
            // An empty range (cx1 < cx0) adds the room to no cell in either loop.
            z = {0, 0, -1, -1};
            if (!skonczony(o)) {
                s.zawsze.push_back(wpisy[j]);
                continue;
            }
            z.cx0 = komorkaOsi(o.left - kTolerancja, s.x0, s.bokX, s.nx);
            z.cx1 = komorkaOsi(o.right + kTolerancja, s.x0, s.bokX, s.nx);
            z.cy0 = komorkaOsi(o.top - kTolerancja, s.y0, s.bokY, s.ny);
            z.cy1 = komorkaOsi(o.bottom + kTolerancja, s.y0, s.bokY, s.ny);
            const auto pokryte = static_cast<std::size_t>(z.cx1 - z.cx0 + 1) * static_cast<std::size_t>(z.cy1 - z.cy0 + 1);
            // A room covering too many cells goes to the page-wide list instead of flooding the
            // grid, like a room with a non-finite box.
            if (pokryte > kNajwiecejKomorek) {
                s.zawsze.push_back(wpisy[j]);
                z = {0, 0, -1, -1};
                continue;
            }
            for (int cy = z.cy0; cy <= z.cy1; ++cy)
                for (int cx = z.cx0; cx <= z.cx1; ++cx)
                    ++ilosci[static_cast<std::size_t>(cy) * static_cast<std::size_t>(s.nx) + static_cast<std::size_t>(cx) + 1];
        }
        for (std::size_t c = 1; c < ilosci.size(); ++c)
            ilosci[c] += ilosci[c - 1];
        // The starts are kept; ilosci then serves as per-cell write cursors during the fill.
        s.poczatki = ilosci;
        s.komorki.resize(ilosci.back());
        // Filling in entry order keeps each cell's list ascending, as the merge needs.
        for (std::size_t j = 0; j < wpisy.size(); ++j) {
            const Zakres& z = zakresy[j];
            for (int cy = z.cy0; cy <= z.cy1; ++cy)
                for (int cx = z.cx0; cx <= z.cx1; ++cx)
                    s.komorki[ilosci[static_cast<std::size_t>(cy) * static_cast<std::size_t>(s.nx) + static_cast<std::size_t>(cx)]++] =
                        wpisy[j];
        }
    }
}

const Pomieszczenie* IndeksPomieszczen::wPunkcie(int page, double x, double y) const
{
    const auto strona = strony_.find(page);
    if (strona == strony_.end())
        return nullptr;
    const Siatka& s = strona->second;
    // The cell's rooms and the page-wide ones, merged back into the list's order, so ties fall
    // as in the plain search. A point that is not finite lies in no finite box.
    const uint32_t* a = nullptr;
    const uint32_t* aKoniec = nullptr;
    // A non-finite point reads no cell, only the page-wide rooms.
    if (std::isfinite(x) && std::isfinite(y)) {
        const auto c = static_cast<std::size_t>(komorkaOsi(y, s.y0, s.bokY, s.ny)) * static_cast<std::size_t>(s.nx) +
                       static_cast<std::size_t>(komorkaOsi(x, s.x0, s.bokX, s.nx));
        a = s.komorki.data() + s.poczatki[c];
        aKoniec = s.komorki.data() + s.poczatki[c + 1];
    }
    const uint32_t* b = s.zawsze.data();
    const uint32_t* bKoniec = b + s.zawsze.size();
    const Pomieszczenie* najlepszy = nullptr;
    double polNajlepszego = 0;
    // Two-way merge of ascending lists; a room in the page-wide list is in no cell, and only one
    // cell is read, so no room is tested twice.
    while (a != aKoniec || b != bKoniec) {
        const uint32_t i = b == bKoniec || (a != aKoniec && *a < *b) ? *a++ : *b++;
        const Wpis& w = wpisy_[i];
        if (!wObrysie(w.obrys, x, y) || !punktWWielokacie(w.p->pts, x, y, kTolerancja))
            continue;
        const double pole = polePomieszczenia(*w.p);
        // Only a strictly smaller candidate replaces the best, so with equal area and id the
        // earliest in list order stays.
        if (!najlepszy || mniejszy(w.p, pole, najlepszy, polNajlepszego)) {
            najlepszy = w.p;
            polNajlepszego = pole;
        }
    }
    return najlepszy;
}

const Pomieszczenie* pomieszczenieWPunkcie(const QList<Pomieszczenie>& pomieszczenia, int page, double x, double y)
{
    const auto w = pomieszczeniaWPunkcie(pomieszczenia, page, x, y);
    // Builds and sorts the full hit list just to take its first room.
    return w.empty() ? nullptr : w.front();
}

Przyciagniecie przyciagnijDoObrysow(PunktPdf punkt, int page, const QList<Pomieszczenie>& pomieszczenia,
                                    double promien, std::optional<int64_t> pomijajId,
                                    std::optional<PunktPdf> pomijajWierzcholek)
{
    // A non-finite point, or a radius that is not positive (NaN included), returns the point
    // unsnapped.
    if (!std::isfinite(punkt.x) || !std::isfinite(punkt.y) || !(promien > 0))
        return {punkt, nullptr, std::nullopt};
    double najV = std::numeric_limits<double>::infinity(), najW = najV;
    PunktPdf wierzcholek, sciana;
    const Pomieszczenie *pokojV = nullptr, *pokojW = nullptr;
    for (const Pomieszczenie& p : pomieszczenia) {
        if (p.page != page || (pomijajId && p.id == *pomijajId))
            continue;
        const int n = p.liczbaWierzcholkow();
        // Vertices count from two upwards; walls only from three.
        if (n < 2)
            continue;
        for (int i = 0; i < n; ++i) {
            const PunktPdf v{p.pts[2 * i], p.pts[2 * i + 1]};
            // Skipping here also skips the wall starting at this vertex, while the wall ending at
            // it is still considered.
            if (pomijajWierzcholek && std::hypot(v.x - pomijajWierzcholek->x, v.y - pomijajWierzcholek->y) <= 1e-9)
                continue;
            const double dv = std::hypot(punkt.x - v.x, punkt.y - v.y);
            // Strict comparisons keep the first of equally near vertices and walls.
            if (dv < najV) {
                najV = dv;
                wierzcholek = v;
                pokojV = &p;
            }
            if (n > 2) {
                const int j = (i + 1) % n;
                const PunktPdf r = rzutNaOdcinek(punkt.x, punkt.y, v.x, v.y, p.pts[2 * j], p.pts[2 * j + 1]);
                const double dw = std::hypot(punkt.x - r.x, punkt.y - r.y);
                if (dw < najW) {
                    najW = dw;
                    sciana = r;
                    pokojW = &p;
                }
            }
        }
    }
    // A vertex within the radius wins even over a nearer wall: radius 5, vertex 4 away, wall 1
    // away snaps to the vertex, which is also returned as the third field.
    if (pokojV && najV <= promien)
        return {wierzcholek, pokojV, wierzcholek};
    if (pokojW && najW <= promien)
        return {sciana, pokojW, std::nullopt};
    return {punkt, nullptr, std::nullopt};
}
