#pragma once
// The room layer of a page: outlines with fills and labels, the outline being drawn with its
// mouse preview, the vertex-editing aids and the points of the scale segment. It paints from
// the snapshot it is given each frame; only finished label pictures are kept between frames.

#include "app/rooms/obraz_pomieszczen.h"
#include "app/viewer/warstwa_strony.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <functional>

// The label lines of a room: name, the parameters line (when any), the area (with a scale).
QStringList linieEtykiety(const Pomieszczenie& p, std::optional<double> skalaPtNaMetr);
// The dashes from the last corner towards the mouse, as (from, to) distances in pixels.
std::vector<std::pair<double, double>> kreskiPodgladu(double odlegloscPx);

class WarstwaPomieszczen : public WarstwaStrony {
public:
    // Read at each paint; the owner only has to ask for a redraw.
    std::function<const ObrazPomieszczen*()> obraz;

    void rysuj(QPainter& p, int strona, const UkladStrony& uklad) override;

    // The same painting with the snapshot given (tests, benchmarks).
    void rysuj(QPainter& p, const ObrazPomieszczen& o, int strona, const UkladStrony& uklad);

private:
    struct Etykieta {
        QStringList linie;
        double naturalna = 0;  // the widest line unbroken, in pixels
        int limit = 0;         // the width the picture was broken at, 0 for none
        QImage obraz;
        quint64 uzyta = 0;
    };
    const QImage& etykieta(const Pomieszczenie& p, const Wspolrzedne& pts, std::optional<double> skala, double maksSzer,
                           double dpr);
    // Where the room's label goes on the page; its picture is left in ostatniaEtykieta_.
    QRectF prostokatEtykiety(QPainter& p, const Pomieszczenie& pokoj, const Wspolrzedne& pts, const ObrazPomieszczen& o,
                             const UkladStrony& uklad);
    void rysujPokoj(QPainter& p, const Pomieszczenie& pokoj, const Wspolrzedne& pts, bool podswietlony,
                    const ObrazPomieszczen& o, const UkladStrony& uklad);

    // Label pictures by what they show (text, colour, pixel ratio).
    QHash<QString, Etykieta> etykiety_;
    const QImage* ostatniaEtykieta_ = nullptr;
    quint64 klatka_ = 0;
};
