#pragma once
// Small helpers shared by the sources of room import (patterns and the grid of spatial look-ups).

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelvaro::drawing::pomocnicze {

constexpr auto kBezWielkosci = QRegularExpression::CaseInsensitiveOption;
// Grid cell of the spatial look-ups, in points: a few label lines high.
constexpr double kKomorka = 32.0;

inline QRegularExpression wzorzec(const char* tekst, QRegularExpression::PatternOptions opcje = kBezWielkosci)
{
    QRegularExpression r(QString::fromUtf8(tekst), opcje);
    r.optimize();
    return r;
}

inline std::int64_t kluczKomorki(std::int64_t kolumna, std::int64_t wiersz)
{
    return (kolumna << 32) ^ (wiersz & 0xFFFFFFFFLL);
}

// Grid index of a coordinate, clamped so that far-off values stay in range.
inline std::int64_t komorka(double v)
{
    return static_cast<std::int64_t>(std::floor(std::clamp(v / kKomorka, -1e9, 1e9)));
}

inline bool skonczony(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

} // namespace kelvaro::drawing::pomocnicze
