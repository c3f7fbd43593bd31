#pragma once
// The light grid as a layer over a page: a teal cross with a white halo for every free grid
// point, a small grey cross with a dot for every point that already has a reading.

#include "app/measure/siatka_swiatla.h"
#include "app/viewer/warstwa_strony.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

class SiatkaSwiatlaPainter : public WarstwaStrony {
public:
    struct Dane {
        std::vector<const SiatkaSwiatla*> siatki;
        std::map<int64_t, std::set<int>> uzyte;
    };
    // The page's grids and used points; empty while the grid is hidden.
    std::function<Dane(int strona)> dane;

    void rysuj(QPainter& p, int strona, const UkladStrony& uklad) override;

    // Sizes in screen pixels.
    static constexpr double kPolWolnego = 5.5;
    static constexpr double kPolUzytego = 4.3;
};
