// The release file comes from the network: any bytes must give a release or none.
#include "app/home/aktualizacja.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar)
{
    const auto w = wydanieZTekstu(QByteArray(reinterpret_cast<const char*>(dane), static_cast<qsizetype>(rozmiar)));
    if (w) {
        (void)w->dataEtykieta();
        (void)w->rozmiarMb();
        (void)celAktualizacji(*w, true, QStringLiteral("https://s.test"));
        (void)czyNowsza(w->wersja, QStringLiteral("2026.11.031"));
    }
    return 0;
}
