/*
 * Paints a page's light-grid crosses. rysuj asks `dane` for the page's grids and hands ObrazyStron
 * two callbacks, one that stamps a whole picture and one that patches a kept one through
 * uaktualnij; when no kept picture is painted, rysujBezObrazu stamps onto the painter or falls
 * back to rysujLiniami. Stamping maps each point to device pixels, rounds it to a quarter pixel
 * (miejsce) and copies a cross drawn once for that phase (stempel). The stamps and their square
 * size hang on one dpr in stemple_, so przygotujStemple must run before miejsce or stempel.
 */
#include "app/viewer/siatka_swiatla_warstwa.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// Appends a horizontal and then a vertical segment, each 2*pol long and centred on s, so each
// cross is two consecutive lines.
void krzyz(std::vector<QLineF>& linie, QPointF s, double pol)
{
    linie.emplace_back(s.x() - pol, s.y(), s.x() + pol, s.y());
    linie.emplace_back(s.x(), s.y() - pol, s.x(), s.y() + pol);
}

// Alpha 204 is applied once to the whole halo shape, never per stamp; the stamps themselves are
// drawn opaque white.
const QColor kPoswiata(255, 255, 255, 204);
const QColor kMorski = QColor::fromRgba(0xFF00695C);
const QColor kSzary = QColor::fromRgba(0xFF9E9E9E);
// Widths are in screen pixels; the halo pen is twice the teal one, so a white rim of 0.85 px shows
// on each side of a free cross.
constexpr double kPoswiataPx = 3.4;
constexpr double kWolnyPx = 1.7;
constexpr double kUzytyPx = 1.3;
constexpr double kKropkaPx = 1.4;

// What of the page `p` shows, in page pixels; null when it cannot tell.
QRectF widocznaCzesc(const QPainter& p)
{
    // The device rectangle is mapped back through the inverse transform, then cut to the clip;
    // with neither a device nor a clip the result stays null, which callers read as everything.
    QRectF widac;
    if (p.device())
        widac = p.transform().inverted().mapRect(QRectF(0, 0, p.device()->width(), p.device()->height()));
    // Without a device the clip's box alone is taken.
    if (p.hasClipping())
        widac = widac.isNull() ? p.clipBoundingRect() : widac.intersected(p.clipBoundingRect());
    return widac;
}

} // namespace

