#pragma once
// The notes overlay of one page in the page view: photo thumbnails, then the numbered marks,
// then the pending pin, all fed with the page's layout from the view.

#include "app/viewer/notatki/szkic_notatki.h"
#include "app/viewer/notatki/znaczniki.h"
#include "app/viewer/warstwa_strony.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <functional>
#include <optional>

// The page mapping the mark painter needs, taken from the view's layout of that page.
StronaNotatek stronaNotatek(int strona, const UkladStrony& uklad);

class WarstwaNotatek : public WarstwaStrony {
public:
    // What the layer shows; read at each paint, so the owner only has to ask for a redraw.
    std::function<const QList<Note>*()> notatki;
    std::function<WidokNotatek()> widok;
    std::function<std::optional<Marker>()> marker;

    void rysuj(QPainter& p, int strona, const UkladStrony& uklad) override;

    // What a tap at `punkt` (page overlay coordinates) meets: the pending pin first, then the
    // marks and thumbnails as drawn, topmost first.
    struct Cel {
        enum class Co { pinezka, znacznik, miniatura } co = Co::znacznik;
        int indeks = -1;  // into the note list, for marks and thumbnails
    };
    std::optional<Cel> cel(int strona, const UkladStrony& uklad, QPointF punkt) const;

    // A page's marks and thumbnails are kept as one picture while nothing of what they show
    // changes: panning and every other redraw copy it instead of drawing thousands of marks.
    // Larger pages (deep zoom, where few marks are on screen) are drawn directly; all pictures
    // together stay within this many pixels.
    static constexpr qint64 kMaksPikseliObrazu = 10'000'000;

private:
    struct Obraz {
        size_t podpis = 0;
        QImage obraz;
        quint64 uzyty = 0;
    };
    QHash<int, Obraz> obrazy_;
    quint64 klatka_ = 0;
};
