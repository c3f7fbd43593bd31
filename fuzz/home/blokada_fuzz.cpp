// Lock files are written by other devices on a shared folder: any text must read as a lock or none.
#include "app/home/lock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar)
{
    const QString tekst = QString::fromUtf8(reinterpret_cast<const char*>(dane), static_cast<qsizetype>(rozmiar));
    if (const auto o = odczytajBlokade(tekst)) {
        (void)o->isFresh();
        (void)o->ago();
    }
    return 0;
}
