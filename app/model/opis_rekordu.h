#pragma once
// One description of a record's JSON fields (key, member, kind, when written), walked by the text
// writer, the tree writer and the reader, so a field is named and ruled in exactly one place.

#include "app/model/json_dom.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// A record that cannot be read from its JSON form.
class BladRekordu : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text as a quoted JSON string, the way Json(text) is written.
void dopiszNapisJson(const QString& s, std::string& out);

namespace pole {
// A number truncated toward zero into the int range (clamped at its ends).
int naInt(double d);
int64_t naInt64(double d);
[[noreturn]] void brak(std::string_view klucz);
[[noreturn]] void zlyTyp(std::string_view klucz);
// A list of points as a JSON array of doubles.
void dopiszPunkty(const std::vector<double>& pts, std::string& out);
} // namespace pole

namespace opisPol {

// When a field appears in the written form.
enum class Zapis {
    Zawsze,
    NullGdyBrak,  // an empty optional is written as null
    GdyJest,      // an empty optional, text or map is left out
};

// Kinds of values: how one is read from a JSON value (never null here) and written.
struct CalkowitaScisla {  // a JSON integer only
    static void czytaj(const Json& v, int64_t& w, std::string_view k)
    {
        if (!v.isInt())
            pole::zlyTyp(k);
        w = v.asInt();
    }
    static void czytaj(const Json& v, int& w, std::string_view k)
    {
        if (!v.isInt())
            pole::zlyTyp(k);
        w = pole::naInt(static_cast<double>(v.asInt()));
    }
    static void pisz(int64_t w, std::string& out) { dopiszInt(w, out); }
    static Json drzewo(int64_t w) { return Json(w); }
};

struct Obcieta {  // any number, a fraction truncated toward zero
    static void czytaj(const Json& v, int64_t& w, std::string_view k)
    {
        if (!v.isNumber())
            pole::zlyTyp(k);
        w = v.isInt() ? v.asInt() : pole::naInt64(v.asDouble());
    }
    static void czytaj(const Json& v, int& w, std::string_view k)
    {
        if (!v.isNumber())
            pole::zlyTyp(k);
        w = pole::naInt(v.asDouble());
    }
    static void pisz(int64_t w, std::string& out) { dopiszInt(w, out); }
    static Json drzewo(int64_t w) { return Json(w); }
};

struct Rzeczywista {
    static void czytaj(const Json& v, double& w, std::string_view k)
    {
        if (!v.isNumber())
            pole::zlyTyp(k);
        w = v.asDouble();
    }
    static void pisz(double w, std::string& out) { dopiszDouble(w, out); }
    static Json drzewo(double w) { return Json(w); }
};

struct Napis {
    static void czytaj(const Json& v, QString& w, std::string_view k)
    {
        if (!v.isString())
            pole::zlyTyp(k);
        w = v.qstr();
    }
    static void pisz(const QString& w, std::string& out) { dopiszNapisJson(w, out); }
    static Json drzewo(const QString& w) { return Json(w); }
};

// Any value taken as text: a number 500 becomes "500", a text stays as it is.
QString jakoTekst(const Json& v);
struct DowolnyTekst : Napis {
    static void czytaj(const Json& v, QString& w, std::string_view) { w = jakoTekst(v); }
};

struct Punkty {
    static void czytaj(const Json& v, std::vector<double>& w, std::string_view k)
    {
        if (!v.isArray())
            pole::zlyTyp(k);
        w.clear();
        w.reserve(v.arr().size());
        for (const Json& e : v.arr()) {
            if (!e.isNumber())
                pole::zlyTyp(k);
            w.push_back(e.asDouble());
        }
    }
    static void pisz(const std::vector<double>& w, std::string& out) { pole::dopiszPunkty(w, out); }
    static Json drzewo(const std::vector<double>& w)
    {
        Json::Tablica a;
        a.reserve(w.size());
        for (double d : w)
            a.emplace_back(d);
        return Json(std::move(a));
    }
};

// Text keys to text values in their order; anything but an object reads as no entries.
struct MapaTekstow {
    using Mapa = std::vector<std::pair<QString, QString>>;
    static void czytaj(const Json& v, Mapa& w, std::string_view)
    {
        w.clear();
        if (!v.isObject())
            return;
        w.reserve(v.obj().size());
        for (const auto& [k, e] : v.obj())
            w.emplace_back(tekstZUtf8(k), jakoTekst(e));
    }
    static void pisz(const Mapa& w, std::string& out)
    {
        out += '{';
        bool pierwszy = true;
        for (const auto& [k, e] : w) {
            if (!pierwszy)
                out += ',';
            pierwszy = false;
            dopiszNapisJson(k, out);
            out += ':';
            dopiszNapisJson(e, out);
        }
        out += '}';
    }
    static Json drzewo(const Mapa& w)
    {
        Json::Obiekt o;
        o.reserve(w.size());
        for (const auto& [k, e] : w)
            o.emplace_back(k.toStdString(), Json(e));
        return Json(std::move(o));
    }
};

// A value the record derives after reading its other fields: written as `Rodzaj`, read by the
// record itself.
template <typename Rodzaj>
struct Pochodna : Rodzaj {
    template <typename T>
    static void czytaj(const Json&, T&, std::string_view)
    {
    }
};

// The key as written after a comma: ,"key":
template <size_t N>
struct Klucz {
    char znaki[N + 3]{};
    constexpr Klucz(const char (&s)[N])
    {
        znaki[0] = ',';
        znaki[1] = '"';
        for (size_t i = 0; i + 1 < N; ++i)
            znaki[i + 2] = s[i];
        znaki[N + 1] = '"';
        znaki[N + 2] = ':';
    }
    constexpr std::string_view nazwa() const { return {znaki + 2, N - 1}; }
    constexpr std::string_view zPrzecinkiem() const { return {znaki, N + 3}; }
};

inline bool pusty(const QString& s)
{
    return s.isEmpty();
}
template <typename T>
bool pusty(const std::vector<T>& v)
{
    return v.empty();
}

template <typename T>
struct BezOptional {
    using Typ = T;
    static constexpr bool opcjonalne = false;
};
template <typename T>
struct BezOptional<std::optional<T>> {
    using Typ = T;
    static constexpr bool opcjonalne = true;
};

template <typename R, typename T>
T skladowaTyp(T R::*);

// One field: its key, the member it fills, its kind, whether it must be present, when written.
template <auto Skladowa, typename Rodzaj, bool Wymagane, Zapis Kiedy, size_t N>
struct Pole {
    Klucz<N> klucz;
    using Wartosc = decltype(skladowaTyp(Skladowa));

