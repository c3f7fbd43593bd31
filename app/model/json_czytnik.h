#pragma once
// A pull reader over JSON bytes: the caller walks objects and arrays and takes each value in the
// form it needs, so big documents are read into records without building a tree first. It
// refuses exactly what parseJson refuses (depth, invalid UTF-8, numbers out of range, syntax).

#include "app/model/json_dom.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CzytnikJson {
public:
    enum class Rodzaj : uint8_t { Obiekt, Tablica, Napis, Liczba, Logiczna, Null };

    struct Liczba {
        bool calkowita;
        int64_t i;
        double d;
        double jakoDouble() const { return calkowita ? static_cast<double>(i) : d; }
    };

    static constexpr int kMaksGlebokosc = 256;

    // A leading byte-order mark is skipped: editors add it and it carries nothing.
    explicit CzytnikJson(std::string_view tekst);

    // Kind of the next value; throws at the end of the text or on a character no value starts with.
    Rodzaj rodzaj()
    {
        spacje();
        if (p_ == end_)
            blad("nieoczekiwany koniec");
        switch (*p_) {
        case '{': return Rodzaj::Obiekt;
        case '[': return Rodzaj::Tablica;
        case '"': return Rodzaj::Napis;
        case 't':
        case 'f': return Rodzaj::Logiczna;
        case 'n': return Rodzaj::Null;
        default:
            if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9'))
                return Rodzaj::Liczba;
        }
        blad("nieznany znak");
    }

    // Containers. otworz* takes the opening bracket and tells whether a member follows (false:
    // the container was empty and is closed already); dalej* takes "," (true) or the closing
    // bracket (false). klucz() reads a key with its ":"; the view lasts until the next key.
    bool otworzObiekt();
    std::string_view klucz();
    bool dalejObiektu() { return dalej('}', "niezamknięty obiekt", "oczekiwano , lub }"); }
    bool otworzTablice();
    bool dalejTablicy() { return dalej(']', "niezamknięta tablica", "oczekiwano , lub ]"); }

    // Calls f(key) for each member; f must take the member's value.
    template <typename F>
    void kazdyKlucz(F&& f)
    {
        if (!otworzObiekt())
            return;
        do
            f(klucz());
        while (dalejObiektu());
    }
    // Calls f() for each element; f must take the element.
    template <typename F>
    void kazdyElement(F&& f)
    {
        if (!otworzTablice())
            return;
        do
            f();
        while (dalejTablicy());
    }

    // Scalars: the next value must be of that kind. The text view lasts until the next napis().
    std::string_view napis() { return napisDo(napisBufor_); }
    Liczba liczba();
    // An array of numbers appended to `liczby`; false when it holds something else (then
    // the numbers before it were appended and the rest was only checked).
    bool tablicaLiczb(std::vector<double>& liczby);
    bool logiczna();
    void null();

    // Where the next value starts (white space skipped), and where the last value taken ended:
    // the bytes between are that value's text exactly as it stands in the input.
    const char* poczatekWartosci()
    {
        spacje();
        return p_;
    }
    const char* pozycja() const { return p_; }

    Json wartosc();  // any value as a tree (duplicate keys as parseJson keeps them)
    void pomin();    // any value, checked and dropped
    void koniec();   // nothing but white space may follow

private:
    [[noreturn]] static void blad(const char* co);
    // A number from p on; p is left after it.
    [[gnu::always_inline]] static inline Liczba liczbaOd(const char*& p, const char* end);

    void spacje()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    bool dalej(char zamkniecie, const char* brakKonca, const char* zlyZnak)
    {
        spacje();
        if (p_ == end_)
            blad(brakKonca);
        if (*p_ == ',') {
            ++p_;
            return true;
        }
        if (*p_ == zamkniecie) {
            ++p_;
            --glebokosc_;
            return false;
        }
        blad(zlyZnak);
    }
    void wejdz(char otwarcie);
    bool slowo(std::string_view s);
    std::string_view napisDo(std::string& bufor);
    size_t dlugoscUtf8() const;
    unsigned kodU();
    Json obiektDom();
    Json tablicaDom();

    const char* p_;
    const char* end_;
    int glebokosc_ = 0;
    std::string napisBufor_;
    std::string kluczBufor_;
};
