#pragma once
// A tolerant reader of PDF objects: finds objects by scanning the file text, reads their
// bodies lazily, inflates Flate streams, unpacks object streams and walks the page tree.

#include "app/drawing/pdf_lekser.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kelvaro::drawing {

class Dokument {
public:
    explicit Dokument(std::string bajty);
    Dokument(const Dokument&) = delete;
    Dokument& operator=(const Dokument&) = delete;

    // The whole file; as text every byte is one character (Latin-1).
    std::string_view tekst() const { return dane_; }

    // The object's dictionary; nullptr when the object is missing or its body is no dictionary.
    const Wartosc* obiekt(long long numer);
    // The object's stream data, inflated when Flate-compressed; none when it has no stream;
    // empty when the stream is empty, broken, or would inflate past the allowed size.
    std::optional<std::string_view> strumien(long long numer);
    // Same data, but not kept after the call (page content is read once).
    std::optional<std::string> strumienJednorazowy(long long numer);
    // Object numbers of the pages in page order.
    std::vector<long long> strony();

    // The body text of an object (plain first, then kept inside an object stream).
    std::optional<std::string_view> cialoWszystko(long long numer);
    // Plain body only (what the scan found in the file).
    std::optional<std::string_view> cialo(long long numer) const;
    // Stream bounds found by the scan.
    std::optional<std::size_t> poczatekStrumienia(long long numer) const;
    std::optional<std::size_t> dlugoscStrumienia(long long numer) const;

    // Object numbers with a plain body, ascending.
    const std::vector<std::uint32_t>& numery() const { return numery_; }

    // Most bytes one stream may inflate to, and most bytes all inflation together may produce.
    std::size_t limitStrumienia() const { return limitStrumienia_; }
    std::size_t limitCalkowity() const { return limitCalkowity_; }
    // Lower the limits (tests and callers with tighter memory).
    void ustawLimity(std::size_t naStrumien, std::size_t calkowity);

private:
    struct Obiekt {
        std::size_t cialoOd = 0;
        std::size_t cialoDo = 0;
        bool maCialo = false;
        bool maStrumien = false;
        std::size_t strumienOd = 0;
        std::size_t strumienDl = 0;
    };

    void zeskanuj();
    void zbudujZbiornik();
    std::optional<long long> korzenStron();
    void zbierzStrony(long long numer, int poziom, std::vector<long long>& wynik,
                      std::unordered_set<long long>& rozwiniete);
    std::string dekoduj(const Obiekt& o);
    const Obiekt* znajdz(long long numer) const;

    std::string dane_;
    std::unordered_map<std::uint32_t, Obiekt> obiekty_;
    std::vector<std::uint32_t> numery_;
    std::unordered_map<std::uint32_t, std::unique_ptr<std::string>> strumienie_;
    std::unordered_map<std::uint32_t, std::unique_ptr<Wartosc>> slowniki_;
    std::map<std::uint32_t, std::string_view> spakowane_;
    bool spakowaneZeskanowane_ = false;
    std::size_t limitStrumienia_ = 0;
    std::size_t limitCalkowity_ = 0;
    std::size_t zuzyte_ = 0;
};

// Resources of a page or form: layer names, fonts and external objects by resource name.
struct Zasoby {
    std::unordered_map<std::string, QString> wlasciwosci;
    std::unordered_map<std::string, long long> fonty;
    std::unordered_map<std::string, long long> obiektyZewnetrzne;

    // From a dictionary or a reference to one; anything else gives empty resources.
    static Zasoby zeSlownika(Dokument& dok, const Wartosc* wartosc);
    // The parent's entries overridden by this one's.
    Zasoby zRodzicem(const Zasoby& rodzic) const;
};

} // namespace kelvaro::drawing
