#pragma once
// The bytes of a whole file in one buffer. A big file's buffer asks the system for huge pages
// where it has them: the kernel then provides it in a few steps instead of one page fault for
// every 4 KB, which was a fifth of the time of opening a big plan.

#include <cstddef>
#include <memory>
#include <string_view>

class BuforPliku {
public:
    BuforPliku() = default;
    explicit BuforPliku(size_t pojemnosc);
    ~BuforPliku();
    BuforPliku(BuforPliku&& inny) noexcept;
    BuforPliku& operator=(BuforPliku&& inny) noexcept;
    BuforPliku(const BuforPliku&) = delete;
    BuforPliku& operator=(const BuforPliku&) = delete;

    char* dane() { return dane_; }
    size_t pojemnosc() const { return pojemnosc_; }
    // The bytes read into it.
    std::string_view widok() const { return {dane_, rozmiar_}; }
    void ustawRozmiar(size_t n) { rozmiar_ = n; }

private:
    void zwolnij() noexcept;

    char* dane_ = nullptr;
    size_t pojemnosc_ = 0;
    size_t rozmiar_ = 0;
    void* mapa_ = nullptr;  // a mapping of the system's, when the buffer is one
    size_t dlugoscMapy_ = 0;
    std::unique_ptr<char[]> zwykly_;
};
