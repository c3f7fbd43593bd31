#include "app/plan/bajty_pliku.h"

#include <cstdint>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Below this, an ordinary allocation costs less than a mapping of its own.
constexpr size_t kDuzyBufor = 4u << 20;

} // namespace

BuforPliku::BuforPliku(size_t pojemnosc) : pojemnosc_(pojemnosc)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (pojemnosc >= kDuzyBufor) {
        // Huge pages are 2 MB and must start on a 2 MB boundary: the mapping is one page longer.
        constexpr size_t kStrona = 2u << 20;
        const size_t dlugosc = (pojemnosc + kStrona - 1) / kStrona * kStrona + kStrona;
        void* m = ::mmap(nullptr, dlugosc, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m != MAP_FAILED) {
            mapa_ = m;
            dlugoscMapy_ = dlugosc;
            const auto poczatek = (reinterpret_cast<uintptr_t>(m) + kStrona - 1) & ~uintptr_t{kStrona - 1};
            dane_ = reinterpret_cast<char*>(poczatek);
            // Only advice: without huge pages the buffer works with ordinary ones.
            ::madvise(dane_, dlugosc - kStrona, MADV_HUGEPAGE);
            return;
        }
    }
#endif
    zwykly_.reset(new char[pojemnosc > 0 ? pojemnosc : 1]);
    dane_ = zwykly_.get();
}

BuforPliku::~BuforPliku()
{
    zwolnij();
}

BuforPliku::BuforPliku(BuforPliku&& inny) noexcept
{
    *this = std::move(inny);
}

BuforPliku& BuforPliku::operator=(BuforPliku&& inny) noexcept
{
    if (this != &inny) {
        zwolnij();
        dane_ = std::exchange(inny.dane_, nullptr);
        pojemnosc_ = std::exchange(inny.pojemnosc_, 0);
        rozmiar_ = std::exchange(inny.rozmiar_, 0);
        mapa_ = std::exchange(inny.mapa_, nullptr);
        dlugoscMapy_ = std::exchange(inny.dlugoscMapy_, 0);
        zwykly_ = std::move(inny.zwykly_);
    }
    return *this;
}

void BuforPliku::zwolnij() noexcept
{
#ifdef __linux__
    if (mapa_)
        ::munmap(mapa_, dlugoscMapy_);
#endif
    mapa_ = nullptr;
    zwykly_.reset();
    dane_ = nullptr;
}