    template <typename R>
    static bool jest(const R& r)
    {
        const auto& w = r.*Skladowa;
        if constexpr (BezOptional<Wartosc>::opcjonalne)
            return Kiedy != Zapis::GdyJest || w.has_value();
        else if constexpr (Kiedy == Zapis::GdyJest)
            return !pusty(w);
        else
            return true;
    }
    template <typename R>
    void czytaj(const Json& rekord, R& r) const
    {
        const Json* v = rekord.find(klucz.nazwa());
        if (!v || v->isNull()) {
            if constexpr (Wymagane)
                pole::brak(klucz.nazwa());
            return;
        }
        auto& w = r.*Skladowa;
        if constexpr (BezOptional<Wartosc>::opcjonalne) {
            typename BezOptional<Wartosc>::Typ t{};
            Rodzaj::czytaj(*v, t, klucz.nazwa());
            w = std::move(t);
        } else {
            Rodzaj::czytaj(*v, w, klucz.nazwa());
        }
    }
    template <typename R>
    void pisz(const R& r, std::string& out, bool pierwsze) const
    {
        out.append(klucz.zPrzecinkiem().substr(pierwsze ? 1 : 0));
        const auto& w = r.*Skladowa;
        if constexpr (BezOptional<Wartosc>::opcjonalne) {
            if (w)
                Rodzaj::pisz(*w, out);
            else
                out += "null";
        } else {
            Rodzaj::pisz(w, out);
        }
    }
    template <typename R>
    Json drzewo(const R& r) const
    {
        const auto& w = r.*Skladowa;
        if constexpr (BezOptional<Wartosc>::opcjonalne)
            return w ? Json(Rodzaj::drzewo(*w)) : Json();
        else
            return Rodzaj::drzewo(w);
    }
};

template <auto Skladowa, typename Rodzaj, Zapis Kiedy = Zapis::Zawsze, size_t N>
constexpr auto wymagane(const char (&klucz)[N])
{
    return Pole<Skladowa, Rodzaj, true, Kiedy, N>{Klucz<N>(klucz)};
}
template <auto Skladowa, typename Rodzaj, Zapis Kiedy = Zapis::Zawsze, size_t N>
constexpr auto opcjonalne(const char (&klucz)[N])
{
    return Pole<Skladowa, Rodzaj, false, Kiedy, N>{Klucz<N>(klucz)};
}

// The walks over a description (a tuple of fields). The first field must always be written.
template <typename R, typename... P>
void dopiszRekord(const std::tuple<P...>& pola, const R& r, std::string& out)
{
    out += '{';
    std::apply(
        [&](const auto& pierwsze, const auto&... reszta) {
            pierwsze.pisz(r, out, true);
            ((reszta.jest(r) ? reszta.pisz(r, out, false) : void()), ...);
        },
        pola);
    out += '}';
}

template <typename R, typename... P>
Json drzewoRekordu(const std::tuple<P...>& pola, const R& r)
{
    Json::Obiekt o;
    o.reserve(sizeof...(P));
    std::apply([&](const auto&... p) { ((p.jest(r) ? o.emplace_back(std::string(p.klucz.nazwa()), p.drzewo(r)), void() : void()), ...); },
               pola);
    return Json(std::move(o));
}

// `pominiety`: a field the caller fills itself.
template <typename R, typename... P>
void czytajRekord(const std::tuple<P...>& pola, const Json& j, R& r, std::string_view pominiety = {})
{
    std::apply([&](const auto&... p) { ((p.klucz.nazwa() != pominiety ? p.czytaj(j, r) : void()), ...); }, pola);
}

template <typename... P>
constexpr std::array<std::string_view, sizeof...(P)> klucze(const std::tuple<P...>& pola)
{
    return std::apply([](const auto&... p) { return std::array<std::string_view, sizeof...(P)>{p.klucz.nazwa()...}; },
                      pola);
}

} // namespace opisPol
