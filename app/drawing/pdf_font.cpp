/*
 * Turns a font's ToUnicode character map into a code-to-text table and decodes shown string bytes
 * through it. cmap scans all bfchar blocks first and then all bfrange blocks, walking each block
 * with dlaDopasowan, whose matchers try to read a fixed pattern of hex strings at every "<".
 * Font::zObiektu reads the font dictionary through Dokument, chooses one-byte or two-byte codes,
 * and fills the table from the ToUnicode stream. odkoduj then looks up each code of the shown
 * bytes in that table.
 */
#include "app/drawing/pdf_font.h"

#include "app/drawing/pdf_dokument.h"
#include "app/drawing/pdf_lekser.h"

#include <algorithm>
#include <optional>
#include <string>

namespace kelvaro::drawing {

namespace {

// A range maps at most this many codes.
constexpr std::uint64_t kMaksZakres = 65536;
// Shown codes are one or two bytes, so higher codes can never be looked up.
constexpr std::uint64_t kNajwyzszyKod = 0xFFFF;
// Codes expanded from ranges per map; a real map needs at most 65,536, this stops a small
// hostile map from repeating huge ranges without end.
constexpr std::uint64_t kBudzetZakresow = 1u << 22;

// Whitespace in map text is the PDF set without NUL, plus vertical tab and the Latin-1 no-break
// space 0xA0.
bool bialyWzorca(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v' || u == 0xA0;
}

bool hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::size_t pominBiale(std::string_view t, std::size_t i)
{
    while (i < t.size() && bialyWzorca(t[i]))
        ++i;
    return i;
}

// "<hex>" at i; the digits and the position after ">". Empty digits only when allowed.
std::optional<std::pair<std::string_view, std::size_t>> hexW(std::string_view t, std::size_t i, bool pusteWolno)
{
    // Only hex digits may sit between the brackets. Any space, other character or missing ">"
    // means no match, and the caller then moves on by one character.
    if (i >= t.size() || t[i] != '<')
        return std::nullopt;
    std::size_t j = i + 1;
    while (j < t.size() && hex(t[j]))
        ++j;
    if (j >= t.size() || t[j] != '>' || (j == i + 1 && !pusteWolno))
        return std::nullopt;
    return std::make_pair(t.substr(i + 1, j - i - 1), j + 1);
}

// A source code; codes longer than four bytes cannot occur and are ignored.
std::optional<std::uint32_t> kod(std::string_view cyfry)
{
    // Leading zeros are dropped but one digit is always kept. So "0000" reads as 0, "00000041"
    // fits the eight-digit limit as 0x41, and nine significant digits are rejected.
    std::size_t i = 0;
    while (i + 1 < cyfry.size() && cyfry[i] == '0')
        ++i;
    cyfry.remove_prefix(i);
    if (cyfry.size() > 8)
        return std::nullopt;
    std::uint32_t v = 0;
    for (char c : cyfry) {
        // (c | 0x20) lowers A–F to a–f; hexW has already checked that every digit is hex.
        const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

// Each text between the given keywords, in order.
template <typename F>
void dlaBlokow(std::string_view t, std::string_view poczatek, std::string_view koniec, F&& f)
{
    // Blocks never overlap because the search restarts after each end keyword. A start keyword
    // with no end keyword after it ends the scan.
    std::size_t od = 0;
    while (true) {
        const std::size_t p = t.find(poczatek, od);
        if (p == std::string_view::npos)
            return;
        const std::size_t q = t.find(koniec, p + poczatek.size());
        if (q == std::string_view::npos)
            return;
        f(t.substr(p + poczatek.size(), q - p - poczatek.size()));
        od = q + koniec.size();
    }
}

// Every non-overlapping match of a pattern of hex strings, found left to right: the matcher
// tries at each "<" and gives the end of its match.
template <typename M>
void dlaDopasowan(std::string_view blok, M&& dopasuj)
{
    std::size_t i = 0;
    while (i < blok.size()) {
        const std::size_t p = blok.find('<', i);
        if (p == std::string_view::npos)
            return;
        const std::optional<std::size_t> koniec = dopasuj(p);
        // A failed match advances one character past the "<", so a broken entry only skips ahead
        // to the next hex string instead of ending the block.
        i = koniec ? *koniec : p + 1;
    }
}

} // namespace

QString unicode(std::string_view bajty)
{
    // Bytes 41 give "A"; bytes 00 41 give "A" as one UTF-16 unit; three bytes give three Latin-1
    // characters. Surrogate pairs pass through as two units.
    if (bajty.size() == 1)
        return QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(bajty[0]))));
    if (bajty.size() % 2 == 1)
        return QString::fromLatin1(bajty.data(), static_cast<qsizetype>(bajty.size()));
    QString s;
    s.reserve(static_cast<qsizetype>(bajty.size() / 2));
    for (std::size_t i = 0; i + 1 < bajty.size(); i += 2)
        s.append(QChar(static_cast<char16_t>((static_cast<unsigned char>(bajty[i]) << 8)
                                             | static_cast<unsigned char>(bajty[i + 1]))));
    return s;
}

