#pragma once
// A Sonel lux meter on a pseudo-terminal: answers each query byte 0x11 with a 19-byte frame of
// the set reading, or misbehaves the way real cables and meters do. The program
// sonel-symulator runs it; tests run it on a thread of their own.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace sonel_symulator {

enum class Tryb {
    Normalny,   // one frame per query
    Cisza,      // never answers
    Szum,       // random bytes, about 10,000 a second, with the frames among them
    Dzielone,   // each frame in two pieces, 40 ms apart
    Podwojne,   // two frames at once per query
    Rozlacz,    // hangs up after the set number of answers
};

struct Ustawienia {
    double lux = 183.4;
    int zakres = 1;        // range code 0–15 (0 is 400 klx)
    bool ol = false;
    Tryb tryb = Tryb::Normalny;
    int rozlaczPo = 3;     // answers before hanging up (Rozlacz)
};

// Count of the given lux in the given range, rounded and kept within the meter's four digits.
int surowyOdczyt(double lux, int zakres);
std::array<std::uint8_t, 19> ramka(double lux, int zakres, bool ol, std::uint8_t nr);
bool trybZNazwy(const std::string& nazwa, Tryb& tryb);

class Symulator {
public:
    ~Symulator();

    // Opens the pseudo-terminal; false with the reason in `blad`.
    bool otworz(std::string& blad);
    // The port path a program opens (/dev/pts/N).
    const std::string& sciezka() const { return sciezka_; }

    void ustaw(const Ustawienia& u);
    Ustawienia ustawienia() const;

    // Serves queries until `stop` is set or the line is hung up; runs on the caller's thread.
    void obsluguj(const std::atomic<bool>& stop);
    // Closes the pseudo-terminal: the port disappears under the program that has it open.
    void rozlacz();

    int zapytania() const { return zapytania_.load(); }
    // Called after the last byte of each frame was written.
    std::function<void(std::chrono::steady_clock::time_point)> poRamce;

private:
    void odpowiedz(const Ustawienia& u);
    bool wyslij(const std::uint8_t* dane, std::size_t ile);
    void szum(std::size_t ile);

    int master_ = -1;
    int slave_ = -1;   // kept open so that the port stays while programs come and go
    std::string sciezka_;
    mutable std::mutex mutex_;
    Ustawienia ustawienia_;
    std::atomic<int> zapytania_{0};
    int odpowiedzi_ = 0;
    std::uint32_t los_ = 0x2545F491u;
};

} // namespace sonel_symulator
