#pragma once
// The meter's polling cycle: once per second the query byte 0x11, then up to 700 ms of reads
// until one frame is decoded. Platform-free: it talks to a byte source and a clock, so the
// same cycle runs against a serial port, a pseudo-terminal or a scripted list of bytes.

#include "runner/miernik/ramka.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace runner::sonel {

// The link to the meter. A failure is reported with its text; the run then ends.
class ZrodloBajtow {
public:
    virtual ~ZrodloBajtow() = default;
    // Writes one byte; false with `blad` set when the link failed or less was written.
    virtual bool zapisz(std::uint8_t bajt, std::string& blad) = 0;
    // Reads up to `ile` bytes, waiting at most `czekajMs` for the first; returns the count
    // (0 when nothing came) or -1 with `blad` set when the link failed.
    virtual long czytaj(std::uint8_t* dokad, std::size_t ile, int czekajMs, std::string& blad) = 0;
};

// A monotonic clock in milliseconds and a way to pass time.
class Zegar {
public:
    virtual ~Zegar() = default;
    virtual std::int64_t teraz() = 0;
    virtual void czekaj(int ms) = 0;
};

struct ZdarzeniaPetli {
    std::function<void(const Odczyt&)> pomiar;
    std::function<void()> brak;
    std::function<void(const std::string&)> awaria;   // the link failed; the run ends
    std::function<void(const std::string&)> log;
    std::function<void(const Odczyt&)> pierwszaRamka; // debugger output only
};

inline constexpr int kOknoOdpowiedziMs = 700;
inline constexpr int kOkresMs = 1000;
inline constexpr int kOdczytMaxMs = 200;
inline constexpr int kKrokCzekaniaMs = 50;

class PetlaOdczytu {
public:
    // `okresMs` is the pace of the queries (benchmarks run faster than the meter's second).
    PetlaOdczytu(ZrodloBajtow& zrodlo, Zegar& zegar, const std::atomic<bool>& stop, ZdarzeniaPetli zdarzenia,
                 int okresMs = kOkresMs);

    // Cycles until stop is requested or the link fails; true when the link failed.
    bool uruchom();
    // One cycle with its pacing; false when the link failed.
    bool cykl();

    const BuforRamek& bufor() const { return bufor_; }

private:
    ZrodloBajtow& zrodlo_;
    Zegar& zegar_;
    const std::atomic<bool>& stop_;
    ZdarzeniaPetli zdarzenia_;
    BuforRamek bufor_;
    std::array<std::uint8_t, kPojemnoscBufora> obszar_{};
    int okresMs_;
    bool pierwszeZapytanie_ = true;
    bool pierwszaRamka_ = true;
};

} // namespace runner::sonel
