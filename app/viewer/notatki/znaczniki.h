#pragma once
// Painting of notes on a page: the numbered mark with its voice badge and highlight ring, the
// photo thumbnail beside the pin, and the pending pin; plus the hit tests of the marks.

#include "app/model/rekordy.h"
#include "app/viewer/notatki/miniatury.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

inline constexpr double kSrednicaZnacznika = 26;
inline constexpr double kBadgeGlosu = 15;
inline constexpr double kPierscienOdstep = 9;
inline constexpr int kPodswietlenieMs = 1600;


// The mark centred at `srodek`; `srednica` 26 on the plan, 30 in the notes list.
void rysujZnacznik(QPainter& p, QPointF srodek, int64_t nr, const QColor& kolor, bool glos, bool podswietlony,
                   double srednica = kSrednicaZnacznika);
// The voice badge's box for a mark at `srodek`: at the circle's bottom-right, 3 pixels outside.
QRectF poleBadge(QPointF srodek, double srednica = kSrednicaZnacznika);
// A speaker glyph filling `pole`.
void rysujGlosnik(QPainter& p, const QRectF& pole, const QColor& kolor);
// The blue pending pin whose bottom centre sits at `punkt`.
void rysujPinezke(QPainter& p, QPointF punkt, double rozmiar = kSrednicaZnacznika);
// The thumbnail drawn into its screen rectangle with its grey border.
void rysujMiniature(QPainter& p, const QRectF& naEkranie, const Thumb& t, double skalaStrony);

bool trafiaZnacznik(QPointF srodek, QPointF punkt, bool glos, double srednica = kSrednicaZnacznika);
// The pending pin's box for a pin at `punkt`.
QRectF polePinezki(QPointF punkt, double rozmiar = kSrednicaZnacznika);

// One page of marks as the overlay draws them. The page mapping comes from the screen's layout.
struct StronaNotatek {
    int page = 1;
    int cwierciObrotu = 0;     // quarter turns of the page as shown
    double szerPdf = 0;        // unrotated page size in points
    double wysPdf = 0;
    double skala = 1;          // pixels per point
    double x0 = 0;             // lower-left corner of the page's box in stored coordinates
    double y0 = 0;
    std::function<QPointF(double x, double y)> naEkran;     // stored point → overlay offset
    std::function<QRectF(const QRectF& pdfGoraLewo)> prostokatNaEkran;
};

struct WidokNotatek {
    bool miniatury = true;
    double rozmiarMiniaturyPt = 120;
    std::optional<int64_t> podswietlona;   // note number
    std::function<bool(const Note&)> widoczna;
    const MiniaturyZdjec* cache = nullptr;
    // The cache's thumbnails copied for painting on another thread; read instead of `cache` when set.
    const QHash<QString, Thumb>* zdjecia = nullptr;
};

// Draws the thumbnails, then the marks in list order (later ones on top).
void rysujNotatkiStrony(QPainter& p, const QList<Note>& notatki, const StronaNotatek& s, const WidokNotatek& w);

// The pieces of that drawing, for redrawing a part of a page exactly as the whole is drawn.
bool notatkaNaStronie(const Note& n, const StronaNotatek& s, const WidokNotatek& w);
// The note's thumbnail, when thumbnails are shown and its photo has one.
const Thumb* miniaturaNotatki(const Note& n, const WidokNotatek& w);
std::optional<QRectF> prostokatMiniatury(const Note& n, const StronaNotatek& s, const WidokNotatek& w);
void rysujMiniatureNotatki(QPainter& p, const Note& n, const QRectF& naEkranie, const StronaNotatek& s,
                           const WidokNotatek& w);
void rysujZnacznikNotatki(QPainter& p, const Note& n, const StronaNotatek& s, const WidokNotatek& w);
// Every pixel a mark at `srodek` may touch, highlight ring included.
QRectF zasiegZnacznika(QPointF srodek);
// Every pixel a thumbnail drawn into `naEkranie` may touch.
QRectF zasiegMiniatury(const QRectF& naEkranie);

struct Trafienie {
    enum class Co { znacznik, miniatura } co = Co::znacznik;
    int indeks = -1;           // into the note list
};
// What a tap at `punkt` hits, topmost first: marks (and badges), then thumbnails.
std::optional<Trafienie> trafienieNaStronie(const QList<Note>& notatki, const StronaNotatek& s, const WidokNotatek& w,
                                            QPointF punkt);
