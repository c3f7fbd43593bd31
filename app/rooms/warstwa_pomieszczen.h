#pragma once
// The room layer of a page: outlines with fills and labels, the outline being drawn with its
// mouse preview, the vertex-editing aids and the points of the scale segment. It paints from
// the snapshot it is given each frame. The rooms are kept as one picture of the page, as the
// notes and the ink are, brought up to date only where something changed (a room, the highlight,
// a dragged corner); the editing aids, the scale points and the outline in progress are painted
// live over it.

#include "app/rooms/obraz_pomieszczen.h"
#include "app/viewer/obrazy_stron.h"
#include "app/viewer/rysowanie_w_tle.h"
#include "app/viewer/warstwa_strony.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

// The label lines of a room: name, the parameters line (when any), the area (with a scale).
QStringList linieEtykiety(const Pomieszczenie& p, std::optional<double> skalaPtNaMetr);
// The dashes from the last corner towards the mouse, as (from, to) distances in pixels.
std::vector<std::pair<double, double>> kreskiPodgladu(double odlegloscPx);

// Label pictures by what they show (text, colour, pixel ratio, width). A value: copies share the
// pictures, so that a worker can take one and hand back what it added.
class EtykietyPomieszczen {
public:
    const QImage& obraz(const Pomieszczenie& p, std::optional<double> skala, double pole, double maksSzer, double dpr);
    // Takes the labels `inne` has and this one has not.
    void dolacz(const EtykietyPomieszczen& inne);
    void nastepnaKlatka() { ++klatka_; }

private:
    struct Etykieta {
        QStringList linie;
        bool zPolem = false;
        double naturalna = 0;  // the widest line unbroken, in pixels
        int limit = 0;         // the width the picture was broken at, 0 for none
        QImage obraz;
        quint64 uzyta = 0;
    };
    QHash<QString, Etykieta> etykiety_;
    quint64 klatka_ = 0;
};

// What is kept of outlines with many corners: the bounds, centre and area, and the outline
// simplified for each zoom step met. Shared by the UI thread and the worker.
class GeometrieObrysow {
public:
    // Outlines of more corners than this are drawn simplified.
    static constexpr int kProg = 400;
    struct Wynik {
        ObrysPdf granice;
        PunktPdf srodek;
        double pole = 0;
        std::shared_ptr<const Wspolrzedne> uproszczony;  // none: draw the outline itself
    };
    // The bounds, centre and area of `pts`, and the outline to draw at `skala` pixels a point:
    // one off by less than a third of a pixel.
    Wynik dla(int64_t id, const Wspolrzedne& pts, double skala);

private:
    struct Wpis {
        Wspolrzedne zrodlo;
        ObrysPdf granice;
        PunktPdf srodek;
        double pole = 0;
        // The outline at the tolerance of 2^key points, made when first asked for.
        std::map<int, std::shared_ptr<const Wspolrzedne>> poziomy;
    };
    QMutex mutex_;
    QHash<int64_t, std::shared_ptr<Wpis>> wpisy_;
};

// What a page's picture of the rooms was drawn for.
struct UstawieniaObrazuPokoi {
    int strona = 0;
    UkladStrony uklad;
    double dpr = 1;
    std::optional<double> skalaPtNaMetr;
    QSize piksele;  // of the whole page, as the uklad and dpr give them
    bool rowneProczSkali(const UstawieniaObrazuPokoi& u) const;
    bool operator==(const UstawieniaObrazuPokoi& u) const { return rowneProczSkali(u) && uklad.skala == u.uklad.skala; }
};

// What of the snapshot besides the list changes how a room looks: the highlight and the outline
// of the room in edit while a corner moves.
struct StanPokoi {
    std::optional<int64_t> podswietlone;
    std::optional<int64_t> edytowane;
    std::optional<Wspolrzedne> obrysEdytowanego;
    const Wspolrzedne& pts(const Pomieszczenie& p) const
    {
        return edytowane && p.id == *edytowane && obrysEdytowanego ? *obrysEdytowanego : p.pts;
    }
    bool swieci(const Pomieszczenie& p) const { return podswietlone && p.id == *podswietlone; }
    friend bool operator==(const StanPokoi&, const StanPokoi&) = default;
};