MapaZnakow cmap(std::string_view tekst)
{
    MapaZnakow mapa;
    // One budget serves the whole call and is drawn down by every consecutive range in every
    // bfrange block of this map.
    std::uint64_t budzet = kBudzetZakresow;
    dlaBlokow(tekst, "beginbfchar", "endbfchar", [&](std::string_view blok) {
        dlaDopasowan(blok, [&](std::size_t p) -> std::optional<std::size_t> {
            const auto zr = hexW(blok, p, false);
            if (!zr)
                return std::nullopt;
            const auto cel = hexW(blok, pominBiale(blok, zr->second), true);
            if (!cel)
                return std::nullopt;
            // bfchar entries use operator[], so a later entry for the same code replaces an
            // earlier one. When kod rejects the source, the entry is left out, but the match still
            // ends after its destination.
            if (const auto k = kod(zr->first))
                mapa[*k] = unicode(zHex(cel->first));
            return cel->second;
        });
    });
    // The array form runs over the whole block first and assigns, so it replaces bfchar entries.
    // The consecutive form runs afterwards with try_emplace and only fills codes that nothing has
    // mapped yet.
    dlaBlokow(tekst, "beginbfrange", "endbfrange", [&](std::string_view blok) {
        // Ranges mapping to an array of destinations.
        dlaDopasowan(blok, [&](std::size_t p) -> std::optional<std::size_t> {
            const auto lo = hexW(blok, p, false);
            if (!lo)
                return std::nullopt;
            const auto hi = hexW(blok, pominBiale(blok, lo->second), false);
            if (!hi)
                return std::nullopt;
            const std::size_t n = pominBiale(blok, hi->second);
            if (n >= blok.size() || blok[n] != '[')
                return std::nullopt;
            const std::size_t zamkniecie = blok.find(']', n + 1);
            if (zamkniecie == std::string_view::npos)
                return std::nullopt;
            const std::string_view wnetrze = blok.substr(n + 1, zamkniecie - n - 1);
            const auto start = kod(lo->first);
            std::uint32_t i = 0;
            dlaDopasowan(wnetrze, [&](std::size_t q) -> std::optional<std::size_t> {
                const auto cel = hexW(wnetrze, q, true);
                if (!cel)
                    return std::nullopt;
                // The i-th destination maps to start + i. The check stops a start near 0xFFFFFFFF
                // from wrapping round to low codes.
                if (start && static_cast<std::uint64_t>(*start) + i <= 0xFFFFFFFFu)
                    mapa[*start + i] = unicode(zHex(cel->first));
                ++i;
                return cel->second;
            });
            return zamkniecie + 1;
        });
        // Ranges mapping to consecutive destinations.
        dlaDopasowan(blok, [&](std::size_t p) -> std::optional<std::size_t> {
            const auto lo = hexW(blok, p, false);
            if (!lo)
                return std::nullopt;
            const auto hi = hexW(blok, pominBiale(blok, lo->second), false);
            if (!hi)
                return std::nullopt;
            const auto cel = hexW(blok, pominBiale(blok, hi->second), false);
            if (!cel)
                return std::nullopt;
            const auto a = kod(lo->first);
            const auto b = kod(hi->first);
            // A start above 0xFFFF can never be shown, so that range is skipped, and so is every
            // range once the budget is spent.
            if (a && b && *b >= *a && *a <= kNajwyzszyKod && budzet > 0) {
                std::string bajty = zHex(cel->first);
                const auto ostatni = static_cast<unsigned char>(bajty.back());
                // Worked case: <FFF0> <10010> gives 33 codes from its bounds, cut to 16 so that
                // the last code is 0xFFFF. Each range is also cut to 65,536 codes and to the
                // budget left.
                std::uint64_t ile = std::min<std::uint64_t>(static_cast<std::uint64_t>(*b) - *a + 1, kMaksZakres);
                ile = std::min<std::uint64_t>({ile, kNajwyzszyKod - *a + 1, budzet});
                budzet -= ile;
                for (std::uint32_t i = 0; i < ile; ++i) {
                    // Only the last destination byte steps, wrapping within 256. For example,
                    // <0041> <0043> <0061> maps 0x41, 0x42 and 0x43 to "a", "b" and "c".
                    bajty.back() = static_cast<char>((ostatni + i) & 0xFF);
                    mapa.try_emplace(*a + i, unicode(bajty));
                }
            }
            return cel->second;
        });
    });
    return mapa;
}

Font Font::zObiektu(Dokument& dok, long long numer)
{
    Font font;
    const Wartosc* slownik = dok.obiekt(numer);
    if (!slownik)
        return font;
    const Wartosc* podtyp = slownik->pole("Subtype");
    const Wartosc* kodowanie = slownik->pole("Encoding");
    // Type0 fonts and Identity encodings read shown bytes as big-endian two-byte codes; every
    // other font reads one byte per code.
    font.dwubajtowy = (podtyp && podtyp->jestNazwa() && podtyp->tekst == "Type0")
        || (kodowanie && kodowanie->jestNazwa() && kodowanie->tekst.starts_with("Identity"));
    const Wartosc* tu = slownik->pole("ToUnicode");
    // Only an indirect ToUnicode stream is read. Without one the map stays empty and odkoduj falls
    // back as below.
    if (tu && tu->jestRef())
        if (const auto dane = dok.strumien(tu->ref()))
            font.mapa = cmap(*dane);
    return font;
}

QString Font::odkoduj(std::string_view bajty) const
{
    QString wynik;
    if (dwubajtowy) {
        // A trailing odd byte is ignored, and codes missing from the map add nothing, so an empty
        // map yields empty text here.
        for (std::size_t i = 0; i + 1 < bajty.size(); i += 2) {
            const std::uint32_t k = (static_cast<std::uint32_t>(static_cast<unsigned char>(bajty[i])) << 8)
                | static_cast<unsigned char>(bajty[i + 1]);
            auto it = mapa.find(k);
            if (it != mapa.end())
                wynik += it->second;
        }
        return wynik;
    }
    // One-byte fonts show an unmapped byte as the Latin-1 character of the same value.
    for (char c : bajty) {
        const auto b = static_cast<unsigned char>(c);
        auto it = mapa.find(b);
        if (it != mapa.end())
            wynik += it->second;
        else
            wynik += QChar(static_cast<char16_t>(b));
    }
    return wynik;
}

} // namespace kelvaro::drawing
