#pragma once
// The Sonel meter's answer frames: decoding one 19-byte frame and the byte buffer that finds
// frames in whatever pieces the port delivers. No platform code: the same unit serves the real
// port, a pseudo-terminal and a scripted byte list.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace runner::sonel {

inline constexpr std::size_t kDlugoscRamki = 19;
inline constexpr std::size_t kPojemnoscBufora = 256;
inline constexpr std::uint8_t kZapytanie = 0x11;

struct Odczyt {
    std::int32_t raw = 0;     // byte 10 × 100 + byte 11, decimal on purpose
    std::int32_t kod = 0;     // range code, low 4 bits of byte 14
    std::string zakres;       // "400 klx", "400 lx", "4000 lx", "40 klx" or "?" + byte 14 in hex
    double lux = 0;           // raw × range factor, also under overload
    bool ol = false;          // bit 6 of byte 14 or byte 15
    std::int32_t nr = 0;      // byte 16, passed on unchanged

    friend bool operator==(const Odczyt&, const Odczyt&) = default;
};

// None unless at least 19 bytes starting with AA DD 00.
std::optional<Odczyt> dekodujRamke(const std::uint8_t* dane, std::size_t dlugosc);

// At most 256 bytes kept; at most one frame taken out per call.
class BuforRamek {
public:
    // Appends what one read returned. A full 256-byte read replaces the buffer with its last
    // 255 bytes; otherwise the oldest bytes give way so that at most 256 stay.
    void dodaj(const std::uint8_t* dane, std::size_t ile);
    // Skips bytes in front of the first header and takes out the frame behind it; none while
    // the buffer holds no complete frame (up to two bytes of a possible header stay).
    std::optional<Odczyt> wyjmijRamke();

    std::size_t rozmiar() const { return rozmiar_; }
    const std::uint8_t* dane() const { return bajty_.data(); }

private:
    void usunZPrzodu(std::size_t ile);

    std::array<std::uint8_t, kPojemnoscBufora> bajty_{};
    std::size_t rozmiar_ = 0;
};

} // namespace runner::sonel
