#include "app/model/pomieszczenia_w_punkcie.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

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
        if (p.page != page || p.liczbaWierzcholkow() <= 2)
            continue;
        const auto o = obrysWielokata(p.pts);
        if (!o || !wObrysie(*o, x, y))
            continue;
        if (punktWWielokacie(p.pts, x, y, kTolerancja))
            k.push_back({&p, polePomieszczenia(p)});
    }
    std::stable_sort(k.begin(), k.end(), [](const Kandydat& a, const Kandydat& b) { return mniejszy(a.p, a.pole, b.p, b.pole); });
    std::vector<const Pomieszczenie*> wynik;
    wynik.reserve(k.size());
    for (const auto& c : k)
        wynik.push_back(c.p);
    return wynik;
}

IndeksPomieszczen::IndeksPomieszczen(const QList<Pomieszczenie>& pomieszczenia)
{
    wpisy_.reserve(static_cast<std::size_t>(pomieszczenia.size()));
    for (const Pomieszczenie& p : pomieszczenia)
        if (p.liczbaWierzcholkow() > 2)
            if (const auto o = obrysWielokata(p.pts))
                wpisy_.push_back({&p, *o});
}

const Pomieszczenie* IndeksPomieszczen::wPunkcie(int page, double x, double y) const
{
    const Pomieszczenie* najlepszy = nullptr;
    double polNajlepszego = 0;
    for (const Wpis& w : wpisy_) {
        if (w.p->page != page || !wObrysie(w.obrys, x, y) || !punktWWielokacie(w.p->pts, x, y, kTolerancja))
            continue;
        const double pole = polePomieszczenia(*w.p);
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
    return w.empty() ? nullptr : w.front();
}

Przyciagniecie przyciagnijDoObrysow(PunktPdf punkt, int page, const QList<Pomieszczenie>& pomieszczenia,
                                    double promien, std::optional<int64_t> pomijajId,
                                    std::optional<PunktPdf> pomijajWierzcholek)
{
    if (!std::isfinite(punkt.x) || !std::isfinite(punkt.y) || !(promien > 0))
        return {punkt, nullptr, std::nullopt};
    double najV = std::numeric_limits<double>::infinity(), najW = najV;
    PunktPdf wierzcholek, sciana;
    const Pomieszczenie *pokojV = nullptr, *pokojW = nullptr;
    for (const Pomieszczenie& p : pomieszczenia) {
        if (p.page != page || (pomijajId && p.id == *pomijajId))
            continue;
        const int n = p.liczbaWierzcholkow();
        if (n < 2)
            continue;
        for (int i = 0; i < n; ++i) {
            const PunktPdf v{p.pts[2 * i], p.pts[2 * i + 1]};
            if (pomijajWierzcholek && std::hypot(v.x - pomijajWierzcholek->x, v.y - pomijajWierzcholek->y) <= 1e-9)
                continue;
            const double dv = std::hypot(punkt.x - v.x, punkt.y - v.y);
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
    if (pokojV && najV <= promien)
        return {wierzcholek, pokojV, wierzcholek};
    if (pokojW && najW <= promien)
        return {sciana, pokojW, std::nullopt};
    return {punkt, nullptr, std::nullopt};
}
