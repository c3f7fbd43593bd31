/*
 * Applies one tool switch to the view's flags in place and returns a fresh set of effects that the
 * screen must carry out, with the message to show. Turning on a drawing mode (notes, selection,
 * pen, rooms, ink sub-mode, measurement) clears the modes it excludes, while turning one off
 * mostly leaves the others alone. Effects start false on every call, so the caller has to act on
 * the value returned by each call; the flags alone do not stop the tools.
 */
#include "app/viewer/tryby.h"

namespace {
// The drawing modes give way to one another; measurement stops for all of them.
void wylaczPozostale(TrybyWidoku& t, SkutkiPrzelaczenia& s)
{
    // The measurement flag is cleared here as well as requested, so the flags are already
    // consistent before the screen stops the measurement tool.
    s.resetEdycjiWierzcholkow = true;
    s.wylaczPomiar = true;
    t.trybPomiaru = false;
}

void koniecEdycjiLinii(TrybyWidoku& t, SkutkiPrzelaczenia& s)
{
    // Clearing the edited line and requesting the end of the edit together keep the flags and the
    // tool in step.
    t.edytowanaKreska.reset();
    s.koniecEdycjiLinii = true;
}
} // namespace

SkutkiPrzelaczenia przelacz(TrybyWidoku& t, Przelaczenie p, bool punktowo)
{
    SkutkiPrzelaczenia s;
    switch (p) {
    case Przelaczenie::Notatki:
        t.trybNotatek = !t.trybNotatek;
        if (t.trybNotatek) {
            // Notes exclude every other drawing mode, including the scale pick.
            t.pisak = t.gumka = t.trybZaznaczania = t.trybPomieszczen = false;
            t.skalowanie = false;
            wylaczPozostale(t, s);
            s.komunikat = QStringLiteral("Notatki WŁĄCZONE - przytrzymaj palec na planie");
        } else {
            s.komunikat = QStringLiteral("Notatki wyłączone - plan tylko do przeglądania");
        }
        break;
    case Przelaczenie::Zaznaczanie:
        t.trybZaznaczania = !t.trybZaznaczania;
        if (t.trybZaznaczania) {
            t.trybNotatek = t.pisak = t.gumka = t.trybPomieszczen = false;
            t.skalowanie = false;
            wylaczPozostale(t, s);
            s.komunikat = QStringLiteral(
                "Zaznaczanie tekstu: przytrzymaj na tekście, w menu wybierz \"Notatka\"");
        } else {
            s.komunikat = QStringLiteral("Zaznaczanie wyłączone");
        }
        break;
    case Przelaczenie::Pisak:
        // The pen toggle is asymmetric: switching on clears the other modes, and switching off
        // also drops the eraser, ends a line point edit, clears hover and finishes a polyline
        // silently; no message is set either way.
        if (!t.pisak) {
            t.pisak = true;
            t.trybNotatek = t.trybZaznaczania = t.trybPomieszczen = false;
            t.skalowanie = false;
            wylaczPozostale(t, s);
        } else {
            t.pisak = t.gumka = false;
            koniecEdycjiLinii(t, s);
            s.wyczyscHover = true;
            s.zakonczLamanaCicho = true;
        }
        break;
    case Przelaczenie::PisakZPaska:
        // Only the pen flag changes; the eraser, a line edit and a polyline in progress are left
        // as they are.
        t.pisak = false;
        break;
    case Przelaczenie::Pomieszczenia:
        t.trybPomieszczen = !t.trybPomieszczen;
        if (t.trybPomieszczen) {
            t.trybNotatek = t.trybZaznaczania = t.pisak = t.gumka = false;
            // Rooms end a line point edit and stop measurement but skip wylaczPozostale, so room
            // vertex editing is not reset when rooms start.
            koniecEdycjiLinii(t, s);
            s.wylaczPomiar = true;
            t.trybPomiaru = false;
            s.pokazObrysy = true;
            s.komunikat = QStringLiteral(
                "Pomieszczenia WŁĄCZONE - dotykaj narożników pomieszczenia, pierwszy punkt zamyka obrys");
        } else {
            // The scale pick lives inside the rooms mode and cannot outlast it.
            t.skalowanie = false;
            s.zamknijEdytowanePomieszczenie = true;
            s.komunikat = QStringLiteral("Pomieszczenia wyłączone");
        }
        break;
    case Przelaczenie::InkTryb:
        // The pen is turned on whatever its previous state, and the chosen sub-mode is returned so
        // that it can be saved as a preference.
        s.zakonczLamanaCicho = true;
        t.punktowo = punktowo;
        t.pisak = true;
        t.gumka = t.trybNotatek = t.trybZaznaczania = t.trybPomieszczen = false;
        t.skalowanie = false;
        wylaczPozostale(t, s);
        s.zapiszInkPunktowo = punktowo;
        s.komunikat = punktowo
            ? QStringLiteral("Pisak PUNKTOWO: dotykaj wierzchołków łamanej, podwójne dotknięcie kończy")
            : QStringLiteral("Pisak ODRĘCZNY: rysujesz po planie, samo dotknięcie stawia kropkę");
        break;
    case Przelaczenie::Gumka:
        // The eraser forces the pen on but clears only notes and selection; rooms and measurement
        // stay as they were.
        t.gumka = !t.gumka;
        t.pisak = true;
        t.trybNotatek = t.trybZaznaczania = false;
        s.komunikat = t.gumka ? QStringLiteral("Gumka WŁĄCZONA - dotknij kreski, aby ją usunąć")
                              : QStringLiteral("Gumka wyłączona - pisak rysuje");
        break;
    case Przelaczenie::KolorPisaka:
        t.pisak = true;
        t.trybNotatek = t.trybZaznaczania = t.gumka = false;
        break;
    case Przelaczenie::GruboscPisaka:
        t.pisak = true;
        t.trybNotatek = t.trybZaznaczania = false;
        break;
    case Przelaczenie::Skalowanie:
        // The scale pick forces the rooms mode on without the rooms switch's effects: no outlines
        // are shown and no message is set.
        t.trybPomieszczen = true;
        t.skalowanie = true;
        break;
    case Przelaczenie::PomiarWlaczony:
        t.trybPomiaru = true;
        // Measurement clears every drawing mode itself and resets room vertex editing, but
        // requests no wylaczPomiar because it is the mode being turned on.
        t.trybNotatek = t.trybZaznaczania = t.pisak = t.gumka = t.trybPomieszczen = false;
        t.skalowanie = false;
        s.resetEdycjiWierzcholkow = true;
        break;
    case Przelaczenie::PomiarWylaczony:
        // Only the flag changes; no effects are returned.
        t.trybPomiaru = false;
        break;
    }
    return s;
}
