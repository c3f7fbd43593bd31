#pragma once
// Fonts of the content interpreter: only what turns shown bytes into text.

#include <QString>

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace kelvaro::drawing {

class Dokument;

// Character code -> text, from a ToUnicode character map.
using MapaZnakow = std::unordered_map<std::uint32_t, QString>;

// Parses the bfchar and bfrange sections of a character map.
MapaZnakow cmap(std::string_view tekst);
// Destination bytes of a map entry as text: one byte is that character, an odd count is
// Latin-1, otherwise UTF-16BE.
QString unicode(std::string_view bajty);

struct Font {
    bool dwubajtowy = false;
    MapaZnakow mapa;

    static Font zObiektu(Dokument& dok, long long numer);
    QString odkoduj(std::string_view bajty) const;
};

} // namespace kelvaro::drawing
