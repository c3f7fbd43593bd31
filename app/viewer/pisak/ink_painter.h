#pragma once
// The ink layer of a page: strokes with their name labels, the stroke in progress with its
// vertices and rubber band, the highlighted stroke with its glow, the vertex handles of a line in
// point edit and one length bubble. The page's strokes are kept as one picture (of the whole page
// or, deep in it, of a window around the view), brought up to date where strokes changed; a new
// zoom shows the old picture stretched while a worker draws it sharp, what is on screen first.
// The stroke in progress, the highlighted and the edited stroke and the aids are painted live
// over it.

#include "app/viewer/pisak/pisak.h"
#include "app/viewer/obrazy_stron.h"
#include "app/viewer/rysowanie_w_tle.h"
#include "app/viewer/tryby.h"
#include "app/viewer/warstwa_strony.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QRectF>
#include <QSet>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

// What is kept of each stroke: its bounds and its line simplified for each zoom step met, within
// a third of a pixel. Shared by the UI thread and the worker.
class GeometrieKresek {
public:
    struct Wynik {
        QRectF granice;  // stored coordinates
        std::shared_ptr<const PunktyKreski> linia;
    };
    Wynik dla(int64_t id, const PunktyKreski& pts, double skala);
    // Lets go of everything once far more strokes are kept than the plan has (`ile`).
    void przytnij(qsizetype ile);

private:
    struct Wpis {
        PunktyKreski zrodlo;
        QRectF granice;
        // The line at the tolerance of 2^key points, made when first asked for.
        std::map<int, std::shared_ptr<const PunktyKreski>> poziomy;
    };
    QMutex mutex_;
    QHash<int64_t, std::shared_ptr<Wpis>> wpisy_;
};

// What a page's picture of the strokes was drawn for.
struct UstawieniaObrazuKresek {
    int strona = 0;
    UkladStrony uklad;
    double dpr = 1;
    QFont czcionka;
    QSize piksele;  // of the whole page, as the uklad and dpr give them
    bool rowneProczSkali(const UstawieniaObrazuKresek& u) const;
    bool operator==(const UstawieniaObrazuKresek& u) const { return rowneProczSkali(u) && uklad.skala == u.uklad.skala; }
};

// The strokes of a page as one picture of a window of it (device pixels of the page as shown),
// those in `pominiete` left out. After a change only the area of the strokes changed, before and
// after, is painted again, exactly as the whole would be.
class ObrazKresek {
public:
    // `porzuc`, when given and set meanwhile (from another thread), stops the drawing: the
    // picture is then `przerwany` and must not be shown.
    static ObrazKresek narysuj(const QList<Stroke>& kreski, const QSet<int64_t>& pominiete,
                               const UstawieniaObrazuKresek& u, QRect okno, GeometrieKresek& geometrie,
                               const std::atomic<bool>* porzuc = nullptr);
    // Brings the picture up to date; true when anything was painted.
    bool uaktualnij(const QList<Stroke>& kreski, const QSet<int64_t>& pominiete, GeometrieKresek& geometrie);

    // Where the picture lies on the page as shown at `skala` (its own, or another for a stand-in).
    QRectF miejsce(double skala) const;
    const QImage& obraz() const { return obraz_; }
    QRect okno() const { return okno_; }
    const UstawieniaObrazuKresek& ustawienia() const { return u_; }
    qint64 piksele() const { return qint64(obraz_.width()) * obraz_.height(); }
    bool przerwany() const { return przerwany_; }

    // Above this many strokes changed at once, or this share of the picture, it is drawn anew.
    static constexpr int kMaksZmian = 256;
    static constexpr double kMaksUdzial = 0.5;

private:
    struct Wpis {
        int64_t id = 0;
        int indeks = 0;  // into kreski_
        QRectF zasieg;   // what the stroke and its label may paint, in page pixels
    };
    void rysujWszystko(GeometrieKresek& geometrie, const std::atomic<bool>* porzuc = nullptr);

    QImage obraz_;
    bool przerwany_ = false;
    UstawieniaObrazuKresek u_;
    QRect okno_;
    QList<Stroke> kreski_;  // the list drawn, held: any change of the plan's moves it elsewhere
    QSet<int64_t> pominiete_;
    std::vector<Wpis> wpisy_;  // the strokes of the page, in the order they are stacked
};

class InkPainter : public WarstwaStrony {
public:
    InkPainter(const PlanPisaka& plan, const Pisak& pisak, const TrybyWidoku& tryby, const SkalaZOdcinka* skala = nullptr)
        : plan_(plan), pisak_(pisak), tryby_(tryby), skala_(skala), geometrie_(std::make_shared<GeometrieKresek>())
    {
    }
    InkPainter(const InkPainter&) = delete;
    InkPainter& operator=(const InkPainter&) = delete;

