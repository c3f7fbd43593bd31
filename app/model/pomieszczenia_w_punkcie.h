#pragma once
// Which room a point lies in, and snapping a point to the outlines of the plan's rooms.

#include "app/model/pomieszczenie.h"
#include "app/model/pomieszczenia.h"

#include <QList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

struct Przyciagniecie {
    PunktPdf punkt;
    const Pomieszczenie* pomieszczenie = nullptr; // the room caught, if any
    std::optional<PunktPdf> wierzcholek;          // set when a vertex (not a wall) was caught
};

inline double polePomieszczenia(const Pomieszczenie& p) { return poleWielokata(p.pts); }
// The room's `opis`, or "—" without a room.
QString opisPomieszczenia(const Pomieszczenie* p);

// Rooms on the page whose outline contains the point or passes within 0.5 pt of it;
// smallest area first, equal areas by lower id.
std::vector<const Pomieszczenie*> pomieszczeniaWPunkcie(const QList<Pomieszczenie>& pomieszczenia, int page,
                                                        double x, double y);
const Pomieszczenie* pomieszczenieWPunkcie(const QList<Pomieszczenie>& pomieszczenia, int page, double x, double y);

// The same answers as pomieszczenieWPunkcie for many points over one list of rooms: the outline
// boxes are worked out once and spread over a grid per page, so a point is tested only against
// the rooms whose box covers its grid cell. The list must outlive the index and stay unchanged.
class IndeksPomieszczen {
public:
    explicit IndeksPomieszczen(const QList<Pomieszczenie>& pomieszczenia);
    const Pomieszczenie* wPunkcie(int page, double x, double y) const;

private:
    struct Wpis {
        const Pomieszczenie* p;
        ObrysPdf obrys;
    };
    // The rooms of one page: the grid's cells hold positions in `wpisy_`, each cell's in rising
    // order; a room covering many cells, or with a box not finite, is in `zawsze` instead.
    struct Siatka {
        double x0 = 0, y0 = 0, bokX = 1, bokY = 1;
        int nx = 1, ny = 1;
        std::vector<uint32_t> poczatki; // cell c holds komorki[poczatki[c] .. poczatki[c + 1])
        std::vector<uint32_t> komorki;
        std::vector<uint32_t> zawsze;
    };
    std::vector<Wpis> wpisy_;
    std::map<int, Siatka> strony_;
};

// A vertex within the radius wins over a nearer wall point; nothing caught leaves the point.
Przyciagniecie przyciagnijDoObrysow(PunktPdf punkt, int page, const QList<Pomieszczenie>& pomieszczenia,
                                    double promien, std::optional<int64_t> pomijajId = std::nullopt,
                                    std::optional<PunktPdf> pomijajWierzcholek = std::nullopt);
