#pragma once
// The notes overlay of one page in the page view: photo thumbnails, then the numbered marks,
// then the pending pin, all fed with the page's layout from the view.

#include "app/viewer/notatki/obraz_notatek.h"
#include "app/viewer/notatki/szkic_notatki.h"
#include "app/viewer/notatki/znaczniki.h"
#include "app/viewer/obrazy_stron.h"
#include "app/viewer/rysowanie_w_tle.h"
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
    WarstwaNotatek() = default;
    WarstwaNotatek(const WarstwaNotatek&) = delete;
    WarstwaNotatek& operator=(const WarstwaNotatek&) = delete;

    // What the layer shows; read at each paint, so the owner only has to ask for a redraw.
    std::function<const QList<Note>*()> notatki;
    std::function<WidokNotatek()> widok;
    std::function<std::optional<Marker>()> marker;
    // Asks the owner for another paint: a picture made away from the UI thread is ready.
    std::function<void()> odswiez;

    void rysuj(QPainter& p, int strona, const UkladStrony& uklad) override;

    // What a tap at `punkt` (page overlay coordinates) meets: the pending pin first, then the
    // marks and thumbnails as drawn, topmost first.
    struct Cel {
        enum class Co { pinezka, znacznik, miniatura } co = Co::znacznik;
        int indeks = -1;  // into the note list, for marks and thumbnails
    };
    std::optional<Cel> cel(int strona, const UkladStrony& uklad, QPointF punkt) const;

    // A page's marks and thumbnails are kept as one picture: panning and every other redraw copy
    // it, a changed note repaints only its own area, and at a new zoom the picture is shown
    // scaled while a worker draws it sharp. Larger pages (deep zoom, where few marks are on
    // screen) are drawn directly; all pictures together stay within this many pixels.
    static constexpr qint64 kMaksPikseliObrazu = 10'000'000;

    // True while a page's picture is being drawn for a new zoom.
    bool pracuje() const { return tlo_.pracuje(); }
    // Blocks until that picture is drawn and takes it (tests, benchmarks).
    void czekaj();

private:
    struct Obraz {
        ObrazNotatek obraz;
        quint64 uzyty = 0;
        qint64 piksele() const { return qint64(obraz.obraz().width()) * obraz.obraz().height(); }
    };
    void zamow(int strona, const QList<Note>& lista, const StronaNotatek& s, const WidokNotatek& w, QSize piksele,
               double dpr);
    void przyjmij(int strona, ObrazNotatek&& wynik);

    QHash<int, Obraz> obrazy_;
    QHash<int, double> chcianaSkala_;  // per page, the zoom of its last paint
    quint64 klatka_ = 0;
    // Declared last: destroyed first, it waits for the worker before the rest goes.
    RysowanieWTle<ObrazNotatek> tlo_;
};
