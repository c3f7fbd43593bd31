#pragma once
// The light grid as a layer over a page: a teal cross with a white halo for every free grid
// point, a small grey cross with a dot for every point that already has a reading.
//
// A page's crosses are kept as one picture (`ObrazyStron`) while its grids, their used points and
// the page's transform stay: pans and redraws for other layers only copy it; a new reading
// restamps only the points it turned used. Frames of a zoom in progress, and a page too large for
// a picture, are stamped straight onto the view, where it shows. Stamps are crosses drawn once per
// quarter-pixel position, so that thousands of points take a frame; painters that do more than
// translate (printing, scaled painters) get the crosses as lines.

#include "app/measure/pomiary.h"
#include "app/viewer/obrazy_stron.h"
#include "app/viewer/warstwa_strony.h"

#include <QImage>
#include <QRegion>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SiatkaSwiatlaPainter : public WarstwaStrony {
public:
    // The page's grids and used points; none while the grid is hidden.
    std::function<std::shared_ptr<const SiatkiStrony>(int strona)> dane;

    void rysuj(QPainter& p, int strona, const UkladStrony& uklad) override;

    // The crosses painted straight onto `p`, without the kept picture: stamped when the painter
    // maps to device pixels by a translation alone, else drawn as lines.
    void rysujBezObrazu(QPainter& p, const SiatkiStrony& d, const UkladStrony& uklad);
    // The crosses as lines, those outside `widac` (page pixels, null for all) passed over.
    static void rysujLiniami(QPainter& p, const SiatkiStrony& d, const UkladStrony& uklad, const QRectF& widac);

    // How many page pictures were drawn so far (tests: a pan draws none).
    int narysowaneObrazy() const { return obrazy_.narysowane(); }

    // Sizes in screen pixels.
    static constexpr double kPolWolnego = 5.5;
    static constexpr double kPolUzytego = 4.3;
    // Positions per pixel the stamps are drawn for, along each axis.
    static constexpr int kFazy = 4;
    // A page kept as a picture is at most this many times the view's pixels.
    static constexpr double kStronaDoWidoku = 2.0;
    // Above this many points changed at once the picture is drawn anew.
    static constexpr int kMaksZmian = 200;

private:
    // Halo, teal cross, grey cross, grey dot: painted in this order, each over all points.
    enum Rodzaj { Poswiata, Wolny, Uzyty, Kropka, Rodzajow };
    struct Stemple {
        qreal dpr = 0;
        int srodek = 0;  // device pixels from a stamp's corner to its point at phase 0
        std::array<std::vector<QImage>, Rodzajow> obrazy;
    };
    struct Miejsce {
        QRect gdzie;  // the stamp's square in device pixels
        int fazaX = 0;
        int fazaY = 0;
    };
    void przygotujStemple(qreal dpr);
    std::optional<Miejsce> miejsce(QPointF naUrzadzeniu) const;
    const QImage& stempel(Rodzaj r, int fazaX, int fazaY);
    // Stamps every point whose stamp meets `cel` onto a painter that draws in device pixels;
    // `naUrzadzenie` maps page pixels there. `pusty`: the painter's picture is transparent under
    // `cel` (a picture being drawn, or an area of it cleared).
    void stempluj(QPainter& q, const SiatkiStrony& d, const UkladStrony& uklad, const QTransform& naUrzadzenie,
                  const QRegion& cel, bool pusty);
    // Brings the picture of `stara` up to date with `nowa` where points turned used or free;
    // false when the grids themselves differ or too many points changed.
    bool uaktualnij(QImage& obraz, const SiatkiStrony& stara, const SiatkiStrony& nowa, const UkladStrony& uklad,
                    qreal dpr);

    ObrazyStron<std::shared_ptr<const SiatkiStrony>> obrazy_{true};
    Stemple stemple_;
    QImage poswiata_;  // the halos of a frame stamped straight onto the view
};
