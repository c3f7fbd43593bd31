// The project data file lies in a shared folder: any bytes give data or none, and data written
// back reads as the same data.
#include "app/home/ustawienia_projektu.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar)
{
    const auto u = ustawieniaZJson(QByteArray(reinterpret_cast<const char*>(dane), static_cast<qsizetype>(rozmiar)));
    if (u) {
        (void)u->naglowek();
        const auto znowu = ustawieniaZJson(ustawieniaDoJson(*u));
        if (!znowu || !(*znowu == *u))
            __builtin_trap();
    }
    return 0;
}