    void rysuj(QPainter& p, int strona, const UkladStrony& uklad) override;

    // Asks the owner for another paint: a picture made away from the UI thread is ready.
    std::function<void()> odswiez;

    // Pictures of whole pages together stay within this many pixels; a page larger than that
    // (deep zoom) gets a picture of a window around what is on screen, within the second limit;
    // a screen larger than that is painted directly.
    static constexpr qint64 kMaksPikseliObrazu = 10'000'000;
    static constexpr qint64 kMaksPikseliOkna = 6'000'000;
    // A page with no picture to stand in and more points than this is not drawn on the UI
    // thread at all: the worker first draws it coarse (a sixteenth of the pixels at most, within
    // the second limit), which stands in while the sharp picture is drawn.
    static constexpr qint64 kMaksPunktowOdRazu = 2000;
    static constexpr qint64 kMaksPikseliZgrubnie = 1'000'000;
    // Without pictures at all: every stroke painted directly, as a document gets them (tests).
    bool bezObrazow = false;
    // True while a page's picture is being drawn away from the UI thread.
    bool pracuje() const { return tlo_.pracuje(); }
    // Blocks until that picture is drawn and takes it (tests, benchmarks).
    void czekaj() { tlo_.czekaj(); }
    // Whether the last frame showed the strokes at their zoom, not a picture of another one scaled.
    bool ostry() const { return ostry_; }
    // How many times a stand-in was stretched for the screen (tests).
    int rozciagniete() const { return rozciagniety_.rozciagniete(); }

    static double szerokoscPx(double szerokosc, double skala);
    // The dashes of the rubber band from `a` to `b` (screen pixels): 5 long every 9, the last
    // cut at the end; none under half a pixel.
    static QVector<QLineF> kreskiGumki(QPointF a, QPointF b);

    // Boxes placed by the rules of labels and bubbles, for a text of `rozmiar` near `punkt`
    // on an overlay of `obszar`.
    static QRectF pudelkoEtykiety(QSizeF tekst, QPointF punkt, QSizeF obszar);
    static QRectF pudelkoDymka(QSizeF tekst, QPointF punkt, QSizeF obszar);

private:
    struct Obraz {
        ObrazKresek obraz;
        quint64 uzyty = 0;
        qint64 piksele() const { return obraz.piksele(); }
    };
    // The picture the worker is drawing.
    struct Zlecony {
        int strona = 0;
        double skala = 0;
        double dpr = 1;
        QRect okno;
        bool zgrubny = false;
    };
    struct Pokrycie {
        QRectF pokryte;        // the part of the page (its pixels as shown) the picture covered
        bool czekaj = false;   // nothing else is painted: the page waits for its coarse picture
    };
    // Paints the strokes from the page's picture.
    Pokrycie rysujZObrazu(QPainter& p, const QList<Stroke>& kreski, const QSet<int64_t>& pominiete,
                          UstawieniaObrazuKresek u, const QRectF& widoczne);
    // Orders the picture of `okno` unless the worker is busy; a picture being drawn that no
    // longer shows what is on screen (`widac`) is given up, and the next paint orders again.
    void zamow(const QList<Stroke>& kreski, const QSet<int64_t>& pominiete, const UstawieniaObrazuKresek& u, QRect okno,
               QRect widac, bool zgrubny = false);
    void zamowZgrubny(const QList<Stroke>& kreski, const QSet<int64_t>& pominiete, const UstawieniaObrazuKresek& u);
    void przyjmij(ObrazKresek&& o);

    const PlanPisaka& plan_;
    const Pisak& pisak_;
    const TrybyWidoku& tryby_;
    const SkalaZOdcinka* skala_;
    std::shared_ptr<GeometrieKresek> geometrie_;
    QHash<int, Obraz> obrazy_;     // per page, of the whole page
    QHash<int, Obraz> okna_;       // per page, of a window of it
    QHash<int, ChcianyObraz> chciane_;  // per page, what its last paint showed
    RozciagnietyObraz rozciagniety_;    // the stand-in on screen
    quint64 klatka_ = 0;
    bool ostry_ = true;
    Zlecony zlecony_;
    std::shared_ptr<std::atomic<bool>> porzuc_;
    // Declared last: destroyed first, it waits for the worker before the rest goes.
    RysowanieWTle<ObrazKresek> tlo_;
};

QColor kolorArgb(qint64 argb);
// The affine map from stored coordinates to the page as shown.
QTransform przeksztalcenie(const UkladStrony& u);
