/*
 * Buckets the corners and walls of one page's rooms into a uniform grid, so snapping and wall
 * picking examine only the cells near a point rather than every room. The constructor keeps
 * pointers to the rooms of the given list, copies their corners, makes a wall for each pair of
 * neighbouring corners in outlines of three or more, and stores each cell's entries as a range in
 * two flat arrays. Queries gather candidate indices through komorki and zbierz, sorted so ties
 * resolve by room and corner order, then measure exact distances. The list must outlive the index
 * and keep its storage.
 */
#include "app/rooms/indeks_przyciagania.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Caps each grid side, so a huge drawing gets at most about a million cells.
constexpr int kMaksKomorekBoku = 1024;
} // namespace

IndeksPrzyciagania::IndeksPrzyciagania(const QList<Pomieszczenie>& pomieszczenia, int page) : page_(page)
{
    for (const Pomieszczenie& p : pomieszczenia) {
        const int n = p.liczbaWierzcholkow();
        // Rooms on other pages and with fewer than two corners are left out; two-corner rooms give
        // corners but no walls.
        if (p.page != page || n < 2)
            continue;
        const int nr = static_cast<int>(pokoje_.size());
        pokoje_.push_back(&p);
        const int pierwszy = static_cast<int>(wierzcholki_.size());
        for (int i = 0; i < n; ++i)
            wierzcholki_.push_back({nr, p.pts[2 * i], p.pts[2 * i + 1]});
        if (n > 2)
            for (int i = 0; i < n; ++i)
                sciany_.push_back({nr, pierwszy + i, pierwszy + (i + 1) % n});
    }
    if (wierzcholki_.empty())
        return;
    double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
    minX_ = minY_ = std::numeric_limits<double>::infinity();
    for (const Wierzcholek& w : wierzcholki_) {
        // Non-finite corners do not stretch the bounds.
        if (!std::isfinite(w.x) || !std::isfinite(w.y))
            continue;
        minX_ = std::min(minX_, w.x);
        minY_ = std::min(minY_, w.y);
        maxX = std::max(maxX, w.x);
        maxY = std::max(maxY, w.y);
    }
    // With no finite corner the grid covers just the origin.
    if (!std::isfinite(minX_)) {
        minX_ = minY_ = 0;
        maxX = maxY = 0;
    }
    // About two corners per cell on average, never more than kMaksKomorekBoku cells a side.
    const double szer = std::max(maxX - minX_, 1e-6), wys = std::max(maxY - minY_, 1e-6);
    // Example: 100 corners over 400×200 points give sqrt(800)·1.5 ≈ 42.4 points a cell, hence 10
    // columns and 5 rows, 50 cells for 100 corners; the 1e-6 floors keep a zero-size drawing from
    // dividing by zero.
    bok_ = std::max({std::sqrt(szer * wys / static_cast<double>(wierzcholki_.size())) * 1.5,
                     szer / kMaksKomorekBoku, wys / kMaksKomorekBoku, 1e-6});
    kolumn_ = std::clamp(static_cast<int>(szer / bok_) + 1, 1, kMaksKomorekBoku);
    wierszy_ = std::clamp(static_cast<int>(wys / bok_) + 1, 1, kMaksKomorekBoku);
    // Maps a coordinate to a cell on one axis, clamped into the grid; a non-finite value lands in
    // cell 0.
    const auto komorka = [this](double v, double min, int ile) {
        if (!std::isfinite(v))
            return 0;
        return std::clamp(static_cast<int>(std::floor((v - min) / bok_)), 0, ile - 1);
    };
    const size_t ileKomorek = static_cast<size_t>(kolumn_) * static_cast<size_t>(wierszy_);

    // Counts first, then the entries in place: two flat arrays instead of a list per cell.
    startW_.assign(ileKomorek + 1, 0);
    // Each corner counts into slot cell+1; the running sum below makes startW_[c] the first entry
    // of cell c and startW_[c+1] its end.
    for (const Wierzcholek& w : wierzcholki_)
        ++startW_[static_cast<size_t>(komorka(w.y, minY_, wierszy_) * kolumn_ + komorka(w.x, minX_, kolumn_)) + 1];
    for (size_t i = 1; i <= ileKomorek; ++i)
        startW_[i] += startW_[i - 1];
    wpisyW_.resize(wierzcholki_.size());
    {
        // zapis holds one write cursor per cell, advanced as each corner is placed, so a cell
        // lists its corners in corner order.
        std::vector<int> zapis(startW_.begin(), startW_.end() - 1);
        for (int i = 0; i < static_cast<int>(wierzcholki_.size()); ++i) {
            const Wierzcholek& w = wierzcholki_[static_cast<size_t>(i)];
            wpisyW_[static_cast<size_t>(zapis[static_cast<size_t>(komorka(w.y, minY_, wierszy_) * kolumn_ + komorka(w.x, minX_, kolumn_))]++)] = i;
        }
    }
    // A wall goes into every cell its box covers.
    const auto zakres = [&](const Sciana& s, int& cx0, int& cy0, int& cx1, int& cy1) {
        const Wierzcholek& a = wierzcholki_[static_cast<size_t>(s.wierzcholek)];
        const Wierzcholek& b = wierzcholki_[static_cast<size_t>(s.nastepny)];
        cx0 = komorka(std::min(a.x, b.x), minX_, kolumn_);
        cx1 = komorka(std::max(a.x, b.x), minX_, kolumn_);
        cy0 = komorka(std::min(a.y, b.y), minY_, wierszy_);
        cy1 = komorka(std::max(a.y, b.y), minY_, wierszy_);
    };
    // A wall with a coordinate that is no number is never nearer than anything: left out.
    const auto skonczona = [this](const Sciana& s) {
        const Wierzcholek& a = wierzcholki_[static_cast<size_t>(s.wierzcholek)];
        const Wierzcholek& b = wierzcholki_[static_cast<size_t>(s.nastepny)];
        return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
    };
    startS_.assign(ileKomorek + 1, 0);
    for (const Sciana& s : sciany_) {
        if (!skonczona(s))
            continue;
        int cx0, cy0, cx1, cy1;
        zakres(s, cx0, cy0, cx1, cy1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                ++startS_[static_cast<size_t>(cy * kolumn_ + cx) + 1];
    }
    for (size_t i = 1; i <= ileKomorek; ++i)
        startS_[i] += startS_[i - 1];
    // The total number of wall entries is the last running sum.
    wpisyS_.resize(static_cast<size_t>(startS_.back()));
    std::vector<int> zapis(startS_.begin(), startS_.end() - 1);
    for (int i = 0; i < static_cast<int>(sciany_.size()); ++i) {
        if (!skonczona(sciany_[static_cast<size_t>(i)]))
            continue;
        int cx0, cy0, cx1, cy1;
        zakres(sciany_[static_cast<size_t>(i)], cx0, cy0, cx1, cy1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                wpisyS_[static_cast<size_t>(zapis[static_cast<size_t>(cy * kolumn_ + cx)]++)] = i;
    }
}

// Turns the square of side 2·promien around p into cell ranges clamped to the grid; false when
// there are no corners, as the grid was then never built.
bool IndeksPrzyciagania::komorki(PunktPdf p, double promien, int& x0, int& y0, int& x1, int& y1) const
{
    if (wierzcholki_.empty())
        return false;
    const double lx = (p.x - promien - minX_) / bok_, px = (p.x + promien - minX_) / bok_;
    const double ly = (p.y - promien - minY_) / bok_, py = (p.y + promien - minY_) / bok_;
    // Every corner lies inside the grid, so clamping the square loses none within the radius.
    x0 = static_cast<int>(std::clamp(std::floor(lx), 0.0, kolumn_ - 1.0));
    x1 = static_cast<int>(std::clamp(std::floor(px), 0.0, kolumn_ - 1.0));
    y0 = static_cast<int>(std::clamp(std::floor(ly), 0.0, wierszy_ - 1.0));
    y1 = static_cast<int>(std::clamp(std::floor(py), 0.0, wierszy_ - 1.0));
    return true;
}

void IndeksPrzyciagania::zbierz(PunktPdf p, double promien, std::vector<int>* w, std::vector<int>* s) const
{
    int x0, y0, x1, y1;
    if (!komorki(p, promien, x0, y0, x1, y1))
        return;
    const double komorek = (x1 - x0 + 1.0) * (y1 - y0 + 1.0);
    // When the square spans more cells than there are entries, visiting cell by cell costs more
    // than taking each entry once.
    if (komorek > static_cast<double>(wierzcholki_.size() + sciany_.size())) {
        // A radius wider than the whole drawing: every entry is a candidate anyway.
        if (w)
            for (int i = 0; i < static_cast<int>(wierzcholki_.size()); ++i)
                w->push_back(i);
        if (s)
            for (int i = 0; i < static_cast<int>(sciany_.size()); ++i)
                s->push_back(i);
        return;
    }
    for (int cy = y0; cy <= y1; ++cy) {
        for (int cx = x0; cx <= x1; ++cx) {
            const auto c = static_cast<size_t>(cy * kolumn_ + cx);
            if (w)
                w->insert(w->end(), wpisyW_.begin() + startW_[c], wpisyW_.begin() + startW_[c + 1]);
            if (s)
                s->insert(s->end(), wpisyS_.begin() + startS_[c], wpisyS_.begin() + startS_[c + 1]);
        }
    }
    // Visit order decides ties, as in the plain scan: room order, then corner order.
    if (w)
        std::sort(w->begin(), w->end());
    if (s) {
        std::sort(s->begin(), s->end());
        // A wall spanning several cells is collected once per cell, so repeats are removed; each
        // corner sits in a single cell and needs no such step.
        s->erase(std::unique(s->begin(), s->end()), s->end());
    }
}

Przyciagniecie IndeksPrzyciagania::przyciagnij(PunktPdf punkt, double promien, std::optional<int64_t> pomijajId,
                                               std::optional<PunktPdf> pomijajWierzcholek) const
{
    // A non-finite point or a radius that is zero, negative or NaN snaps to nothing: the point
    // comes back unchanged.
    if (!std::isfinite(punkt.x) || !std::isfinite(punkt.y) || !(promien > 0))
        return {punkt, nullptr, std::nullopt};
    // Buffers reused across calls on one thread, so a mouse move does not allocate.
    thread_local std::vector<int> kw, ks;
    kw.clear();
    ks.clear();
    zbierz(punkt, promien, &kw, &ks);
    // A corner is skipped when it belongs to room pomijajId or lies within 1e-9 of
    // pomijajWierzcholek; a wall is skipped when its start corner is.
    const auto pominiety = [&](const Wierzcholek& v) {
        return (pomijajId && pokoje_[static_cast<size_t>(v.pokoj)]->id == *pomijajId) ||
               (pomijajWierzcholek && std::hypot(v.x - pomijajWierzcholek->x, v.y - pomijajWierzcholek->y) <= 1e-9);
    };
    double najV = std::numeric_limits<double>::infinity(), najW = najV;
    PunktPdf wierzcholek, sciana;
    int pokojV = -1, pokojW = -1;
    for (int i : kw) {
        const Wierzcholek& v = wierzcholki_[static_cast<size_t>(i)];
        if (pominiety(v))
            continue;
        const double d = std::hypot(punkt.x - v.x, punkt.y - v.y);
        // Strict < keeps the first of equally near corners, which after the sort is the earlier
        // room and corner.
        if (d < najV) {
            najV = d;
            wierzcholek = {v.x, v.y};
            pokojV = v.pokoj;
        }
    }
    for (int i : ks) {
        const Sciana& s = sciany_[static_cast<size_t>(i)];
        const Wierzcholek& a = wierzcholki_[static_cast<size_t>(s.wierzcholek)];
        if (pominiety(a))
            continue;
        const Wierzcholek& b = wierzcholki_[static_cast<size_t>(s.nastepny)];
        const PunktPdf r = rzutNaOdcinek(punkt.x, punkt.y, a.x, a.y, b.x, b.y);
        const double d = std::hypot(punkt.x - r.x, punkt.y - r.y);
        if (d < najW) {
            najW = d;
            sciana = r;
            pokojW = s.pokoj;
        }
    }
    // A corner within the radius beats any wall, even a nearer one: with radius 14, a corner at 10
    // and a wall at 3 snap to the corner. The corner is repeated in the third field, which stays
    // empty for a wall snap.
    if (pokojV >= 0 && najV <= promien)
        return {wierzcholek, pokoje_[static_cast<size_t>(pokojV)], wierzcholek};
    if (pokojW >= 0 && najW <= promien)
        return {sciana, pokoje_[static_cast<size_t>(pokojW)], std::nullopt};
    // Nothing within the radius: the point itself, with no room.
    return {punkt, nullptr, std::nullopt};
}

const Pomieszczenie* IndeksPrzyciagania::najblizszaSciana(PunktPdf punkt, double promien, bool wlacznie) const
{
    if (!std::isfinite(punkt.x) || !std::isfinite(punkt.y) || !(promien > 0))
        return nullptr;
    thread_local std::vector<int> ks;
    ks.clear();
    zbierz(punkt, promien, nullptr, &ks);
    // Starting at the radius lets only walls within it be chosen.
    double naj = promien;
    int pokoj = -1;
    for (int i : ks) {
        const Sciana& s = sciany_[static_cast<size_t>(i)];
        const Wierzcholek& a = wierzcholki_[static_cast<size_t>(s.wierzcholek)];
        const Wierzcholek& b = wierzcholki_[static_cast<size_t>(s.nastepny)];
        const double d = odlegloscOdOdcinka(punkt.x, punkt.y, a.x, a.y, b.x, b.y);
        // Without wlacznie a wall must lie strictly inside the radius; with it, a wall exactly at
        // the radius is taken only while none has been found. With radius 10, a wall at exactly 10
        // is found only with wlacznie.
        if (d < naj || (wlacznie && pokoj < 0 && d <= naj)) {
            naj = d;
            pokoj = s.pokoj;
        }
    }
    return pokoj >= 0 ? pokoje_[static_cast<size_t>(pokoj)] : nullptr;
}
