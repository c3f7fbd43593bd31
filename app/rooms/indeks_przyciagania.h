#pragma once
// The corners and walls of one page's rooms in a grid of cells, so that snapping while the
// pointer moves looks only at what lies near it. Answers exactly as przyciagnijDoObrysow does.

#include "app/model/pomieszczenia_w_punkcie.h"

#include <cstdint>
#include <optional>
#include <vector>

class IndeksPrzyciagania {
public:
    IndeksPrzyciagania() = default;
    // The list must outlive the index and stay unchanged while it is used.
    IndeksPrzyciagania(const QList<Pomieszczenie>& pomieszczenia, int page);

    int page() const { return page_; }

    // The same result as przyciagnijDoObrysow over the page's rooms.
    Przyciagniecie przyciagnij(PunktPdf punkt, double promien, std::optional<int64_t> pomijajId = std::nullopt,
                               std::optional<PunktPdf> pomijajWierzcholek = std::nullopt) const;
    // The room (more than 2 corners) whose wall is nearest to the point among walls nearer than
    // `promien` (or at most `promien` away with `wlacznie`); earlier rooms win ties.
    const Pomieszczenie* najblizszaSciana(PunktPdf punkt, double promien, bool wlacznie) const;

private:
    struct Wierzcholek {
        int pokoj;  // position among the page's rooms
        double x, y;
    };
    struct Sciana {
        int pokoj;
        int wierzcholek;  // the wall runs from this corner (index into wierzcholki_) to the next
        int nastepny;
    };
    // Cells touched by the square around the point; false when the square misses the grid.
    bool komorki(PunktPdf p, double promien, int& x0, int& y0, int& x1, int& y1) const;
    void zbierz(PunktPdf p, double promien, std::vector<int>* w, std::vector<int>* s) const;

    int page_ = 0;
    std::vector<const Pomieszczenie*> pokoje_;
    std::vector<Wierzcholek> wierzcholki_;   // in room order, then corner order
    std::vector<Sciana> sciany_;             // the same order
    double minX_ = 0, minY_ = 0, bok_ = 1;
    int kolumn_ = 0, wierszy_ = 0;
    // Cell contents, cell after cell (start offsets have one more entry than cells).
    std::vector<int> startW_, wpisyW_, startS_, wpisyS_;
};
