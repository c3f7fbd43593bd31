// Any text as a ToUnicode character map, and the resulting map used to decode the input.
#include "app/drawing/pdf_font.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view tekst(reinterpret_cast<const char*>(data), size);
    kelvaro::drawing::Font font;
    font.mapa = kelvaro::drawing::cmap(tekst);
    font.dwubajtowy = size % 2 == 0;
    (void)font.odkoduj(tekst.substr(0, 256));
    return 0;
}
