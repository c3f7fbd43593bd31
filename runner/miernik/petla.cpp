/*
 * Runs the meter's polling cycle. The constructor only keeps references to the byte source, the
 * clock and the stop flag, so all three must outlive the loop. uruchom repeats cykl until the flag
 * is set or a cycle reports a link failure. Each cycle writes the query byte and feeds reads into
 * the frame buffer until a frame comes out or the answer window closes. It then reports "pomiar"
 * or "brak" through whichever callbacks are set, and sleeps off the rest of the period in short
 * steps so that a stop is noticed quickly.
 */
#include "runner/miernik/petla.h"

#include <algorithm>

namespace runner::sonel {

PetlaOdczytu::PetlaOdczytu(ZrodloBajtow& zrodlo, Zegar& zegar, const std::atomic<bool>& stop,
                           ZdarzeniaPetli zdarzenia, int okresMs)
    : zrodlo_(zrodlo), zegar_(zegar), stop_(stop), zdarzenia_(std::move(zdarzenia)), okresMs_(okresMs)
{
}

// The result is the reverse of cykl's: true only when a cycle ended on a link failure, false when
// the stop flag ended the run.
bool PetlaOdczytu::uruchom()
{
    while (!stop_.load()) {
        if (!cykl())
            return true;
    }
    return false;
}

bool PetlaOdczytu::cykl()
{
    const std::int64_t poczatek = zegar_.teraz();
    if (pierwszeZapytanie_) {
        pierwszeZapytanie_ = false;
        if (zdarzenia_.log)
            zdarzenia_.log("pętla: pierwsze zapytanie 0x11");
    }
    std::string blad;
    if (!zrodlo_.zapisz(kZapytanie, blad)) {
        if (zdarzenia_.awaria)
            zdarzenia_.awaria(blad);
        return false;
    }

    // The deadline is taken after the write, so the time the write took does not shorten the
    // answer window.
    const std::int64_t termin = zegar_.teraz() + kOknoOdpowiedziMs;
    bool ramka = false;
    // Each read waits at most the time left, clamped to 1..200 ms: 650 ms left gives 200, 30 left
    // gives 30, and it never reaches 0.
    for (std::int64_t teraz = zegar_.teraz(); teraz < termin && !stop_.load(); teraz = zegar_.teraz()) {
        // A read never runs past the answer window, so "brak" comes 700 ms after the query.
        const int czekaj = static_cast<int>(std::clamp<std::int64_t>(termin - teraz, 1, kOdczytMaxMs));
        const long ile = zrodlo_.czytaj(obszar_.data(), obszar_.size(), czekaj, blad);
        if (ile < 0) {
            if (zdarzenia_.awaria)
                zdarzenia_.awaria(blad);
            return false;
        }
        // Zero bytes means the read timed out; the loop re-checks the deadline and the stop flag.
        if (ile == 0)
            continue;
        bufor_.dodaj(obszar_.data(), static_cast<std::size_t>(ile));
        if (auto odczyt = bufor_.wyjmijRamke()) {
            if (pierwszaRamka_) {
                pierwszaRamka_ = false;
                if (zdarzenia_.pierwszaRamka)
                    zdarzenia_.pierwszaRamka(*odczyt);
            }
            if (zdarzenia_.pomiar)
                zdarzenia_.pomiar(*odczyt);
            ramka = true;
            // Only one frame is taken per cycle; any bytes after it stay in bufor_ for the next
            // cycle.
            break;
        }
    }
    // No "brak" is sent when a stop cut the window short.
    if (!ramka && !stop_.load() && zdarzenia_.brak)
        zdarzenia_.brak();

    // At most one query a second; a cycle that took longer starts the next one at once.
    const std::int64_t minelo = zegar_.teraz() - poczatek;
    // Example: okresMs 1000 and a 730 ms cycle leave 270 ms, waited as five steps of 50 ms and one
    // of 20 ms.
    for (std::int64_t zostalo = okresMs_ - minelo; zostalo > 0 && !stop_.load();) {
        const int krok = static_cast<int>(std::min<std::int64_t>(zostalo, kKrokCzekaniaMs));
        zegar_.czekaj(krok);
        zostalo -= krok;
    }
    return true;
}

} // namespace runner::sonel
