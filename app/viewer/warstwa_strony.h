#pragma once
// One overlay layer of a page: the page view paints each layer after the page, in its own
// painter state, with the painter's origin at the page's top-left corner.

#include "app/viewer/uklad_strony.h"

class QPainter;

class WarstwaStrony {
public:
    virtual ~WarstwaStrony() = default;
    // `strona` is 1-based; `uklad` maps stored positions to the painter's coordinates.
    virtual void rysuj(QPainter& p, int strona, const UkladStrony& uklad) = 0;
};
