#pragma once
// Values of a PDF file and the lexer that reads them from the file text.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::drawing {

// One value read by the lexer. A plain record instead of a variant so that the operand
// stack of the content interpreter can reuse its buffers between operators.
struct Wartosc {
    enum class Rodzaj : std::uint8_t { Brak, Liczba, Nazwa, Cialo, Ref, Tablica, Slownik, Op };

    Rodzaj rodzaj = Rodzaj::Brak;
    double liczba = 0;            // Liczba; the object number of a Ref
    std::string tekst;            // Nazwa (decoded), Cialo (bytes), Op (the word)
    std::vector<Wartosc> elementy; // Tablica items; Slownik values
    std::vector<std::string> klucze; // Slownik keys, in insertion order, parallel to elementy

    bool jestBrak() const { return rodzaj == Rodzaj::Brak; }
    bool jestLiczba() const { return rodzaj == Rodzaj::Liczba; }
    bool jestNazwa() const { return rodzaj == Rodzaj::Nazwa; }
    bool jestCialo() const { return rodzaj == Rodzaj::Cialo; }
    bool jestRef() const { return rodzaj == Rodzaj::Ref; }
    bool jestTablica() const { return rodzaj == Rodzaj::Tablica; }
    bool jestSlownik() const { return rodzaj == Rodzaj::Slownik; }
    bool jestOp() const { return rodzaj == Rodzaj::Op; }
    bool jestOp(std::string_view w) const { return rodzaj == Rodzaj::Op && tekst == w; }

    // Object number of a reference, -1 otherwise.
    long long ref() const { return rodzaj == Rodzaj::Ref ? static_cast<long long>(liczba) : -1; }
    // The number, or 0 for anything else (operands that should be numbers but are not).
    double liczbaLub0() const { return rodzaj == Rodzaj::Liczba ? liczba : 0.0; }

    // Dictionary lookup; nullptr when this is not a dictionary or the key is missing.
    const Wartosc* pole(std::string_view klucz) const;
    // Dictionary store keeping the first position of a repeated key.
    void ustaw(std::string klucz, Wartosc wartosc);

    static Wartosc liczbowa(double v);
    static Wartosc nazwa(std::string n);
    static Wartosc cialo(std::string b);
    static Wartosc op(std::string w);
    static Wartosc odwolanie(long long numer);
};

// Reads one value per call from a text (bytes, one character per byte).
class Lekser {
public:
    Lekser(std::string_view tekst, std::size_t start = 0);

    // The next value; Brak at the end of the text.
    Wartosc nastepny();
    // Same, written into an existing value so its buffers are reused.
    void nastepny(Wartosc& wynik);

    std::size_t pozycja() const { return poz_; }

private:
    void pominBiale();
    void czytajLiteral(Wartosc& w);
    void czytajHex(Wartosc& w);
    void czytajNazwe(Wartosc& w);
    void czytajLiczbe(Wartosc& w);
    void czytajSlownik(Wartosc& w, int glebokosc);
    void czytajTablice(Wartosc& w, int glebokosc);
    void czytaj(Wartosc& w, int glebokosc);

    std::string_view t_;
    std::size_t poz_;
};

// Bytes from hex digits: an odd count gets a "0" appended, a pair that is not hex gives 0.
std::string zHex(std::string_view hex);
// Text of a byte string: UTF-16BE after the bytes FE FF, else Latin-1.
QString tekstCiala(std::string_view bajty);

bool jestBialy(char c);
bool jestOgranicznikiem(char c);

} // namespace kelvaro::drawing
