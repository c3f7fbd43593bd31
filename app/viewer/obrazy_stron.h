#pragma once
// Pictures of whole pages as shown, kept by the layers whose drawing of a page changes only with
// their own data and the page's transform: a pan, or a redraw for another layer, copies the kept
// picture; a new zoom, rotation, device ratio or change of the data draws it anew.

#include "app/viewer/uklad_strony.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Device pixels of a picture of the whole page for this frame; none when the frame cannot use
// one: painting elsewhere than on screen or into an image (a printer, a recording), through more
// than a translation, or a page of more than `maksPikseli`.
std::optional<QSize> pikseleObrazuStrony(const QPainter& p, const UkladStrony& u, qint64 maksPikseli);
// Whether two transforms of a page give the same picture.
bool tenSamUklad(const UkladStrony& a, const UkladStrony& b);

// A picture drawn at another zoom, stretched over `cel` (the page as shown, or the part of it the
// picture covers), as the tiles' preview is.
void rysujZastepczy(QPainter& p, const QRectF& cel, const QImage& obraz);

// A picture of a page drawn at another zoom, standing in on screen until the sharp one comes:
// only what is on screen is stretched, pixel by nearest pixel as the tiles' preview is, into a
// picture of the screen kept for the frames after it, which then cost a plain copy. One
// stretched at a time; it follows its source (a picture painted on since is stretched anew).
class RozciagnietyObraz {
public:
    // Paints `obraz`, drawn of the window `okno` (device pixels of the page as shown at zoom
    // `skalaObrazu`), stretched to zoom `skala`, where `widac` (device pixels of the page as
    // shown at `skala`) is on screen; `dpr` is the ratio of both. The buffer stays once the
    // sharp picture is there: the next zoom's first frame writes into pages already mapped.
    void rysuj(QPainter& p, const QImage& obraz, QRect okno, double skalaObrazu, double skala, QRect widac, qreal dpr);
    // Makes the buffer ready for a screen of `piksele` (its memory written once), away from a
    // frame: the first stretch then costs no fresh memory.
    void przygotuj(QSize piksele);
    // How many times a picture was stretched (tests).
    int rozciagniete() const { return rozciagniete_; }

private:
    struct Klucz {
        qint64 zrodlo = 0;  // the source's cacheKey: it changes when the source is painted on
        QRect okno;
        double skalaObrazu = 0;
        double skala = 0;
        QRect widac;
        qreal dpr = 0;
        bool operator==(const Klucz&) const = default;
    };
    Klucz klucz_;
    QImage bufor_;  // its top-left corner at widac's; of the largest screen met
    int rozciagniete_ = 0;
};

// The window of the page (device pixels of the page as shown, `strona` in all) a picture is drawn
// for: the whole page when it has at most `maksStrony` pixels, else what is on screen (`widac`)
// with as much around it as `maksOkna` allows (up to half a screen each way); none when the
// screen alone is larger than that.
std::optional<QRect> oknoObrazu(QSize strona, QRect widac, qint64 maksStrony, qint64 maksOkna);
// Where a layer's picture of a page stands this frame, in device pixels of the page as shown:
// the whole page, what is on screen of it (`widoczne` in the page's logical pixels) and the
// window to draw (`oknoObrazu`); none when the frame cannot use a picture.
struct MiejsceObrazu {
    QSize strona;
    QRect widac;
    QRect okno;
};
std::optional<MiejsceObrazu> miejsceObrazu(const QPainter& p, const UkladStrony& u, qreal dpr, const QRectF& widoczne,
                                           qint64 maksStrony, qint64 maksOkna);
// Whether what is on screen lies far enough inside the window for a few more steps of panning.
bool gleboko(QRect okno, QRect widac, QSize strona);
// The line of points (x, y pairs) with only the points needed to stay within `tolerancja` of it
// (the units of the coordinates): every point dropped lies that close to the segment kept in its
// place. A closed outline keeps its first and last point as they are.
std::vector<double> uproscObrys(const std::vector<double>& pts, double tolerancja);

