/*
 * Checks the PDF lexer by turning each value that Lekser::nastepny returns into a short text with
 * opisz, then comparing whole sequences against a table of inputs. Reading stops at the first
 * value of kind Brak, which marks the end of input. The table covers literal and hex strings with
 * escapes, names with "#xx" codes, numbers, the "N 0 R" reference form, arrays, dictionaries and
 * stray delimiters. Further tests cover whitespace, starting offsets and deep nesting, plus the
 * helpers zHex and tekstCiala.
 */
#include "app/drawing/pdf_lekser.h"

#include <gtest/gtest.h>

using namespace kelvaro::drawing;
using R = Wartosc::Rodzaj;

namespace {

// Every value of a text, as short descriptions: "n:12", "s:bytes", "/name", "r:5", "op:BT", "[..]", "<<..>>".
std::string opisz(const Wartosc& w)
{
    // Numbers print with %g, so 5.0 shows as "n:5" and .5 as "n:0.5". A dictionary pairs klucze[i]
    // with elementy[i], so both must have the same length. "none" appears only for a key left
    // without a value.
    switch (w.rodzaj) {
    case R::Liczba: {
        char b[64];
        std::snprintf(b, sizeof b, "n:%g", w.liczba);
        return b;
    }
    case R::Nazwa: return "/" + w.tekst;
    case R::Cialo: return "s:" + w.tekst;
    case R::Ref: return "r:" + std::to_string(w.ref());
    case R::Op: return "op:" + w.tekst;
    case R::Tablica: {
        std::string s = "[";
        for (const auto& e : w.elementy)
            s += opisz(e) + " ";
        return s + "]";
    }
    case R::Slownik: {
        std::string s = "<<";
        for (std::size_t i = 0; i < w.klucze.size(); ++i)
            s += w.klucze[i] + "=" + opisz(w.elementy[i]) + " ";
        return s + ">>";
    }
    case R::Brak: return "none";
    }
    return "?";
}

// Stops at the first Brak, so the result never contains "none" at top level. Empty input gives an
// empty vector.
std::vector<std::string> wszystkie(std::string_view t)
{
    Lekser l(t);
    std::vector<std::string> wynik;
    for (Wartosc w = l.nastepny(); !w.jestBrak(); w = l.nastepny())
        wynik.push_back(opisz(w));
    return wynik;
}

struct Przypadek {
    const char* wejscie;
    std::vector<std::string> oczekiwane;
};

class LekserTabela : public ::testing::TestWithParam<Przypadek> {};

TEST_P(LekserTabela, czytaWartosci)
{
    EXPECT_EQ(wszystkie(GetParam().wejscie), GetParam().oczekiwane) << GetParam().wejscie;
}

// Worked cases. In "\\0611" the three octal digits "061" give '1', and the next '1' stays literal.
// "\\777" keeps only the low byte 0xFF. "<41 42 4>" pads the odd last digit with 0, giving 0x40
// '@'. A pair with a non-hex digit, as in "4G", gives byte 0. "N 0 R" is a reference only with the
// generation written exactly "0", an integer object number, and R followed by a delimiter. In a
// dictionary, a number with no key ("3") is dropped and the last duplicate key wins. A lone ">" is
// reported as ">>".
INSTANTIATE_TEST_SUITE_P(
    Tokeny, LekserTabela,
    ::testing::Values(
        // strings
        Przypadek{"(a\\)b)", {"s:a)b"}},
        Przypadek{"(a(b)c)", {"s:a(b)c"}},
        Przypadek{"(\\n\\r\\t\\b\\f)", {"s:\n\r\t\b\f"}},
        Przypadek{"(\\101\\0611\\7)", {std::string("s:A11\x07")}},
        Przypadek{"(\\777)", {std::string("s:\xFF")}},
        Przypadek{"(a\\\r\nb)", {"s:a\nb"}},
        Przypadek{"(a\\\nb)", {"s:ab"}},
        Przypadek{"(\\q\\\\)", {"s:q\\"}},
        Przypadek{"(open", {"s:open"}},
        Przypadek{"<41 42 4>", {"s:AB@"}},
        Przypadek{"<4G41>", {std::string("s:\0A", 4)}},
        // names
        Przypadek{"/A#20B", {"/A B"}},
        Przypadek{"/A#G0", {"/A#G0"}},
        Przypadek{"/A#4", {"/A#4"}},
        Przypadek{"/Type/Page", {"/Type", "/Page"}},
        Przypadek{"/", {"/"}},
        // numbers and references
        Przypadek{"12 -3.5 .5 +7 5.", {"n:12", "n:-3.5", "n:0.5", "n:7", "n:5"}},
        Przypadek{"1.2.3 - .", {"op:1.2.3", "op:-", "op:."}},
        Przypadek{"5 0 R", {"r:5"}},
        Przypadek{"5 0R/X", {"r:5", "/X"}},
        Przypadek{"5 1 R", {"n:5", "n:1", "op:R"}},
        Przypadek{"5 00 R", {"n:5", "n:0", "op:R"}},
        Przypadek{"5 0 Rx", {"n:5", "n:0", "op:Rx"}},
        Przypadek{"5.0 0 R", {"n:5", "n:0", "op:R"}},
        Przypadek{"1 0 0 1 10 0 cm", {"n:1", "n:0", "n:0", "n:1", "n:10", "n:0", "op:cm"}},
        // containers and operators
        Przypadek{"[1 (x) /N [2]]", {"[n:1 s:x /N [n:2 ] ]"}},
        Przypadek{"[1 2", {"[n:1 n:2 ]"}},
        Przypadek{"<< /A 1 /B [1 2] 3 /C >>", {"<<A=n:1 B=[n:1 n:2 ] C=none >>"}},
        Przypadek{"<</A 1/A 2>>", {"<<A=n:2 >>"}},
        Przypadek{"<</R 7 0 R /D <</X/Y>>>>", {"<<R=r:7 D=<<X=/Y >> >>"}},
        Przypadek{"> >> ) { } ]", {"op:>>", "op:>>", "op:)", "op:{", "op:}", "op:]"}},
        Przypadek{"BT % comment\n/F1 12 Tf", {"op:BT", "/F1", "n:12", "op:Tf"}},
        Przypadek{"true false null T*", {"op:true", "op:false", "op:null", "op:T*"}},
        Przypadek{"a)b", {"op:a", "op:)", "op:b"}},
        Przypadek{"", {}}));

// The string_view carries an explicit length so the embedded NUL stays in the input.
TEST(Lekser, wartosciWBialychZnakach)
{
    // NUL and form feed separate values like spaces do.
    EXPECT_EQ(wszystkie(std::string_view("1\0" "2\f3", 5)), (std::vector<std::string>{"n:1", "n:2", "n:3"}));
}

TEST(Lekser, startOdPozycji)
{
    // The second argument is the start offset: 3 skips "xx ", and the first value read is "/A".
    Lekser l("xx /A 1", 3);
    EXPECT_EQ(opisz(l.nastepny()), "/A");
    EXPECT_EQ(opisz(l.nastepny()), "n:1");
    EXPECT_TRUE(l.nastepny().jestBrak());
}

// 200000 unclosed brackets must be read without one native stack frame per level. The outermost
// value is still an array.
TEST(Lekser, glebokieZagniezdzenieNieWyczerpujeStosu)
{
    const std::string t(200000, '[');
    Lekser l(t);
    Wartosc w = l.nastepny();
    EXPECT_TRUE(w.jestTablica());
}

// An odd last digit is padded with 0 ("414" gives 0x41, 0x40), and letters are case-insensitive. A
// pair with a non-hex character gives byte 0.
TEST(Hex, tabela)
{
    EXPECT_EQ(zHex("4142"), "AB");
    EXPECT_EQ(zHex("414"), "A@");
    EXPECT_EQ(zHex("zz41"), std::string("\0A", 2));
    EXPECT_EQ(zHex(""), "");
    EXPECT_EQ(zHex("aF"), "\xAF");
}

TEST(TekstCiala, utf16ILatin1)
{
    // A leading FE FF selects UTF-16BE: 0041 is 'A' and 0105 is 'ą'. A dangling odd byte is
    // dropped, and a bare FE FF gives an empty string. Without that prefix, each byte is read as
    // Latin-1, so E7 becomes 'ç' and NUL is kept as a character.
    EXPECT_EQ(tekstCiala(std::string_view("\xFE\xFF\x00\x41\x01\x05", 6)), QString::fromUtf8("Aą"));
    EXPECT_EQ(tekstCiala(std::string_view("\xFE\xFF\x00\x41\x01", 5)), QStringLiteral("A")); // odd last byte dropped
    EXPECT_EQ(tekstCiala("bra\xE7o"), QString::fromUtf8("braço"));
    // A percent sign is no delimiter: it stays inside a word.
    EXPECT_EQ(wszystkie("BT%x"), (std::vector<std::string>{"op:BT%x"}));
    EXPECT_EQ(tekstCiala(std::string_view("L\0", 2)), QString(QStringLiteral("L")) + QChar(u'\0'));
    EXPECT_EQ(tekstCiala("\xFE\xFF"), QString());
}

} // namespace
