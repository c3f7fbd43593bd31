#pragma once
// One tool of the plan screen (notes, text selection, pen, rooms, measurement …). The page view
// hands it input already on a page: the page number, the point in stored coordinates and the
// page's layout at the current zoom. The tool paints its own overlay layers and tells the view
// whether it may pan. The host (host_narzedzi.h) offers each event to the tools by priority.

#include "app/viewer/tryby.h"
#include "app/viewer/uklad_strony.h"
#include "app/viewer/warstwa_strony.h"

#include <QPoint>
#include <QPointF>
#include <QVector>

#include <functional>

class QKeyEvent;
class HostNarzedzi;

enum class RodzajZdarzenia {
    Wcisniecie,        // a button or finger went down
    Ruch,              // moved with a button down (a drag); goes to the tool that took the press
    Puszczenie,        // the button or finger came up
    Stukniecie,        // a short press without travel, after its release (also the middle button)
    DlugieNacisniecie, // held in place for the long-press time
    KlikWtorny,        // right button or the platform's context gesture
    Najechanie,        // the mouse moved with no button down
    Anulowanie,        // the gesture was taken away (touch cancel, the view lost the pointer)
};

enum class UrzadzenieWejscia { Mysz, Dotyk, Rysik };

// One input event on a page. Stored coordinates: PDF user space of the page before any
// rotation, origin bottom-left, y up, 1/72 inch per unit.
struct ZdarzenieStrony {
    RodzajZdarzenia rodzaj = RodzajZdarzenia::Stukniecie;
    int strona = 0;                // 1-based; the page of a drag stays the one it started on
    QPointF punkt;                 // stored coordinates (also outside the page during a drag)
    bool naStronie = false;        // the pointer is inside the page's visible box
    UkladStrony uklad;             // the page as shown now; uklad.skala = view pixels per point
    QPointF punktWidoku;           // view pixels, for pixel tolerances and menus
    QPoint globalny;               // screen position, for pop-ups
    UrzadzenieWejscia urzadzenie = UrzadzenieWejscia::Mysz;
    bool przyciskRysika = false;   // the stylus barrel button is held
    Qt::MouseButton przycisk = Qt::NoButton;   // the button that went down or up
    Qt::MouseButtons przyciski;                // buttons held now
    Qt::KeyboardModifiers modyfikatory;
    bool naNiezaznaczonymTekscie = false;      // on PDF text that is not selected

    // Pixels on screen as a distance in stored points, for tolerances given in pixels.
    double pikseleNaPunkty(double piksele) const { return uklad.skala > 0 ? piksele / uklad.skala : piksele; }
};

// Where a layer lies among the overlays of a page, bottom first (later ones on top).
namespace MiejsceWarstwy {
constexpr int Zaznaczenie = 50;          // the text selection's highlight, right on the page
constexpr int Tusz = 100;                // ink strokes and measured lines
constexpr int Pomieszczenia = 200;       // room outlines, fills, labels, scale points
constexpr int SiatkaSwiatla = 300;       // light grid
constexpr int WejsciePomieszczen = 400;  // the rooms tool's input aids
constexpr int InneNarzedzia = 500;       // input layers of the other tools (pen, measurement)
constexpr int Miniatury = 600;           // note photo thumbnails
constexpr int Notatki = 700;             // note marks, then the pending pin
} // namespace MiejsceWarstwy

// Who gets an event first: higher first. By default a tool's input follows where its layer
// lies, so what is drawn on top answers first.
namespace PriorytetNarzedzia {
constexpr int Zaznaczenie = 50;
constexpr int Pomieszczenia = 400;
constexpr int Pisak = 500;
constexpr int Pomiar = 650;
constexpr int Notatki = 700;
} // namespace PriorytetNarzedzia

// The steps a mode switch asks of the tools, one per field of SkutkiPrzelaczenia.
enum class Skutek {
    ResetEdycjiWierzcholkow,
    WylaczPomiar,
    KoniecEdycjiLinii,
    WyczyscHover,
    ZakonczLamanaCicho,
    PokazObrysy,
    ZamknijEdytowanePomieszczenie,
    ZapiszInkPunktowo,
};
// The steps set in `s`, in declaration order.
QVector<Skutek> skutkiWlaczone(const SkutkiPrzelaczenia& s);

struct WarstwaNarzedzia {
    int miejsce = MiejsceWarstwy::InneNarzedzia;
    WarstwaStrony* warstwa = nullptr;
};

class NarzedziePlanu {
public:
    NarzedziePlanu() = default;
    virtual ~NarzedziePlanu();
    NarzedziePlanu(const NarzedziePlanu&) = delete;
    NarzedziePlanu& operator=(const NarzedziePlanu&) = delete;

    // Higher answers first; see PriorytetNarzedzia.
    virtual int priorytet() const = 0;

    // True when the tool took the event. A tool that takes a press gets the moves and the
    // release of that gesture, and the view does not pan meanwhile.
    virtual bool zdarzenie(const ZdarzenieStrony&) { return false; }
    // A key while the page view has focus; true when taken.
    virtual bool klawisz(const QKeyEvent&) { return false; }
    // Drops what the tool is in the middle of (a polyline, an outline, a selection …); true
    // when there was something to drop.
    virtual bool anuluj() { return false; }
    // False while the tool owns drags, so the plan stays still under it.
    virtual bool pozwalaPrzesuwac() const { return true; }

    // The tool's overlay layers on page `strona` (1-based); painted in MiejsceWarstwy order.
    virtual QVector<WarstwaNarzedzia> warstwy(int /*strona*/) { return {}; }

    // The mode switch's steps this tool carries out; each set step reaches every tool that
    // names it here, through `skutek`.
    virtual QVector<Skutek> obslugiwaneSkutki() const { return {}; }
    virtual void skutek(Skutek, const SkutkiPrzelaczenia&) {}
    // After every switch, with the modes as they are now.
    virtual void trybyZmienione(const TrybyWidoku&) {}

    HostNarzedzi* host() const { return host_; }

protected:
    // Asks the view for a repaint of the overlays.
    void odswiez();

private:
    friend class HostNarzedzi;
    HostNarzedzi* host_ = nullptr;
};