// The rooms of a page as one picture, of the whole page or, when that would be too large, of a
// window of it (device pixels of the page as shown). After a change only the area of the rooms
// changed, before and after, is painted again, exactly as the whole would be.
class ObrazPokoi {
public:
    static ObrazPokoi narysuj(const QList<Pomieszczenie>& pokoje, const StanPokoi& stan, const UstawieniaObrazuPokoi& u,
                              QRect okno, EtykietyPomieszczen& etykiety, GeometrieObrysow& geometrie);
    // Brings the picture up to date with the list and the state; true when anything was painted.
    bool uaktualnij(const QList<Pomieszczenie>& pokoje, const StanPokoi& stan, EtykietyPomieszczen& etykiety,
                    GeometrieObrysow& geometrie);

    // Where the picture lies on the page as shown at `skala` (its own, or another for a stand-in).
    QRectF miejsce(double skala) const;
    const QImage& obraz() const { return obraz_; }
    QRect okno() const { return okno_; }
    const UstawieniaObrazuPokoi& ustawienia() const { return u_; }
    qint64 piksele() const { return qint64(obraz_.width()) * obraz_.height(); }

    // Above this many rooms changed at once, or this share of the picture, it is drawn anew.
    static constexpr int kMaksZmian = 64;
    static constexpr double kMaksUdzial = 0.5;

private:
    struct Wpis {
        int64_t id = 0;
        int indeks = 0;  // into pokoje_
        QRectF obrys;     // what its fill and walls may paint, in page pixels
        QRectF etykieta;  // where its label is
        bool swieci = false;
    };
    void rysujWszystko(EtykietyPomieszczen& etykiety, GeometrieObrysow& geometrie);

    QImage obraz_;
    UstawieniaObrazuPokoi u_;
    QRect okno_;
    QList<Pomieszczenie> pokoje_;  // the list drawn, held: any change of the plan's moves it elsewhere
    StanPokoi stan_;
    std::vector<Wpis> wpisy_;  // the rooms of the page, in the order they are stacked
};

class WarstwaPomieszczen : public WarstwaStrony {
public:
    WarstwaPomieszczen();
    WarstwaPomieszczen(const WarstwaPomieszczen&) = delete;
    WarstwaPomieszczen& operator=(const WarstwaPomieszczen&) = delete;

    // Read at each paint; the owner only has to ask for a redraw.
    std::function<const ObrazPomieszczen*()> obraz;
    // Asks the owner for another paint: a picture made away from the UI thread is ready.
    std::function<void()> odswiez;

    void rysuj(QPainter& p, int strona, const UkladStrony& uklad) override;

    // The same painting with the snapshot given (tests, benchmarks).
    void rysuj(QPainter& p, const ObrazPomieszczen& o, int strona, const UkladStrony& uklad);

    // Pictures of whole pages together stay within this many pixels; a page larger than that
    // (deep zoom) gets a picture of a window around what is on screen, within the second limit;
    // a screen larger than that is painted directly.
    static constexpr qint64 kMaksPikseliObrazu = 10'000'000;
    static constexpr qint64 kMaksPikseliOkna = 6'000'000;
    // Without pictures at all: every room painted directly, as a document gets them (tests).
    bool bezObrazow = false;

    // True while a page's picture is being drawn for a new zoom.
    bool pracuje() const { return tlo_.pracuje(); }
    // Blocks until that picture is drawn and takes it (tests, benchmarks).
    void czekaj() { tlo_.czekaj(); }
    // Whether the last frame showed the rooms at their zoom, not a picture of another one scaled.
    bool ostry() const { return ostry_; }

private:
    struct Obraz {
        ObrazPokoi obraz;
        quint64 uzyty = 0;
        qint64 piksele() const { return obraz.piksele(); }
    };
    struct Wynik {
        ObrazPokoi obraz;
        EtykietyPomieszczen etykiety;
    };
    // Paints the rooms from the page's picture; gives the part of the page (in its pixels as
    // shown) the picture covered.
    QRectF rysujZObrazu(QPainter& p, const ObrazPomieszczen& o, const StanPokoi& stan, UstawieniaObrazuPokoi u,
                        const QRectF& widoczne);
    void zamow(const QList<Pomieszczenie>& pokoje, const StanPokoi& stan, const UstawieniaObrazuPokoi& u, QRect okno);
    void przyjmij(Wynik&& w);

    EtykietyPomieszczen etykiety_;
    std::shared_ptr<GeometrieObrysow> geometrie_;
    QHash<int, Obraz> obrazy_;  // per page, of the whole page
    QHash<int, Obraz> okna_;    // per page, of a window of it
    QHash<int, ChcianyObraz> chciane_;  // per page, what its last paint showed
    quint64 klatka_ = 0;
    bool ostry_ = true;
    // Declared last: destroyed first, it waits for the worker before the rest goes.
    RysowanieWTle<Wynik> tlo_;
};