// For layers that keep their pages' pictures themselves (a QHash by page whose entries have
// `piksele()` and `uzyty`): the pictures drawn longest ago go first once together they pass
// `maksPikseli`; page `strona` stays.
template <typename Mapa>
void ograniczObrazy(Mapa& obrazy, int strona, qint64 maksPikseli)
{
    for (;;) {
        qint64 razem = 0;
        auto najstarszy = obrazy.end();
        for (auto it = obrazy.begin(); it != obrazy.end(); ++it) {
            razem += it->piksele();
            if (it.key() != strona && (najstarszy == obrazy.end() || it->uzyty < najstarszy->uzyty))
                najstarszy = it;
        }
        if (razem <= maksPikseli || najstarszy == obrazy.end())
            return;
        obrazy.erase(najstarszy);
    }
}

// For layers that keep a page's picture of the whole page or of a window of it (entries with
// `obraz` and `uzyty`; `obraz` gives `ustawienia()` with `uklad` and `rowneProczSkali`,
// `miejsce(skala)` and `okno()`).

// What a page's last paint showed: its zoom and the device pixels of the page on screen.
struct ChcianyObraz {
    double skala = 0;
    QRect widac;
};

// The picture of another zoom (or place) that best stands in for page `strona` shown with `u`
// where `widoczne` (the page as shown) is on screen: one that covers the screen, at the zoom
// nearest to this one; none when no picture of the same page, turn and device ratio meets it.
template <class Wpis, class Ustawienia>
Wpis* zastepczyObraz(std::initializer_list<QHash<int, Wpis>*> mapy, int strona, const Ustawienia& u, const QRectF& widoczne)
{
    Wpis* zastepczy = nullptr;
    double najlepszy = 0;
    for (QHash<int, Wpis>* m : mapy) {
        const auto j = m->find(strona);
        if (j == m->end() || !j->obraz.ustawienia().rowneProczSkali(u))
            continue;
        const QRectF miejsce = j->obraz.miejsce(u.uklad.skala);
        if (!miejsce.intersects(widoczne))
            continue;
        const double ocena = (miejsce.adjusted(-1, -1, 1, 1).contains(widoczne) ? 100.0 : 0.0) -
                             std::abs(std::log(j->obraz.ustawienia().uklad.skala / u.uklad.skala));
        if (!zastepczy || ocena > najlepszy) {
            zastepczy = &*j;
            najlepszy = ocena;
        }
    }
    return zastepczy;
}

// Takes a picture drawn away from the UI thread for page `strona` (of `piksele` as a whole)
// into `moje`, unless the page's picture there already shows what is wanted (`c`) and the new
// one does not; the pictures together stay within `maksPikseli`.
template <class Wpis, class Obraz>
void przyjmijObraz(QHash<int, Wpis>& moje, int strona, Obraz&& o, const ChcianyObraz& c, QSize piksele, quint64 klatka,
                   qint64 maksPikseli)
{
    const auto pasuje = [&](const auto& k) {
        return k.ustawienia().uklad.skala == c.skala && k.okno().contains(c.widac) && gleboko(k.okno(), c.widac, piksele);
    };
    auto it = moje.find(strona);
    if (it != moje.end() && pasuje(it->obraz) && !pasuje(o))
        return;
    if (it == moje.end())
        it = moje.insert(strona, Wpis{});
    it->obraz = std::forward<Obraz>(o);
    it->uzyty = klatka;
    ograniczObrazy(moje, strona, maksPikseli);
}

// One layer's kept pages. `Klucz` is what the picture shows besides the transform; the layer
// keeps in it whatever tells a change (a held list, a shared snapshot), compared with ==.
template <class Klucz>
class ObrazyStron {
public:
    // All pictures of the layer together stay within this many pixels; pages drawn longest ago
    // are let go first.
    static constexpr qint64 kMaksPikseli = 10'000'000;

    // `odDrugiejKlatki`: a page shown at a transform other than its last frame's is painted
    // without a picture (`rysuj` answers false), and the picture is drawn at the next frame of
    // that transform: a zoom or turn in progress does not draw pictures it would drop at once.
    explicit ObrazyStron(bool odDrugiejKlatki = false) : odDrugiejKlatki_(odDrugiejKlatki) {}

