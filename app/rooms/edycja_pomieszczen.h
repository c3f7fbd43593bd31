#pragma once
// Drawing and editing room outlines on the plan, without any widget: the outline in progress,
// vertex editing, the previews under the mouse, and what each gesture asks the screen to do.
// The rooms themselves stay in the plan; every change comes back as an answer to carry out.

#include "app/rooms/indeks_przyciagania.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Distances in screen pixels; divided by the page zoom they become PDF points.
namespace progi_pomieszczen {
constexpr double kZamkniecie = 16;      // a tap this near the first corner closes the outline
constexpr double kStukSciana = 10;      // a tap this near a wall opens that room
constexpr double kKontekstSciana = 12;  // a right click this near a wall finds the room
constexpr double kPrzyciaganie = 14;    // snap radius of new and dragged corners and of the preview
constexpr double kChwyt = 22;           // grab radius of a corner
constexpr double kScianaDodawania = 14; // wall radius when adding a corner
constexpr double kRuchPodgladu = 2;     // previews moving less than this are not redrawn
} // namespace progi_pomieszczen

// A distance of `px` screen pixels in PDF points at `zoom` pixels per point (≤ 0 counts as 1).
double progPunktow(double px, double zoom);

constexpr int kMaksOstatnichOznaczen = 12;
// The recent designations as stored, made fit to show: trimmed, no blanks, no repeats, at most 12.
QStringList ostatnieOznaczenia(const QStringList& zapisane);
// The recent designations after an answer: the answer first, no repeats, at most 12.
QStringList ostatnieOznaczenia(const QStringList& dotad, const QString& odpowiedz);

// A point with the room that holds it (snapped onto its corner or wall), if any.
struct PunktZPokojem {
    PunktPdf punkt;
    std::optional<int64_t> pokoj;
    friend bool operator==(const PunktZPokojem&, const PunktZPokojem&) = default;
};

// One outline replaced by another: a single undoable change of the plan.
struct ZmianaObrysu {
    int64_t id = 0;
    Wspolrzedne przed;
    Wspolrzedne po;
};

// What a gesture asks of the screen; everything empty means nothing to do.
struct OdpowiedzEdycji {
    QString komunikat;
    bool przerysuj = false;
    bool pytajOOznaczenie = false;             // the outline may close: ask for the designation
    std::optional<int64_t> dialogPomieszczenia; // open the room dialog
    std::optional<int64_t> menuPomieszczenia;   // open the room menu at the pointer
    std::optional<ZmianaObrysu> zmiana;         // carry out as one change of the plan, then save
    bool zapisz = false;                        // queue the save although nothing changed here
    bool pokazObrysy = false;                   // outlines were hidden and must be shown
    bool trybPomieszczen = false;               // the rooms mode must be on
    std::optional<int64_t> skokDo;              // bring the room into view, keeping the zoom
};

class EdycjaPomieszczen {
public:
    // `pomieszczenia` gives the plan's rooms as they are now.
    explicit EdycjaPomieszczen(std::function<const QList<Pomieszczenie>&()> pomieszczenia);

    // The plan's rooms changed (any edit, undo, import): the index is rebuilt on next use, and
    // vertex editing ends when its room is gone.
    void pomieszczeniaZmienione();

    // ---- state, read by the layer and the bars ----
    bool obrysyWidoczne() const { return widoczne_; }
    const std::vector<PunktPdf>& obrys() const { return obrys_; }
    int stronaObrysu() const { return stronaObrysu_; }
    std::optional<int64_t> podswietlone() const { return podswietlone_; }
    std::optional<int64_t> edytowane() const { return edytowane_; }
    int aktywnyWierzcholek() const { return aktywny_; }
    bool dodawanie() const { return dodawanie_; }
    const std::optional<PunktZPokojem>& znacznikPrzyciagniecia() const { return znacznik_; }
    const std::optional<PunktPdf>& podgladDodania() const { return podgladDodania_; }
    const std::optional<PunktZPokojem>& hover() const { return hover_; }
    // The edited room's corners as they are now, the drag included; nullptr when none.
    const Wspolrzedne* obrysEdytowanego() const;
    const Pomieszczenie* pokoj(int64_t id) const;

    void podswietl(std::optional<int64_t> id) { podswietlone_ = id; }
    void ustawWidoczne(bool w) { widoczne_ = w; }

    // ---- gestures on a page; q in PDF points, zoom in screen pixels per point ----
    // A tap: adds a corner in the add mode of vertex editing, else the room tap.
    OdpowiedzEdycji stukniecie(int page, PunktPdf q, double zoom);
    OdpowiedzEdycji kontekst(int page, PunktPdf q, double zoom);
    OdpowiedzEdycji ruchMyszy(int page, PunktPdf q, double zoom);
    OdpowiedzEdycji chwyc(int page, PunktPdf q, double zoom);
    OdpowiedzEdycji przeciagnij(int page, PunktPdf q, double zoom);
    OdpowiedzEdycji pusc();

    // ---- the bars' buttons ----
    OdpowiedzEdycji cofnijPunkt();
    OdpowiedzEdycji anuluj();
    OdpowiedzEdycji zamknij();
    // After the designation dialog: the new room, or none when the outline is gone meanwhile.
    // The outline ends; `komunikat` gets the message to show.
    std::optional<Pomieszczenie> utworz(const QString& oznaczenie, int64_t id, int rgb, int64_t ts, QString* komunikat);
    OdpowiedzEdycji otworzEdycje(int64_t id, bool dodawanie);
    OdpowiedzEdycji przelaczDodawanie();
    // "Gotowe" (cofnij false) or "Cofnij zmiany" (true); nothing when no editing is open.
    OdpowiedzEdycji zakonczEdycje(bool cofnij);
    // Outlines hidden: highlight, outline in progress and vertex editing go.
    OdpowiedzEdycji ukryj();
    // A room left the plan.
    void usunieto(int64_t id);

private:
    const IndeksPrzyciagania& indeks(int page) const;
    OdpowiedzEdycji stuknieciePokoju(int page, PunktPdf q, double zoom);
    OdpowiedzEdycji dodajWierzcholek(int page, PunktPdf q, double zoom);
    void wyczyscZnaczniki();

    std::function<const QList<Pomieszczenie>&()> pomieszczenia_;
    mutable std::optional<IndeksPrzyciagania> indeks_;
    mutable const Pomieszczenie* danePrzyIndeksie_ = nullptr;
    mutable qsizetype rozmiarPrzyIndeksie_ = 0;

    bool widoczne_ = true;
    std::vector<PunktPdf> obrys_;
    int stronaObrysu_ = 0;
    std::optional<int64_t> podswietlone_;
    std::optional<int64_t> edytowane_;
    int aktywny_ = -1;
    std::optional<Wspolrzedne> kopia_;         // the outline when editing began
    std::optional<Wspolrzedne> robocze_;       // the dragged outline, until the drag ends
    Wspolrzedne przedPrzeciaganiem_;
    std::optional<PunktZPokojem> znacznik_;
    bool dodawanie_ = false;
    std::optional<PunktPdf> podgladDodania_;
    std::optional<PunktZPokojem> hover_;
};