void SiatkaSwiatlaPainter::rysujLiniami(QPainter& p, const SiatkiStrony& d, const UkladStrony& uklad,
                                        const QRectF& widac)
{
    std::vector<QLineF> wolne;
    std::vector<QLineF> uzyte;
    std::vector<QPointF> kropki;
    // An 8-pixel margin lets a cross whose centre lies just outside still draw the arms that reach
    // in (5.5 px plus half the halo pen).
    const QRectF zapas = widac.isNull() ? QRectF() : widac.adjusted(-8, -8, 8, 8);
    for (std::size_t k = 0; k < d.siatki.size(); ++k) {
        const SiatkaSwiatla* g = d.siatki[k];
        for (int i = 0; i < static_cast<int>(g->punkty.size()); ++i) {
            const PunktPdf& q = g->punkty[static_cast<std::size_t>(i)];
            const QPointF s = uklad.naEkran(QPointF(q.x, q.y));
            if (!zapas.isNull() && !zapas.contains(s))
                continue;
            if (d.uzyty(k, i)) {
                krzyz(uzyte, s, kPolUzytego);
                kropki.push_back(s);
            } else {
                krzyz(wolne, s, kPolWolnego);
            }
        }
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // All halos go down before any teal line, then the teal crosses over the same segments, so no
    // halo covers a neighbouring cross.
    if (!wolne.empty()) {
        p.setPen(QPen(kPoswiata, kPoswiataPx, Qt::SolidLine, Qt::RoundCap));
        p.drawLines(wolne.data(), static_cast<int>(wolne.size()));
        p.setPen(QPen(kMorski, kWolnyPx, Qt::SolidLine, Qt::RoundCap));
        p.drawLines(wolne.data(), static_cast<int>(wolne.size()));
    }
    // Used crosses have no halo; their dots are filled after the grey lines.
    if (!uzyte.empty()) {
        p.setPen(QPen(kSzary, kUzytyPx, Qt::SolidLine, Qt::RoundCap));
        p.drawLines(uzyte.data(), static_cast<int>(uzyte.size()));
        p.setPen(Qt::NoPen);
        p.setBrush(kSzary);
        for (const QPointF& k : kropki)
            p.drawEllipse(k, kKropkaPx, kKropkaPx);
    }
}

const QImage& SiatkaSwiatlaPainter::stempel(Rodzaj r, int fazaX, int fazaY)
{
    // Slot fazaY*kFazy + fazaX, e.g. phase (2, 1) is slot 6 of 16; each stamp is drawn on first
    // use and kept until the dpr changes.
    QImage& obraz = stemple_.obrazy[r][static_cast<std::size_t>(fazaY * kFazy + fazaX)];
    if (!obraz.isNull())
        return obraz;
    const qreal dpr = stemple_.dpr;
    const int bok = 2 * stemple_.srodek + 1;
    obraz = QImage(bok, bok, QImage::Format_ARGB32_Premultiplied);
    obraz.fill(Qt::transparent);
    QPainter q(&obraz);
    q.setRenderHint(QPainter::Antialiasing);
    // The origin sits srodek pixels in plus the phase fraction (phase 3 moves 0.75 px), then the
    // scale turns screen-pixel sizes into device pixels.
    q.translate(stemple_.srodek + double(fazaX) / kFazy, stemple_.srodek + double(fazaY) / kFazy);
    q.scale(dpr, dpr);
    // One cross exactly as the lines draw it, at this position within the pixel.
    std::vector<QLineF> linie;
    switch (r) {
    case Poswiata:
        // Opaque: the halos are stamped as one shape, then given their alpha (see `stempluj`).
        krzyz(linie, {0, 0}, kPolWolnego);
        q.setPen(QPen(QColor(255, 255, 255), kPoswiataPx, Qt::SolidLine, Qt::RoundCap));
        q.drawLines(linie.data(), 2);
        break;
    case Wolny:
        krzyz(linie, {0, 0}, kPolWolnego);
        q.setPen(QPen(kMorski, kWolnyPx, Qt::SolidLine, Qt::RoundCap));
        q.drawLines(linie.data(), 2);
        break;
    case Uzyty:
        krzyz(linie, {0, 0}, kPolUzytego);
        q.setPen(QPen(kSzary, kUzytyPx, Qt::SolidLine, Qt::RoundCap));
        q.drawLines(linie.data(), 2);
        break;
    case Kropka:
    case Rodzajow:
        q.setPen(Qt::NoPen);
        q.setBrush(kSzary);
        q.drawEllipse(QPointF(0, 0), kKropkaPx, kKropkaPx);
        break;
    }
    return obraz;
}

void SiatkaSwiatlaPainter::przygotujStemple(qreal dpr)
{
    // Exact comparison: the same dpr keeps every cached stamp, any other value discards them all.
    if (stemple_.dpr == dpr)
        return;
    stemple_ = Stemple{};
    stemple_.dpr = dpr;
    // Half the arm plus half the halo pen, in device pixels rounded up, plus 2 for antialiasing
    // and the phase shift: at dpr 1 ceil(7.2)+2 = 10, a 21-pixel stamp; at dpr 2 ceil(14.4)+2 =
    // 17, a 35-pixel one.
    stemple_.srodek = static_cast<int>(std::ceil((kPolWolnego + kPoswiataPx / 2) * dpr)) + 2;
    for (auto& r : stemple_.obrazy)
        r.resize(kFazy * kFazy);
}

std::optional<SiatkaSwiatlaPainter::Miejsce> SiatkaSwiatlaPainter::miejsce(QPointF u) const
{
    // The point's device position to a quarter pixel: a whole pixel and a phase within it.
    if (!(std::abs(u.x()) < 1e8) || !(std::abs(u.y()) < 1e8))
        return std::nullopt;
    // Huge and non-finite coordinates were refused above, so the rounding and the int casts stay
    // in range; kx counts quarter pixels.
    const qint64 kx = std::llround(u.x() * kFazy);
    const qint64 ky = std::llround(u.y() * kFazy);
    // Floor division for negatives too: kx = -3 gives px = -1 and phase 1, kx = 9 gives px = 2 and
    // phase 1, so the phase is always 0..3.
    const qint64 px = kx >= 0 ? kx / kFazy : -((-kx + kFazy - 1) / kFazy);
    const qint64 py = ky >= 0 ? ky / kFazy : -((-ky + kFazy - 1) / kFazy);
    // The square's top-left is srodek pixels before the point's pixel, matching the origin stempel
    // drew the cross around.
    const int bok = 2 * stemple_.srodek + 1;
    return Miejsce{QRect(static_cast<int>(px) - stemple_.srodek, static_cast<int>(py) - stemple_.srodek, bok, bok),
                   static_cast<int>(kx - px * kFazy), static_cast<int>(ky - py * kFazy)};
}

void SiatkaSwiatlaPainter::stempluj(QPainter& q, const SiatkiStrony& d, const UkladStrony& uklad,
                                    const QTransform& naUrzadzenie, const QRegion& cel, bool pusty)
{
    // For a plain scale this is the scale itself (fromScale(2, 2) gives 2); a translation alone
    // gives 1.
    przygotujStemple(std::abs(naUrzadzenie.m11()) + std::abs(naUrzadzenie.m21()));
    std::vector<Miejsce> wolne;
    std::vector<Miejsce> uzyte;
    const QRect granice = cel.boundingRect();
    // For a single rectangle the bounding box test is enough; a ragged region also needs the exact
    // test.
    const bool prostokat = cel.rectCount() == 1;
    for (std::size_t k = 0; k < d.siatki.size(); ++k) {
        const SiatkaSwiatla* g = d.siatki[k];
        for (int i = 0; i < static_cast<int>(g->punkty.size()); ++i) {
            const PunktPdf& p = g->punkty[static_cast<std::size_t>(i)];
            const auto m = miejsce(naUrzadzenie.map(uklad.naEkran(QPointF(p.x, p.y))));
            // Points with no representable position, or whose stamp misses the target, are left
            // out.
            if (!m || !granice.intersects(m->gdzie) || (!prostokat && !cel.intersects(m->gdzie)))
                continue;
            (d.uzyty(k, i) ? uzyte : wolne).push_back(*m);
        }
    }
    // Stamps are placed in device pixels, which is why stempluj needs a painter without scaling.
    const auto przejdz = [&](QPainter& na, Rodzaj r, const std::vector<Miejsce>& miejsca) {
        for (const Miejsce& m : miejsca)
            na.drawImage(m.gdzie.topLeft(), stempel(r, m.fazaX, m.fazaY));
    };
    // The halos overlap where points lie close; drawn as lines they are one shape of one alpha,
    // so they are stamped opaque and given the alpha after, on a transparent picture: the
    // painter's own where it is empty under `cel`, else one of their own.
    if (!wolne.empty()) {
        // The target is transparent under cel, so DestinationIn scales only the freshly stamped
        // halos to the halo alpha; in uaktualnij the painter's clip keeps that inside the cleared
        // squares.
        if (pusty) {
            przejdz(q, Poswiata, wolne);
            q.save();
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.fillRect(granice, kPoswiata);
            q.restore();
        } else {
            // The union of all free stamps, cut to the target: only this much of the scratch
            // picture is cleared and copied.
            QRect zasieg;
            for (const Miejsce& m : wolne)
                zasieg |= m.gdzie;
            zasieg &= granice;
            // Kept between frames: a frame stamped straight onto the view does not wait for memory.
            if (poswiata_.width() < zasieg.width() || poswiata_.height() < zasieg.height())
                poswiata_ = QImage(zasieg.size().expandedTo(poswiata_.size()), QImage::Format_ARGB32_Premultiplied);
            const QRect czesc(QPoint(0, 0), zasieg.size());
            QPainter h(&poswiata_);
            h.setCompositionMode(QPainter::CompositionMode_Source);
            h.fillRect(czesc, Qt::transparent);
            h.setCompositionMode(QPainter::CompositionMode_SourceOver);
            // Shifts device coordinates so that the area's corner lands at the scratch picture's
            // origin.
            h.translate(-zasieg.topLeft());
            przejdz(h, Poswiata, wolne);
            h.end();
            q.save();
            // The opaque halo shape is laid on once at the halo alpha, so overlapping halos do not
            // darken one another.
            q.setOpacity(kPoswiata.alphaF());
            q.drawImage(zasieg.topLeft(), poswiata_, czesc);
            q.restore();
        }
    }
    // Same order as rysujLiniami: halos, teal crosses, grey crosses, dots.
    przejdz(q, Wolny, wolne);
    przejdz(q, Uzyty, uzyte);
    przejdz(q, Kropka, uzyte);
}

bool SiatkaSwiatlaPainter::uaktualnij(QImage& obraz, const SiatkiStrony& stara, const SiatkiStrony& nowa,
                                      const UkladStrony& uklad, qreal dpr)
{
    // A different layout of grids leaves the picture untouched and reports false.
    if (!nowa.tenSamRozklad(stara))
        return false;
    // Only points that turned used or free: their stamps' squares are cleared and stamped again
    // with everything that reaches into them, in the same order as the whole picture is.
    przygotujStemple(dpr);
    const QTransform naUrzadzenie = QTransform::fromScale(dpr, dpr);
    QRegion brudne;
    // Counting stops the patch before the picture is touched: the 201st change returns false.
    int zmian = 0;
    for (std::size_t k = 0; k < nowa.siatki.size(); ++k) {
        const SiatkaSwiatla* g = nowa.siatki[k];
        for (int i = 0; i < static_cast<int>(g->punkty.size()); ++i) {
            if (stara.uzyty(k, i) == nowa.uzyty(k, i))
                continue;
            if (++zmian > kMaksZmian)
                return false;
            const PunktPdf& p = g->punkty[static_cast<std::size_t>(i)];
            if (const auto m = miejsce(naUrzadzenie.map(uklad.naEkran(QPointF(p.x, p.y)))))
                brudne += m->gdzie.intersected(obraz.rect());
        }
    }
    // No changed stamp reaches the picture, so it is already right.
    if (brudne.isEmpty())
        return true;
    QPainter q(&obraz);
    // The clip confines both the clearing of the bounding box and the stamping to the dirty
    // squares.
    q.setClipRegion(brudne);
    q.setCompositionMode(QPainter::CompositionMode_Source);
    q.fillRect(brudne.boundingRect(), Qt::transparent);
    q.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // True because the squares were just cleared.
    stempluj(q, nowa, uklad, naUrzadzenie, brudne, true);
    return true;
}

void SiatkaSwiatlaPainter::rysujBezObrazu(QPainter& p, const SiatkiStrony& d, const UkladStrony& uklad)
{
    const QTransform naUrzadzenie = p.deviceTransform();
    const QPaintDevice* urzadzenie = p.device();
    const bool rastrowe = urzadzenie
                          && (urzadzenie->devType() == QInternal::Widget || urzadzenie->devType() == QInternal::Image
                              || urzadzenie->devType() == QInternal::Pixmap);
    // Stamps only hold for raster devices mapped by at most a translation; anything else gets
    // lines, limited to what shows.
    if (naUrzadzenie.type() > QTransform::TxTranslate || !rastrowe) {
        rysujLiniami(p, d, uklad, widocznaCzesc(p));
        return;
    }
    // The target in device pixels: the device's rectangle cut to the clip mapped onto the device.
    QRect cel(0, 0, p.device()->width(), p.device()->height());
    if (p.hasClipping())
        cel = cel.intersected(naUrzadzenie.mapRect(p.clipBoundingRect()).toAlignedRect());
    // The page on whole pixels, where a kept picture and the page's tiles go too.
    const QTransform naPiksele = QTransform::fromTranslate(qRound(naUrzadzenie.dx()), qRound(naUrzadzenie.dy()));
    p.save();
    // The stamps are placed by naPiksele in device pixels; save and restore give the caller its
    // transform back.
    p.resetTransform();
    stempluj(p, d, uklad, naPiksele, QRegion(cel), false);
    p.restore();
}

void SiatkaSwiatlaPainter::rysuj(QPainter& p, int strona, const UkladStrony& uklad)
{
    // No callback, no data or no grids: the page's kept picture is forgotten and nothing is drawn.
    const std::shared_ptr<const SiatkiStrony> d = dane ? dane(strona) : nullptr;
    if (!d || d->siatki.empty()) {
        obrazy_.zapomnij(strona);
        return;
    }
    // A page much larger than the view (deep zoom) is stamped where it shows: cheaper than a
    // picture of all of it at every new zoom.
    qint64 maks = 0;
    // The limit is the view's device pixels times kStronaDoWidoku: 1920 by 1080 at dpr 1 gives
    // 4,147,200; without a device it stays 0.
    if (const QPaintDevice* u = p.device()) {
        const double dpr = u->devicePixelRatioF();
        maks = static_cast<qint64>(kStronaDoWidoku * u->width() * dpr * u->height() * dpr);
    }
    const bool zObrazu = obrazy_.rysuj(
        p, strona, uklad, d,
        [&](QImage& obraz, qreal dpr) {
            // Stamped with pusty set, so the picture handed in has to be transparent.
            QPainter q(&obraz);
            stempluj(q, *d, uklad, QTransform::fromScale(dpr, dpr), QRegion(obraz.rect()), true);
        },
        [&](QImage& obraz, const std::shared_ptr<const SiatkiStrony>& stara, qreal dpr) {
            // Without the data the kept picture was drawn for, no patch is tried.
            return stara && uaktualnij(obraz, *stara, *d, uklad, dpr);
        },
        maks);
    // When no kept picture was painted, the crosses go straight onto the painter.
    if (!zObrazu)
        rysujBezObrazu(p, *d, uklad);
}