    // Paints the page from its kept picture, first drawing it with `narysuj(QImage&, qreal dpr)`
    // when it was made for another key, transform or device ratio. `narysuj` gets a transparent
    // picture of the page's device pixels, ratio 1, origin at the page's top-left corner; the
    // ratio is set after. False, with nothing painted and the page's picture let go, when this
    // frame cannot use a picture (`pikseleObrazuStrony` with `maksStrony`).
    template <class F>
    bool rysuj(QPainter& p, int strona, const UkladStrony& u, const Klucz& klucz, F&& narysuj)
    {
        return rysuj(p, strona, u, klucz, narysuj, [](QImage&, const Klucz&, qreal) { return false; });
    }
    // The same, but a picture of the same transform made for another key is first offered to
    // `uaktualnij(QImage&, const Klucz& stary, qreal dpr)` (picture at ratio 1 while it runs),
    // which brings it up to date and answers true, or answers false to have it drawn anew.
    template <class F, class G>
    bool rysuj(QPainter& p, int strona, const UkladStrony& u, const Klucz& klucz, F&& narysuj, G&& uaktualnij,
               qint64 maksStrony = kMaksPikseli)
    {
        const std::optional<QSize> piksele = pikseleObrazuStrony(p, u, std::min(maksStrony, kMaksPikseli));
        if (!piksele) {
            zapomnij(strona);
            return false;
        }
        const qreal dpr = p.device()->devicePixelRatioF();
        ++klatka_;
        Ostatni& ostatni = ostatnie_[strona];
        const bool nowyUklad = !ostatni.byl || !tenSamUklad(ostatni.uklad, u) || ostatni.dpr != dpr;
        ostatni = Ostatni{true, u, dpr};
        auto it = wpisy_.find(strona);
        const bool tenSamObraz = it != wpisy_.end() && tenSamUklad(it->second.uklad, u) && it->second.dpr == dpr
                                 && it->second.obraz.size() == *piksele;
        if (tenSamObraz && !(it->second.klucz == klucz)) {
            Wpis& w = it->second;
            w.obraz.setDevicePixelRatio(1);
            const bool uaktualniony = uaktualnij(w.obraz, std::as_const(w.klucz), dpr);
            w.obraz.setDevicePixelRatio(dpr);
            if (uaktualniony) {
                w.klucz = klucz;
                ++uaktualnione_;
            }
        }
        if (!tenSamObraz || !(it->second.klucz == klucz)) {
            if (it != wpisy_.end())
                wpisy_.erase(it);
            if (odDrugiejKlatki_ && nowyUklad)
                return false;
            zrobMiejsce(qint64(piksele->width()) * piksele->height());
            Wpis w{QImage(*piksele, QImage::Format_ARGB32_Premultiplied), klucz, u, dpr, 0};
            w.obraz.fill(Qt::transparent);
            narysuj(w.obraz, dpr);
            w.obraz.setDevicePixelRatio(dpr);
            it = wpisy_.insert_or_assign(strona, std::move(w)).first;
            ++narysowane_;
        }
        it->second.uzyty = klatka_;
        p.drawImage(QPointF(0, 0), it->second.obraz);
        return true;
    }

    void zapomnij(int strona)
    {
        wpisy_.erase(strona);
        ostatnie_.erase(strona);
    }
    std::size_t ile() const { return wpisy_.size(); }
    // How many pictures were drawn whole, and how many brought up to date, so far (tests).
    int narysowane() const { return narysowane_; }
    int uaktualnione() const { return uaktualnione_; }

private:
    struct Wpis {
        QImage obraz;
        Klucz klucz;
        UkladStrony uklad;
        qreal dpr = 1;
        quint64 uzyty = 0;
    };

    void zrobMiejsce(qint64 potrzeba)
    {
        for (;;) {
            qint64 razem = potrzeba;
            auto najstarszy = wpisy_.end();
            for (auto it = wpisy_.begin(); it != wpisy_.end(); ++it) {
                razem += qint64(it->second.obraz.width()) * it->second.obraz.height();
                if (najstarszy == wpisy_.end() || it->second.uzyty < najstarszy->second.uzyty)
                    najstarszy = it;
            }
            if (razem <= kMaksPikseli || najstarszy == wpisy_.end())
                return;
            wpisy_.erase(najstarszy);
        }
    }

    struct Ostatni {
        bool byl = false;
        UkladStrony uklad;
        qreal dpr = 1;
    };

    bool odDrugiejKlatki_ = false;
    std::map<int, Wpis> wpisy_;
    std::map<int, Ostatni> ostatnie_;  // each page's transform at its last frame
    quint64 klatka_ = 0;
    int narysowane_ = 0;
    int uaktualnione_ = 0;
};
