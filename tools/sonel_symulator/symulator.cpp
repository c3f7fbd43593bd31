/*
 * Emulates a lux meter behind a pseudo-terminal. otworz creates the terminal, ustaw sets the
 * reading and fault mode under a mutex, and obsluguj polls the master side on the caller's thread.
 * Each query byte read there makes odpowiedz build a frame with ramka and send it through wyslij,
 * shaped by the mode, after which poRamce is called. Settings are re-read on every poll turn, so
 * ustaw from another thread takes effect on the next query.
 */
#include "tools/sonel_symulator/symulator.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sonel_symulator {
namespace {
double mnoznik(int zakres)
{
    switch (zakres) {
    case 0: return 100.0;
    case 1: return 0.1;
    case 3: return 10.0;
    default: return 1.0;
    }
}
} // namespace

int surowyOdczyt(double lux, int zakres)
{
    // Example: 183.4 lux in range 1 divides by 0.1 to give 1834; negative or non-finite results
    // give 0 and anything above 9999 is capped.
    const double r = std::round(lux / mnoznik(zakres));
    if (!std::isfinite(r) || r < 0)
        return 0;
    return r > 9999 ? 9999 : static_cast<int>(r);
}

std::array<std::uint8_t, 19> ramka(double lux, int zakres, bool ol, std::uint8_t nr)
{
    // With raw 1834, the two reading bytes become 18 and 34; byte 14 holds the range in its low
    // four bits and 0x40 when ol is set.
    const int raw = surowyOdczyt(lux, zakres);
    // Clock bytes of 14 Dec 2026 12:34:56, as the meter sends them (packed BCD).
    return {0xAA, 0xDD, 0x00, 0x26, 0x00, 0x12, 0x14, 0x12, 0x34, 0x56,
            static_cast<std::uint8_t>(raw / 100), static_cast<std::uint8_t>(raw % 100), 0x00, 0x00,
            static_cast<std::uint8_t>((zakres & 0x0F) | (ol ? 0x40 : 0x00)), 0x00, nr, 0x00, 0x00};
}

bool trybZNazwy(const std::string& nazwa, Tryb& tryb)
{
    static const std::pair<const char*, Tryb> kTryby[] = {
        {"normalny", Tryb::Normalny}, {"cisza", Tryb::Cisza},       {"szum", Tryb::Szum},
        {"dzielone", Tryb::Dzielone}, {"podwojne", Tryb::Podwojne}, {"rozlacz", Tryb::Rozlacz}};
    for (const auto& [n, t] : kTryby) {
        // On no match, tryb is left as it was and false is returned.
        if (nazwa == n) {
            tryb = t;
            return true;
        }
    }
    return false;
}

Symulator::~Symulator() { rozlacz(); }

bool Symulator::otworz(std::string& blad)
{
    char nazwa[256] = {};
    if (::openpty(&master_, &slave_, nazwa, nullptr, nullptr) != 0) {
        blad = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    sciezka_ = nazwa;
    return true;
}

void Symulator::ustaw(const Ustawienia& u)
{
    std::lock_guard lock(mutex_);
    ustawienia_ = u;
}

Ustawienia Symulator::ustawienia() const
{
    std::lock_guard lock(mutex_);
    return ustawienia_;
}

void Symulator::rozlacz()
{
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
}

bool Symulator::wyslij(const std::uint8_t* dane, std::size_t ile)
{
    // Retries partial writes and EINTR; false on any other write error or once the terminal was
    // closed.
    while (ile > 0 && master_ >= 0) {
        const ssize_t n = ::write(master_, dane, ile);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        dane += n;
        ile -= static_cast<std::size_t>(n);
    }
    return ile == 0;
}

void Symulator::szum(std::size_t ile)
{
    std::uint8_t bajty[64];
    while (ile > 0) {
        const std::size_t n = ile < sizeof bajty ? ile : sizeof bajty;
        for (std::size_t i = 0; i < n; ++i) {
            los_ ^= los_ << 13;
            los_ ^= los_ >> 17;
            los_ ^= los_ << 5;
            // Never 0xAA, so that noise cannot forge a frame header.
            bajty[i] = static_cast<std::uint8_t>(los_ % 0xAA);
        }
        if (!wyslij(bajty, n))
            return;
        ile -= n;
    }
}

void Symulator::odpowiedz(const Ustawienia& u)
{
    const auto r = ramka(u.lux, u.zakres, u.ol, static_cast<std::uint8_t>(odpowiedzi_ & 0xFF));
    // Counted even when nothing is sent, so Cisza still advances the frame number and the hang-up
    // count.
    ++odpowiedzi_;
    switch (u.tryb) {
    case Tryb::Cisza:
        return;
    case Tryb::Dzielone:
        wyslij(r.data(), 7);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        wyslij(r.data() + 7, r.size() - 7);
        break;
    case Tryb::Podwojne: {
        std::uint8_t dwie[38];
        std::memcpy(dwie, r.data(), 19);
        std::memcpy(dwie + 19, r.data(), 19);
        wyslij(dwie, sizeof dwie);
        break;
    }
    case Tryb::Rozlacz:
        // With rozlaczPo 3, three frames are sent and the fourth query closes the terminal;
        // poRamce is not called then.
        if (odpowiedzi_ > u.rozlaczPo) {
            rozlacz();
            return;
        }
        wyslij(r.data(), r.size());
        break;
    case Tryb::Szum:
        szum(37);
        wyslij(r.data(), r.size());
        break;
    case Tryb::Normalny:
        wyslij(r.data(), r.size());
        break;
    }
    if (poRamce)
        poRamce(std::chrono::steady_clock::now());
}

void Symulator::obsluguj(const std::atomic<bool>& stop)
{
    auto ostatniSzum = std::chrono::steady_clock::now();
    while (!stop.load() && master_ >= 0) {
        pollfd p{master_, POLLIN, 0};
        // A 20 ms timeout keeps the loop checking stop and producing noise even while no program
        // writes.
        const int n = ::poll(&p, 1, 20);
        const Ustawienia u = ustawienia();
        if (u.tryb == Tryb::Szum) {
            // About 10,000 bytes a second between the answers.
            const auto teraz = std::chrono::steady_clock::now();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(teraz - ostatniSzum).count();
            if (ms >= 20) {
                // Ten bytes per elapsed millisecond: 25 ms since the last burst sends 250 bytes.
                szum(static_cast<std::size_t>(ms) * 10);
                ostatniSzum = teraz;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !(p.revents & POLLIN)) {
            // No program has the port open (POLLHUP); wait for the next one.
            if (n > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        std::uint8_t bajty[256];
        const ssize_t ile = ::read(master_, bajty, sizeof bajty);
        if (ile <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // Each 0x11 in the read gets its own answer and other bytes are ignored; the loop stops if
        // an answer hung up the line.
        for (ssize_t i = 0; i < ile && master_ >= 0; ++i) {
            if (bajty[i] == 0x11) {
                zapytania_.fetch_add(1);
                odpowiedz(ustawienia());
            }
        }
    }
}

} // namespace sonel_symulator
