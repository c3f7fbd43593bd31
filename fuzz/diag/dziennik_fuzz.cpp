// The log file is shared with the runner and may hold anything: its last lines are read for the
// screen without fault, never more than asked, never an empty one.
#include "app/diag/dziennik.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar)
{
    if (rozmiar == 0)
        return 0;
    const int ile = dane[0] % 8;
    const QByteArray bajty(reinterpret_cast<const char*>(dane) + 1, static_cast<qsizetype>(rozmiar - 1));
    const QStringList linie = Dziennik::ostatnieLinie(bajty, ile);
    if (linie.size() > ile)
        __builtin_trap();
    for (const QString& l : linie)
        if (l.isEmpty() || l.contains(u'\n'))
            __builtin_trap();
    return 0;
}
