/*
 * Reads PDF syntax into Wartosc values one token at a time. czytaj skips whitespace and comments,
 * then dispatches on the first character to the readers of literal strings, names, hex strings,
 * numbers, dictionaries and arrays; anything else becomes an Op word. Dictionaries and arrays call
 * czytaj again for their parts, with a growing depth. The number reader looks ahead to fold "N 0
 * R" into a reference. Every reader moves the shared position poz_ only forward, so repeated
 * nastepny calls walk the text. zHex and tekstCiala turn hex digits and string bytes into bytes
 * and text.
 */
#include "app/drawing/pdf_lekser.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kelvaro::drawing {

namespace {

// Arrays and dictionaries nested deeper than this are not descended into, so a hostile
// "[[[[..." cannot exhaust the stack; the rest of such input reads as plain words.
constexpr int kMaksZagniezdzenie = 200;

int wartoscHex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool jestCyfra(char c) { return c >= '0' && c <= '9'; }

} // namespace

namespace {

constexpr unsigned char kBialy = 1;
constexpr unsigned char kOgranicznik = 2;

// Class 0 means a regular character. '%' is left in class 0, because comments are skipped only by
// pominBiale before a token starts.
constexpr std::array<unsigned char, 256> zbudujKlasy()
{
    std::array<unsigned char, 256> k{};
    for (unsigned char c : {' ', '\n', '\r', '\t', '\f', '\0'})
        k[c] = kBialy;
    for (unsigned char c : {'(', ')', '/', '<', '>', '[', ']', '{', '}'})
        k[c] = kOgranicznik;
    return k;
}

constexpr std::array<unsigned char, 256> kKlasy = zbudujKlasy();

inline unsigned char klasa(char c) { return kKlasy[static_cast<unsigned char>(c)]; }

// Exact powers of ten: a mantissa of at most 15 digits divided by one of these is correctly
// rounded, the same as a full decimal conversion.
constexpr double kPotegi[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

bool jestBialy(char c) { return klasa(c) == kBialy; }

bool jestOgranicznikiem(char c) { return klasa(c) == kOgranicznik; }

// Linear search over the parallel klucze and elementy vectors. ustaw keeps keys unique, so the
// first match is the only one. A value that is not a dictionary has no fields.
const Wartosc* Wartosc::pole(std::string_view klucz) const
{
    if (rodzaj != Rodzaj::Slownik)
        return nullptr;
    for (std::size_t i = 0; i < klucze.size(); ++i)
        if (klucze[i] == klucz)
            return &elementy[i];
    return nullptr;
}

// A repeated key replaces the value in its existing slot. Keys therefore keep the order of their
// first appearance, and a dictionary's last duplicate wins.
void Wartosc::ustaw(std::string klucz, Wartosc wartosc)
{
    for (std::size_t i = 0; i < klucze.size(); ++i) {
        if (klucze[i] == klucz) {
            elementy[i] = std::move(wartosc);
            return;
        }
    }
    klucze.push_back(std::move(klucz));
    elementy.push_back(std::move(wartosc));
}

Wartosc Wartosc::liczbowa(double v)
{
    Wartosc w;
    w.rodzaj = Rodzaj::Liczba;
    w.liczba = v;
    return w;
}

Wartosc Wartosc::nazwa(std::string n)
{
    Wartosc w;
    w.rodzaj = Rodzaj::Nazwa;
    w.tekst = std::move(n);
    return w;
}

Wartosc Wartosc::cialo(std::string b)
{
    Wartosc w;
    w.rodzaj = Rodzaj::Cialo;
    w.tekst = std::move(b);
    return w;
}

Wartosc Wartosc::op(std::string s)
{
    Wartosc w;
    w.rodzaj = Rodzaj::Op;
    w.tekst = std::move(s);
    return w;
}

Wartosc Wartosc::odwolanie(long long numer)
{
    Wartosc w;
    w.rodzaj = Rodzaj::Ref;
    w.liczba = static_cast<double>(numer);
    return w;
}

// A start past the end is clamped, so the first read gives Brak.
Lekser::Lekser(std::string_view tekst, std::size_t start)
    : t_(tekst), poz_(start > tekst.size() ? tekst.size() : start)
{
}

Wartosc Lekser::nastepny()
{
    Wartosc w;
    czytaj(w, 0);
    return w;
}

// Reads into the caller's value, which czytaj clears first, so one Wartosc can be reused for many
// tokens.
void Lekser::nastepny(Wartosc& wynik) { czytaj(wynik, 0); }

// A '%' comment runs to the line end; the newline itself is then skipped as whitespace on the next
// pass.
void Lekser::pominBiale()
{
    const std::size_t n = t_.size();
    while (poz_ < n) {
        const char c = t_[poz_];
        if (klasa(c) == kBialy) {
            ++poz_;
        } else if (c == '%') {
            while (poz_ < n && t_[poz_] != '\n' && t_[poz_] != '\r')
                ++poz_;
        } else {
            break;
        }
    }
}

void Lekser::czytaj(Wartosc& w, int glebokosc)
{
    // The value may still hold a previous token, so every field is reset before reading.
    w.tekst.clear();
    w.elementy.clear();
    w.klucze.clear();
    w.liczba = 0;
    pominBiale();
    const std::size_t n = t_.size();
    if (poz_ >= n) {
        w.rodzaj = Wartosc::Rodzaj::Brak;
        return;
    }
    const char c = t_[poz_];
    switch (c) {
    case '(':
        czytajLiteral(w);
        return;
    case '/':
        czytajNazwe(w);
        return;
    case '<':
        // At the depth limit, "<<" and "[" come back as Op words, and their contents are read as
        // separate tokens by later calls.
        if (poz_ + 1 < n && t_[poz_ + 1] == '<' && glebokosc < kMaksZagniezdzenie) {
            poz_ += 2;
            czytajSlownik(w, glebokosc + 1);
        } else if (poz_ + 1 < n && t_[poz_ + 1] == '<') {
            poz_ += 2;
            w.rodzaj = Wartosc::Rodzaj::Op;
            w.tekst = "<<";
        } else {
            czytajHex(w);
        }
        return;
    // A lone '>' also reads as the ">>" operator but consumes one character, so it ends an
    // enclosing dictionary just as ">>" does.
    case '>':
        poz_ += (poz_ + 1 < n && t_[poz_ + 1] == '>') ? 2 : 1;
        w.rodzaj = Wartosc::Rodzaj::Op;
        w.tekst = ">>";
        return;
    case '[':
        ++poz_;
        if (glebokosc < kMaksZagniezdzenie) {
            czytajTablice(w, glebokosc + 1);
        } else {
            w.rodzaj = Wartosc::Rodzaj::Op;
            w.tekst = "[";
        }
        return;
    // These delimiters, with nothing to open here, become single-character Op words; czytajTablice
    // stops on the "]".
    case ']': case '{': case '}': case ')':
        ++poz_;
        w.rodzaj = Wartosc::Rodzaj::Op;
        w.tekst.assign(1, c);
        return;
    default:
        break;
    }
    if (c == '+' || c == '-' || c == '.' || jestCyfra(c)) {
        czytajLiczbe(w);
        return;
    }
    // Every delimiter, whitespace and '%' was handled above, so the first character here is
    // regular. Each word therefore takes at least one character and the lexer always advances.
    // Keywords such as true and null, and content operators, arrive this way.
    const std::size_t od = poz_;
    while (poz_ < n && klasa(t_[poz_]) == 0)
        ++poz_;
    w.rodzaj = Wartosc::Rodzaj::Op;
    w.tekst.assign(t_.substr(od, poz_ - od));
}

void Lekser::czytajLiteral(Wartosc& w)
{
    w.rodzaj = Wartosc::Rodzaj::Cialo;
    const std::size_t n = t_.size();
    ++poz_; // "("
    // Unescaped parentheses nest and are kept in the text; only the one that balances the opening
    // "(" ends the string. An unterminated string runs to the end of the text.
    int zagniezdzenie = 1;
    while (poz_ < n) {
        const char c = t_[poz_++];
        if (c == '(') {
            ++zagniezdzenie;
            w.tekst.push_back(c);
        } else if (c == ')') {
            if (--zagniezdzenie == 0)
                return;
            w.tekst.push_back(c);
        } else if (c == '\\') {
            if (poz_ >= n)
                return;
            const char e = t_[poz_++];
            switch (e) {
            case 'n': w.tekst.push_back('\n'); break;
            case 'r': w.tekst.push_back('\r'); break;
            case 't': w.tekst.push_back('\t'); break;
            case 'b': w.tekst.push_back('\b'); break;
            case 'f': w.tekst.push_back('\f'); break;
            case '\n': case '\r': break; // line continuation
            default:
                // Octal escapes take up to three digits and keep the low eight bits: "\101" gives
                // 'A' and "\777" gives 0xFF. Any other escape keeps the character itself, which
                // covers \\, \( and \).
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    for (int k = 0; k < 2 && poz_ < n && t_[poz_] >= '0' && t_[poz_] <= '7'; ++k)
                        v = v * 8 + (t_[poz_++] - '0');
                    w.tekst.push_back(static_cast<char>(v & 0xFF));
                } else {
                    w.tekst.push_back(e);
                }
            }
        } else {
            w.tekst.push_back(c);
        }
    }
}

void Lekser::czytajHex(Wartosc& w)
{
    w.rodzaj = Wartosc::Rodzaj::Cialo;
    const std::size_t n = t_.size();
    ++poz_; // "<"
    std::string cyfry;
    // Whitespace between digits is dropped. Other non-hex characters are kept and become zero
    // bytes in zHex. Without a closing '>' the string runs to the end of the text.
    while (poz_ < n && t_[poz_] != '>') {
        const char c = t_[poz_++];
        if (!jestBialy(c))
            cyfry.push_back(c);
    }
    if (poz_ < n)
        ++poz_; // ">"
    w.tekst = zHex(cyfry);
}

void Lekser::czytajNazwe(Wartosc& w)
{
    w.rodzaj = Wartosc::Rodzaj::Nazwa;
    const std::size_t n = t_.size();
    ++poz_; // "/"
    while (poz_ < n) {
        const char c = t_[poz_];
        if (jestBialy(c) || jestOgranicznikiem(c))
            break;
        // A "#" followed by two hex digits is one byte, so "/A#20B" reads as "A B". A "#" without
        // two hex digits is kept as it is.
        if (c == '#' && poz_ + 2 < n && wartoscHex(t_[poz_ + 1]) >= 0 && wartoscHex(t_[poz_ + 2]) >= 0) {
            w.tekst.push_back(static_cast<char>(wartoscHex(t_[poz_ + 1]) * 16 + wartoscHex(t_[poz_ + 2])));
            poz_ += 3;
            continue;
        }
        w.tekst.push_back(c);
        ++poz_;
    }
}

void Lekser::czytajLiczbe(Wartosc& w)
{
    const std::size_t n = t_.size();
    const std::size_t od = poz_;
    bool znak = false;
    if (t_[poz_] == '+' || t_[poz_] == '-') {
        znak = true;
        ++poz_;
    }
    const std::size_t cyfryOd = poz_;
    bool kropka = false;
    // Only digits and dots are taken; an exponent or a further sign ends the number.
    while (poz_ < n && (jestCyfra(t_[poz_]) || t_[poz_] == '.')) {
        kropka = kropka || t_[poz_] == '.';
        ++poz_;
    }
    const std::string_view cyfry = t_.substr(cyfryOd, poz_ - cyfryOd);
    double v = 0;
    bool dobra = false;
    // Short numbers (nearly all of them) without the general conversion.
    if (!cyfry.empty() && cyfry.size() <= 16) {
        std::uint64_t mantysa = 0;
        int poKropce = -1;
        int kropki = 0;
        for (char c : cyfry) {
            if (c == '.') {
                ++kropki;
                poKropce = 0;
            } else {
                mantysa = mantysa * 10 + static_cast<std::uint64_t>(c - '0');
                if (poKropce >= 0)
                    ++poKropce;
            }
        }
        const std::size_t liczbaCyfr = cyfry.size() - static_cast<std::size_t>(kropki);
        // At most one dot and 1–15 digits keep both the mantissa and the power of ten exact.
        // "12.50" gives 1250 / 10^2 = 12.5, "-.5" gives 0.5 before the sign is applied, and "5."
        // divides by 10^0.
        if (kropki <= 1 && liczbaCyfr >= 1 && liczbaCyfr <= 15) {
            v = static_cast<double>(mantysa) / kPotegi[poKropce > 0 ? poKropce : 0];
            dobra = true;
        }
    }
    // Other runs go through from_chars, which must use every character. "1.2.3" stops early and
    // "." has no digits, so both become Op words, as do a lone "+" or "-".
    if (!dobra && !cyfry.empty()) {
        const auto [koniec, blad] = std::from_chars(cyfry.data(), cyfry.data() + cyfry.size(), v);
        dobra = blad == std::errc() && koniec == cyfry.data() + cyfry.size();
        if (!dobra && blad == std::errc::result_out_of_range) {
            // Absurdly long digit runs still read as a (huge) number rather than a word.
            v = HUGE_VAL;
            dobra = koniec == cyfry.data() + cyfry.size();
        }
    }
    if (!dobra) {
        w.rodzaj = Wartosc::Rodzaj::Op;
        w.tekst.assign(t_.substr(od, poz_ - od));
        return;
    }
    if (znak && t_[od] == '-')
        v = -v;
    w.rodzaj = Wartosc::Rodzaj::Liczba;
    w.liczba = v;
    // Only plain unsigned integers of at most ten characters can start a reference.
    if (znak || kropka || cyfry.size() > 10)
        return;
    // "N 0 R" is a reference; any other generation reads as two numbers and an operator.
    std::size_t p = poz_;
    // The look-ahead uses its own index p, so if any check fails, poz_ stays just after the
    // number. For example, "12 0 R" becomes Ref 12 with poz_ past the R, while "12 00 R" and "12 0
    // RG" stay the number 12.
    if (p >= n || !jestBialy(t_[p]))
        return;
    while (p < n && jestBialy(t_[p]))
        ++p;
    const std::size_t genOd = p;
    while (p < n && jestCyfra(t_[p]))
        ++p;
    if (p - genOd != 1 || t_[genOd] != '0')
        return;
    while (p < n && jestBialy(t_[p]))
        ++p;
    if (p >= n || t_[p] != 'R')
        return;
    ++p;
    if (p < n && !jestBialy(t_[p]) && !jestOgranicznikiem(t_[p]))
        return;
    w.rodzaj = Wartosc::Rodzaj::Ref;
    poz_ = p;
}

void Lekser::czytajSlownik(Wartosc& w, int glebokosc)
{
    w.rodzaj = Wartosc::Rodzaj::Slownik;
    Wartosc klucz;
    while (true) {
        czytaj(klucz, glebokosc);
        if (klucz.jestBrak() || klucz.jestOp(">>"))
            return;
        // A non-name where a key should be is dropped, and the next token is tried as a key.
        if (!klucz.jestNazwa())
            continue;
        Wartosc wartosc;
        czytaj(wartosc, glebokosc);
        // A key with no value before ">>" or the end of text gets a default-constructed value, and
        // the dictionary ends there.
        if (wartosc.jestOp(">>") || wartosc.jestBrak()) {
            w.ustaw(std::move(klucz.tekst), Wartosc());
            return;
        }
        w.ustaw(std::move(klucz.tekst), std::move(wartosc));
    }
}

void Lekser::czytajTablice(Wartosc& w, int glebokosc)
{
    w.rodzaj = Wartosc::Rodzaj::Tablica;
    while (true) {
        Wartosc el;
        czytaj(el, glebokosc);
        // An array ends at "]" or at the end of text. A stray ">>" or any other word stays inside
        // it as an element.
        if (el.jestBrak() || el.jestOp("]"))
            return;
        w.elementy.push_back(std::move(el));
    }
}

std::string zHex(std::string_view hex)
{
    std::string wynik;
    wynik.reserve(hex.size() / 2 + 1);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int a = wartoscHex(hex[i]);
        // An odd last digit is the high half of a byte, so "41a" gives 0x41 0xA0. A pair
        // containing any non-hex character gives a zero byte.
        const int b = i + 1 < hex.size() ? wartoscHex(hex[i + 1]) : 0;
        wynik.push_back(a < 0 || b < 0 ? '\0' : static_cast<char>(a * 16 + b));
    }
    return wynik;
}

QString tekstCiala(std::string_view bajty)
{
    // A leading FE FF marks UTF-16BE: the mark is dropped and a trailing odd byte is ignored. Any
    // other bytes are read as Latin-1.
    if (bajty.size() >= 2 && static_cast<unsigned char>(bajty[0]) == 0xFE
        && static_cast<unsigned char>(bajty[1]) == 0xFF) {
        QString s;
        const std::size_t par = (bajty.size() - 2) / 2;
        s.reserve(static_cast<qsizetype>(par));
        for (std::size_t i = 0; i < par; ++i) {
            const auto hi = static_cast<unsigned char>(bajty[2 + 2 * i]);
            const auto lo = static_cast<unsigned char>(bajty[3 + 2 * i]);
            s.append(QChar(static_cast<char16_t>((hi << 8) | lo)));
        }
        return s;
    }
    return QString::fromLatin1(bajty.data(), static_cast<qsizetype>(bajty.size()));
}

} // namespace kelvaro::drawing
