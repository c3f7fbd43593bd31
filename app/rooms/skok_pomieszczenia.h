#pragma once
// Where the page view goes to bring a room into view: its corners' average at the centre, at
// twice the page-width zoom, or not at all when the room is on screen and the zoom is kept.

#include "app/model/pomieszczenia.h"
#include "app/viewer/uklad_strony.h"

#include <QPointF>
#include <QSizeF>
#include <QVector>

#include <optional>

struct WidokDoSkoku {
    QVector<QSizeF> rozmiaryStron;  // every page's size as shown, in points
    UkladStrony ukladStrony;         // the room's page at the current zoom
    QPointF pozycja;                 // top-left of the visible area, layout pixels
    QSizeF rozmiar;                  // the visible area, pixels
    double zoom = 1;                 // current pixels per point
};

struct CelSkoku {
    QPointF lewyGorny;  // layout pixels at `zoom`
    double zoom = 1;
};

// None when the view should not move (the room is visible and `zachowajZoom`).
std::optional<CelSkoku> celSkoku(const Wspolrzedne& pts, int strona, const WidokDoSkoku& w, bool zachowajZoom);
