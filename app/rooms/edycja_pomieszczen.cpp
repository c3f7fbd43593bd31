/*
 * Keeps the state of room-outline work on the plan pages and turns each gesture or button into an
 * OdpowiedzEdycji that the caller carries out, since rooms are only read here, never changed.
 * Several activities share the object: drawing a new outline in obrys_ (taps, then zamknij, then
 * utworz after the designation dialog), vertex editing of one room (otworzEdycje, then
 * chwyc/przeciagnij/pusc or add-mode taps, ended by zakonczEdycje), and context menus or room
 * taps. Rooms are read on demand through the pomieszczenia_ callback and looked up by id, so
 * pomieszczeniaZmienione or usunieto must follow every change to the plan. A snapping index for
 * one page is cached between gestures, and obrazPomieszczen copies the whole state out for
 * drawing.
 */
#include "app/rooms/edycja_pomieszczen.h"

#include "app/rooms/obraz_pomieszczen.h"

#include <algorithm>
#include <cmath>

using namespace progi_pomieszczen;

namespace {

double odleglosc(PunktPdf a, PunktPdf b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Flattens points into the x,y,x,y layout of Wspolrzedne, e.g. {(1,2),(3,4)} becomes {1,2,3,4},
// for poleWielokata and the new room's pts.
Wspolrzedne plaskie(const std::vector<PunktPdf>& punkty)
{
    Wspolrzedne w;
    w.reserve(punkty.size() * 2);
    for (const PunktPdf& p : punkty) {
        w.push_back(p.x);
        w.push_back(p.y);
    }
    return w;
}

// The point on the outline's nearest wall within the radius (later walls win ties), or none.
std::optional<PunktPdf> rzutNaSciane(const Wspolrzedne& pts, PunktPdf q, double promien)
{
    const int n = liczbaWierzcholkow(pts);
    if (n < 3)
        return std::nullopt;
    std::optional<PunktPdf> wynik;
    double limit = promien;
    // Wall k runs from corner k to corner k+1, with j wrapping to 0 so the last wall closes the
    // loop; limit shrinks to each hit, so with radius 14 and walls at 9 then 5 points the second
    // projection is returned.
    for (int k = 0; k < n; ++k) {
        const int j = (k + 1) % n;
        const PunktPdf r = rzutNaOdcinek(q.x, q.y, pts[2 * k], pts[2 * k + 1], pts[2 * j], pts[2 * j + 1]);
        const double d = odleglosc(q, r);
        if (d <= limit) {
            limit = d;
            wynik = r;
        }
    }
    return wynik;
}

// Wraps text in Polish quotation marks for the messages.
QString cudzyslow(const QString& t) { return QStringLiteral("„") + t + QStringLiteral("”"); }

} // namespace

// Example: 16 px at zoom 2 is 8 points; a zoom of 0 or below leaves 16, so no threshold divides by
// zero.
double progPunktow(double px, double zoom) { return px / (zoom > 0 ? zoom : 1.0); }

QStringList ostatnieOznaczenia(const QStringList& zapisane)
{
    // An empty answer adds nothing, so this only trims, drops blanks and repeats, and caps the
    // stored list.
    return ostatnieOznaczenia(zapisane, QString());
}

QStringList ostatnieOznaczenia(const QStringList& dotad, const QString& odpowiedz)
{
    // The stored list may come from an older version or a hand edit: it is cut here too.
    QStringList w;
    // Example: answer " B " with stored ["A", "B", " "] gives ["B", "A"]: the answer goes first,
    // and its older copy and the blank are dropped.
    const QString t = odpowiedz.trimmed();
    if (!t.isEmpty())
        w << t;
    for (const QString& s : dotad) {
        // The cap is checked before each stored entry, so the answer always gets in and at most
        // kMaksOstatnichOznaczen entries come out.
        if (w.size() >= kMaksOstatnichOznaczen)
            break;
        const QString z = s.trimmed();
        if (!z.isEmpty() && !w.contains(z))
            w << z;
    }
    return w;
}

EdycjaPomieszczen::EdycjaPomieszczen(std::function<const QList<Pomieszczenie>&()> pomieszczenia)
    : pomieszczenia_(std::move(pomieszczenia))
{
}

void EdycjaPomieszczen::pomieszczeniaZmienione()
{
    // Dropped every time, because the index holds pointers into the list as it was.
    indeks_.reset();
    // When the edited room is gone, all edit state goes with it, a drag and the add preview
    // included; an edit of a room still present is kept.
    if (edytowane_ && !pokoj(*edytowane_)) {
        edytowane_.reset();
        aktywny_ = -1;
        kopia_.reset();
        robocze_.reset();
        dodawanie_ = false;
        podgladDodania_.reset();
        wyczyscZnaczniki();
    }
    if (podswietlone_ && !pokoj(*podswietlone_))
        podswietlone_.reset();
}

const IndeksPrzyciagania& EdycjaPomieszczen::indeks(int page) const
{
    // A list that moved or changed size would leave the index pointing at rooms that are gone.
    const QList<Pomieszczenie>& lista = pomieszczenia_();
    // Only one index is kept, for the page last asked; asking for another page rebuilds it from
    // scratch.
    if (!indeks_ || indeks_->page() != page || danePrzyIndeksie_ != lista.constData() || rozmiarPrzyIndeksie_ != lista.size()) {
        indeks_.emplace(lista, page);
        danePrzyIndeksie_ = lista.constData();
        rozmiarPrzyIndeksie_ = lista.size();
    }
    return *indeks_;
}

const Pomieszczenie* EdycjaPomieszczen::pokoj(int64_t id) const
{
    // Linear search by id; the pointer is valid only until the plan's list changes.
    for (const Pomieszczenie& p : pomieszczenia_())
        if (p.id == id)
            return &p;
    return nullptr;
}

const Wspolrzedne* EdycjaPomieszczen::obrysEdytowanego() const
{
    if (!edytowane_)
        return nullptr;
    // During a drag the working copy is newer than the stored room.
    if (robocze_)
        return &*robocze_;
    const Pomieszczenie* p = pokoj(*edytowane_);
    return p ? &p->pts : nullptr;
}

void EdycjaPomieszczen::wyczyscZnaczniki() { znacznik_.reset(); }

OdpowiedzEdycji EdycjaPomieszczen::stukniecie(int page, PunktPdf q, double zoom)
{
    // In add mode a tap only places a corner; it never starts an outline or opens a room.
    if (edytowane_ && dodawanie_)
        return dodajWierzcholek(page, q, zoom);
    return stuknieciePokoju(page, q, zoom);
}

OdpowiedzEdycji EdycjaPomieszczen::stuknieciePokoju(int page, PunktPdf q, double zoom)
{
    OdpowiedzEdycji o;
    // Taps do nothing while outlines are hidden or a room's vertices are being edited.
    if (!widoczne_ || edytowane_)
        return o;
    if (!obrys_.empty() && stronaObrysu_ != page) {
        o.komunikat = QStringLiteral("Obrys rysujesz na stronie ") + QString::number(stronaObrysu_) +
                      QStringLiteral(" — zamknij go albo anuluj, zanim przejdziesz na inną stronę");
        return o;
    }
    // Measured from the raw tap: a snap must not pull a tap away from the first corner.
    if (obrys_.size() >= 3 && odleglosc(q, obrys_.front()) <= progPunktow(kZamkniecie, zoom))
        return zamknij();
    // Only before the first corner can a tap near a wall open the room dialog; wlacznie false
    // means a wall exactly at the radius is not picked.
    if (obrys_.empty()) {
        if (const Pomieszczenie* p = indeks(page).najblizszaSciana(q, progPunktow(kStukSciana, zoom), false)) {
            o.dialogPomieszczenia = p->id;
            return o;
        }
    }
    // The corner snaps to a nearby corner or wall of any room on the page, or stays where tapped;
    // the first corner fixes the outline's page.
    const Przyciagniecie s = indeks(page).przyciagnij(q, progPunktow(kPrzyciaganie, zoom));
    obrys_.push_back(s.punkt);
    stronaObrysu_ = page;
    hover_.reset();
    o.przerysuj = true;
    if (obrys_.size() == 1)
        o.komunikat = QStringLiteral("Obrys: dotykaj kolejnych narożników. Dotknij pierwszego punktu, żeby zamknąć obrys");
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::cofnijPunkt()
{
    OdpowiedzEdycji o;
    if (obrys_.empty())
        return o;
    obrys_.pop_back();
    // Removing the last corner frees the page, so the next tap may start an outline on any page.
    if (obrys_.empty()) {
        stronaObrysu_ = 0;
        hover_.reset();
    }
    o.przerysuj = true;
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::anuluj()
{
    OdpowiedzEdycji o;
    if (obrys_.empty())
        return o;
    obrys_.clear();
    stronaObrysu_ = 0;
    hover_.reset();
    o.przerysuj = true;
    o.komunikat = QStringLiteral("Rysowanie obrysu anulowane");
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::zamknij()
{
    OdpowiedzEdycji o;
    // Only asks for a designation; the room itself is built by utworz once the dialog answers.
    if (obrys_.size() < 3) {
        o.komunikat = QStringLiteral("Obrys potrzebuje co najmniej 3 wierzchołków");
        return o;
    }
    // An area below one square point, e.g. three corners on one line, is refused.
    if (poleWielokata(plaskie(obrys_)) < 1.0) {
        o.komunikat = QStringLiteral("Obrys jest zbyt mały (pole prawie zerowe) — postaw wierzchołki szerzej");
        return o;
    }
    o.pytajOOznaczenie = true;
    return o;
}

std::optional<Pomieszczenie> EdycjaPomieszczen::utworz(const QString& oznaczenie, int64_t id, int rgb, int64_t ts,
                                                       QString* komunikat)
{
    // The outline may have gone while the dialog was open (hidden, cancelled from elsewhere).
    if (obrys_.size() < 3 || poleWielokata(plaskie(obrys_)) < 1.0)
        return std::nullopt;
    // The room takes the outline's page, not the page in view, and the designation is trimmed.
    Pomieszczenie p(id, stronaObrysu_, plaskie(obrys_), oznaczenie.trimmed(), rgb, ts);
    // Clearing before the message means a second utworz for the same dialog returns nothing.
    obrys_.clear();
    stronaObrysu_ = 0;
    hover_.reset();
    // The area prints with no decimals, e.g. 1234.6 square points as 1235.
    if (komunikat)
        *komunikat = QStringLiteral("Pomieszczenie ") + cudzyslow(p.opis()) + QStringLiteral(" zapisane (") +
                     QString::number(poleWielokata(p.pts), 'f', 0) + QStringLiteral(" pt², ") +
                     QString::number(p.liczbaWierzcholkow()) + QStringLiteral(" wierzchołków)");
    return p;
}

OdpowiedzEdycji EdycjaPomieszczen::kontekst(int page, PunktPdf q, double zoom)
{
    OdpowiedzEdycji o;
    // No menu while an outline is being drawn or outlines are hidden.
    if (!obrys_.empty() || !widoczne_)
        return o;
    // The room at the point wins; only when there is none is the nearest wall searched, with
    // wlacznie true so a wall exactly at the radius still counts.
    const Pomieszczenie* p = pomieszczenieWPunkcie(pomieszczenia_(), page, q.x, q.y);
    if (!p)
        p = indeks(page).najblizszaSciana(q, progPunktow(kKontekstSciana, zoom), true);
    if (!p) {
        o.komunikat = QStringLiteral("Prawy przycisk na obrysie otwiera menu — edycja, usunięcie. Lista: ⋮ → Pomieszczenia");
        return o;
    }
    podswietlone_ = p->id;
    o.menuPomieszczenia = p->id;
    o.przerysuj = true;
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::otworzEdycje(int64_t id, bool dodawanie)
{
    OdpowiedzEdycji o;
    const Pomieszczenie* p = pokoj(id);
    if (!p)
        return o;
    // Outlines become visible even when editing is refused below, so the room can be seen.
    if (!widoczne_) {
        widoczne_ = true;
        o.pokazObrysy = true;
        o.przerysuj = true;
    }
    // Vertex editing and outline drawing never run together.
    if (!obrys_.empty()) {
        o.komunikat = QStringLiteral("Najpierw zamknij albo anuluj rysowany obrys");
        return o;
    }
    const int n = p->liczbaWierzcholkow();
    if (n <= 2) {
        o.komunikat = QStringLiteral("Obrys ma ") + QString::number(n) +
                      QStringLiteral(" wierzchołki — nie ma czego przesuwać. Usuń go i narysuj od nowa");
        return o;
    }
    edytowane_ = id;
    // kopia_ is what "Cofnij zmiany" restores in zakonczEdycje.
    kopia_ = p->pts;
    robocze_.reset();
    aktywny_ = -1;
    wyczyscZnaczniki();
    podgladDodania_.reset();
    dodawanie_ = dodawanie;
    podswietlone_ = id;
    o.trybPomieszczen = true;
    o.skokDo = id;
    o.przerysuj = true;
    o.komunikat = dodawanie ? QStringLiteral("Dodaj wierzchołek w ") + cudzyslow(p->opis()) +
                                  QStringLiteral(": dotknij ściany obrysu — narożnik stanie dokładnie na linii")
                            : QStringLiteral("Wierzchołki ") + cudzyslow(p->opis()) +
                                  QStringLiteral(": przeciągaj narożniki — łapią rogi i ściany sąsiednich obrysów");
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::chwyc(int page, PunktPdf q, double zoom)
{
    OdpowiedzEdycji o;
    const Pomieszczenie* p = edytowane_ ? pokoj(*edytowane_) : nullptr;
    // Dragging is off in add mode and on other pages.
    if (!p || dodawanie_ || p->page != page)
        return o;
    const double r = progPunktow(kChwyt, zoom);
    int najblizszy = -1;
    // limit shrinks with each hit and the test is <=, so of two corners equally near the later one
    // is grabbed; at zoom 2 the grab radius is 11 points.
    double limit = r;
    for (int i = 0; i < p->liczbaWierzcholkow(); ++i) {
        const double d = odleglosc(q, {p->pts[2 * i], p->pts[2 * i + 1]});
        if (d <= limit) {
            limit = d;
            najblizszy = i;
        }
    }
    // A miss sets aktywny_ to -1, so przeciagnij and pusc ignore the rest of the gesture.
    aktywny_ = najblizszy;
    wyczyscZnaczniki();
    if (najblizszy >= 0) {
        // Both copies start equal; pusc compares them to decide whether a change is reported.
        robocze_ = p->pts;
        przedPrzeciaganiem_ = p->pts;
        o.przerysuj = true;
    }
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::przeciagnij(int page, PunktPdf q, double zoom)
{
    OdpowiedzEdycji o;
    const Pomieszczenie* p = edytowane_ ? pokoj(*edytowane_) : nullptr;
    // aktywny_ must index a corner inside robocze_; otherwise nothing moves.
    if (!p || dodawanie_ || p->page != page || aktywny_ < 0 || !robocze_ || 2 * aktywny_ + 1 >= static_cast<int>(robocze_->size()))
        return o;
    double& x = (*robocze_)[static_cast<size_t>(2 * aktywny_)];
    double& y = (*robocze_)[static_cast<size_t>(2 * aktywny_ + 1)];
    // Snapping skips every corner of the edited room and the walls starting at one, plus any
    // corner at the dragged corner's current spot, so the corner cannot catch its own outline.
    const Przyciagniecie s = indeks(page).przyciagnij(q, progPunktow(kPrzyciaganie, zoom), *edytowane_, PunktPdf{x, y});
    std::optional<PunktZPokojem> znacznik;
    if (s.pomieszczenie)
        znacznik = PunktZPokojem{s.punkt, s.pomieszczenie->id};
    // No redraw when neither the position nor the snap marker changed.
    if (s.punkt == PunktPdf{x, y} && znacznik == znacznik_)
        return o;
    // x and y are references into robocze_, so only the working copy moves; the room changes
    // through pusc's answer.
    x = s.punkt.x;
    y = s.punkt.y;
    znacznik_ = znacznik;
    o.przerysuj = true;
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::pusc()
{
    OdpowiedzEdycji o;
    if (aktywny_ < 0)
        return o;
    aktywny_ = -1;
    wyczyscZnaczniki();
    o.przerysuj = true;
    // The save is queued even for a drag that changed nothing; the change carries the outline
    // before and after the drag for undo.
    o.zapisz = true;
    if (robocze_ && edytowane_ && *robocze_ != przedPrzeciaganiem_)
        o.zmiana = ZmianaObrysu{*edytowane_, przedPrzeciaganiem_, *robocze_};
    robocze_.reset();
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::dodajWierzcholek(int page, PunktPdf q, double zoom)
{
    OdpowiedzEdycji o;
    const Pomieszczenie* p = edytowane_ ? pokoj(*edytowane_) : nullptr;
    if (!p || p->page != page)
        return o;
    const double r = progPunktow(kScianaDodawania, zoom);
    // This check tells a tap off the walls from one that wstawWierzcholek turns down, so each gets
    // its own message.
    if (!rzutNaSciane(p->pts, q, r)) {
        o.komunikat = QStringLiteral("Dotknij linii obrysu — wierzchołek dodaje się tylko na ścianie");
        return o;
    }
    // The corner goes into a copy; the room changes only when the caller applies zmiana.
    Wspolrzedne nowe = p->pts;
    if (!wstawWierzcholek(nowe, q, r)) {
        o.komunikat = QStringLiteral("Za blisko istniejącego narożnika — dotknij dalej na ścianie");
        return o;
    }
    podgladDodania_.reset();
    aktywny_ = -1;
    wyczyscZnaczniki();
    o.komunikat = QStringLiteral("Wierzchołek dodany: ") + QString::number(p->liczbaWierzcholkow()) + QStringLiteral(" → ") +
                  QString::number(liczbaWierzcholkow(nowe)) +
                  QStringLiteral(". Przeciągnij go, żeby poprawić, albo „Gotowe”");
    o.zmiana = ZmianaObrysu{p->id, p->pts, std::move(nowe)};
    o.zapisz = true;
    o.przerysuj = true;
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::ruchMyszy(int page, PunktPdf q, double zoom)
{
    OdpowiedzEdycji o;
    // Example: at zoom 2 a preview must move at least 1 point to be redrawn.
    const double ruch = progPunktow(kRuchPodgladu, zoom);
    if (edytowane_) {
        const Pomieszczenie* p = pokoj(*edytowane_);
        // Outside add mode a leftover add preview is cleared once, with a single redraw.
        if (!dodawanie_) {
            if (podgladDodania_) {
                podgladDodania_.reset();
                o.przerysuj = true;
            }
            return o;
        }
        if (!p || p->page != page)
            return o;
        const std::optional<PunktPdf> nowy = rzutNaSciane(p->pts, q, progPunktow(kScianaDodawania, zoom));
        // Redraw when the preview appears, disappears, or moves by at least ruch.
        if (nowy.has_value() != podgladDodania_.has_value() || (nowy && odleglosc(*nowy, *podgladDodania_) >= ruch)) {
            podgladDodania_ = nowy;
            o.przerysuj = true;
        }
        return o;
    }
    if (obrys_.empty() || stronaObrysu_ != page)
        return o;
    const Przyciagniecie s = indeks(page).przyciagnij(q, progPunktow(kPrzyciaganie, zoom));
    PunktZPokojem nowy{s.punkt, s.pomieszczenie ? std::optional<int64_t>(s.pomieszczenie->id) : std::nullopt};
    // Same snapped room and a move under ruch keep the old hover.
    if (hover_ && hover_->pokoj == nowy.pokoj && odleglosc(hover_->punkt, nowy.punkt) < ruch)
        return o;
    hover_ = nowy;
    o.przerysuj = true;
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::przelaczDodawanie()
{
    OdpowiedzEdycji o;
    if (!edytowane_)
        return o;
    // Switching modes ends any drag in progress and drops both previews.
    dodawanie_ = !dodawanie_;
    podgladDodania_.reset();
    aktywny_ = -1;
    robocze_.reset();
    wyczyscZnaczniki();
    o.przerysuj = true;
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::zakonczEdycje(bool cofnij)
{
    OdpowiedzEdycji o;
    if (!edytowane_)
        return o;
    // Undo returns the room to its outline from otworzEdycje as one change, and reports none when
    // the outline already matches.
    if (cofnij && kopia_) {
        if (const Pomieszczenie* p = pokoj(*edytowane_); p && p->pts != *kopia_)
            o.zmiana = ZmianaObrysu{p->id, p->pts, *kopia_};
        o.komunikat = QStringLiteral("Zmiany wierzchołków cofnięte");
    }
    edytowane_.reset();
    aktywny_ = -1;
    kopia_.reset();
    robocze_.reset();
    wyczyscZnaczniki();
    dodawanie_ = false;
    podgladDodania_.reset();
    hover_.reset();
    // A save is requested every time, also for "Gotowe" with nothing changed.
    o.zapisz = true;
    o.przerysuj = true;
    return o;
}

OdpowiedzEdycji EdycjaPomieszczen::ukryj()
{
    // Ending the edit first keeps its answer, save request included, in what is returned.
    OdpowiedzEdycji o = zakonczEdycje(false);
    widoczne_ = false;
    podswietlone_.reset();
    obrys_.clear();
    stronaObrysu_ = 0;
    hover_.reset();
    o.przerysuj = true;
    return o;
}

void EdycjaPomieszczen::usunieto(int64_t id)
{
    if (podswietlone_ == id)
        podswietlone_.reset();
    if (edytowane_ == id) {
        // Editing a room that is gone leaves nothing to save or restore.
        edytowane_.reset();
        aktywny_ = -1;
        kopia_.reset();
        robocze_.reset();
        dodawanie_ = false;
        podgladDodania_.reset();
        wyczyscZnaczniki();
    }
    // The index may hold a pointer to the removed room, so it is dropped.
    indeks_.reset();
}

// Copies everything the drawing layer needs into one value, so painting does not read the editor.
ObrazPomieszczen obrazPomieszczen(const EdycjaPomieszczen& e, const QList<Pomieszczenie>& pomieszczenia)
{
    ObrazPomieszczen o;
    o.pomieszczenia = pomieszczenia;
    o.widoczne = e.obrysyWidoczne();
    o.obrys = e.obrys();
    o.stronaObrysu = e.stronaObrysu();
    o.podswietlone = e.podswietlone();
    o.edytowane = e.edytowane();
    // The edited outline is copied only while a corner is grabbed; otherwise the room in the list
    // already shows it.
    if (e.edytowane() && e.aktywnyWierzcholek() >= 0)
        if (const Wspolrzedne* w = e.obrysEdytowanego())
            o.obrysEdytowanego = *w;
    o.aktywnyWierzcholek = e.aktywnyWierzcholek();
    o.znacznik = e.znacznikPrzyciagniecia();
    o.hover = e.hover();
    o.dodawanie = e.dodawanie();
    o.podgladDodania = e.podgladDodania();
    return o;
}
