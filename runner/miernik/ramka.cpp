/*
 * Decodes the meter's fixed-length frames. BuforRamek keeps a sliding byte buffer of at most 256
 * bytes in which wyjmijRamke looks for the three-byte header, drops what comes before it and takes
 * out one frame per call. dekodujRamke and the buffer scan both use the same header test.
 */
#include "runner/miernik/ramka.h"

#include <algorithm>
#include <cstring>

namespace runner::sonel {
namespace {

struct Zakres {
    const char* nazwa;
    double mnoznik;
};

// Code 0 is the highest range, not the lowest.
constexpr std::array<Zakres, 4> kZakresy{{{"400 klx", 100.0}, {"400 lx", 0.1}, {"4000 lx", 1.0}, {"40 klx", 10.0}}};

bool naglowek(const std::uint8_t* p) { return p[0] == 0xAA && p[1] == 0xDD && p[2] == 0x00; }

} // namespace

std::optional<Odczyt> dekodujRamke(const std::uint8_t* dane, std::size_t dlugosc)
{
    if (!dane || dlugosc < kDlugoscRamki || !naglowek(dane))
        return std::nullopt;
    Odczyt o;
    // Example: bytes 12 and 34 give raw 1234, not 12 × 256 + 34.
    o.raw = dane[10] * 100 + dane[11];
    o.kod = dane[14] & 0x0F;
    o.ol = (dane[14] & 0x40) != 0 || (dane[15] & 0x40) != 0;
    o.nr = dane[16];
    double mnoznik = 1.0;
    // Codes 4 to 15 fall outside the table. Byte 0x37 then gives zakres "?37", and the multiplier
    // stays 1.
    if (o.kod < static_cast<std::int32_t>(kZakresy.size())) {
        o.zakres = kZakresy[static_cast<std::size_t>(o.kod)].nazwa;
        mnoznik = kZakresy[static_cast<std::size_t>(o.kod)].mnoznik;
    } else {
        static constexpr char kHex[] = "0123456789abcdef";
        o.zakres = {'?', kHex[dane[14] >> 4], kHex[dane[14] & 0x0F]};
    }
    o.lux = o.raw * mnoznik;
    return o;
}

void BuforRamek::usunZPrzodu(std::size_t ile)
{
    // Clamped so that asking to remove more than is held empties the buffer.
    ile = std::min(ile, rozmiar_);
    std::memmove(bajty_.data(), bajty_.data() + ile, rozmiar_ - ile);
    rozmiar_ -= ile;
}

void BuforRamek::dodaj(const std::uint8_t* dane, std::size_t ile)
{
    if (!dane || ile == 0)
        return;
    // Example: a read of 300 bytes empties the buffer, skips the first 45 bytes and keeps the last
    // 255.
    if (ile >= kPojemnoscBufora) {
        rozmiar_ = 0;
        dane += ile - (kPojemnoscBufora - 1);
        ile = kPojemnoscBufora - 1;
    }
    // Example: 200 bytes held plus 100 added drops the 44 oldest bytes.
    if (rozmiar_ + ile > kPojemnoscBufora)
        usunZPrzodu(rozmiar_ + ile - kPojemnoscBufora);
    std::memcpy(bajty_.data() + rozmiar_, dane, ile);
    rozmiar_ += ile;
}

std::optional<Odczyt> BuforRamek::wyjmijRamke()
{
    if (rozmiar_ < 3)
        return std::nullopt;
    std::size_t i = 0;
    while (i + 2 < rozmiar_ && !naglowek(bajty_.data() + i))
        ++i;
    // No header found: the last two bytes are kept because they may be the start of a header split
    // across reads.
    if (i + 2 >= rozmiar_) {
        usunZPrzodu(rozmiar_ - 2);
        return std::nullopt;
    }
    usunZPrzodu(i);
    // The header is now at the front, but the frame is incomplete; it stays for a later call.
    if (rozmiar_ < kDlugoscRamki)
        return std::nullopt;
    auto odczyt = dekodujRamke(bajty_.data(), rozmiar_);
    // A frame that starts with the header is consumed whole, nonsense or not.
    usunZPrzodu(kDlugoscRamki);
    return odczyt;
}

} // namespace runner::sonel
