// Any bytes as a PDF file: the object reader and the content interpreter must neither crash
// nor hang nor run out of memory.
#include "app/drawing/pdf_dokument.h"
#include "app/drawing/pomieszczenia_pdf.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bajty(reinterpret_cast<const char*>(data), size);
    {
        kelvaro::drawing::Dokument dok(bajty);
        dok.ustawLimity(8u << 20, 32u << 20);
        for (long long numer : dok.strony())
            (void)dok.obiekt(numer);
        for (std::uint32_t numer : dok.numery()) {
            (void)dok.obiekt(numer);
            (void)dok.strumien(numer);
        }
    }
    if (auto rysunek = kelvaro::drawing::wczytajRysunekPdf(bajty)) {
        for (const auto& strona : rysunek->strony)
            (void)strona.warstwy();
    }
    return 0;
}
