#include "app/model/json_czytnik.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

int hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void utf8(unsigned cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Powers of ten that a double holds exactly.
constexpr double kPotegi10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool cyfra(char c)
{
    return c >= '0' && c <= '9';
}

// Later duplicates overwrite the first occurrence's value, then are removed.
void bezDuplikatow(Json::Obiekt& o)
{
    if (o.size() < 2)
        return;
    std::vector<bool> usun(o.size(), false);
    bool jest = false;
    if (o.size() <= 16) {
        for (size_t i = 1; i < o.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (!usun[j] && o[j].first == o[i].first) {
                    o[j].second = std::move(o[i].second);
                    usun[i] = jest = true;
                    break;
                }
    } else {
        std::unordered_map<std::string_view, size_t> pierwszy;
        pierwszy.reserve(o.size());
        for (size_t i = 0; i < o.size(); ++i) {
            auto [it, nowy] = pierwszy.emplace(std::string_view(o[i].first), i);
            if (!nowy) {
                o[it->second].second = std::move(o[i].second);
                usun[i] = jest = true;
            }
        }
    }
    if (!jest)
        return;
    size_t w = 0;
    for (size_t i = 0; i < o.size(); ++i)
        if (!usun[i]) {
            if (w != i)
                o[w] = std::move(o[i]);
            ++w;
        }
    o.resize(w);
}

} // namespace

CzytnikJson::CzytnikJson(std::string_view t) : p_(t.data()), end_(t.data() + t.size())
{
    if (t.size() >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0)
        p_ += 3;
}

void CzytnikJson::blad(const char* co)
{
    throw BladJson(std::string("niepoprawny JSON: ") + co);
}

void CzytnikJson::wejdz(char otwarcie)
{
    spacje();
    if (p_ == end_ || *p_ != otwarcie)
        blad(otwarcie == '{' ? "oczekiwano obiektu" : "oczekiwano tablicy");
    if (++glebokosc_ > kMaksGlebokosc)
        blad("za głębokie zagnieżdżenie");
    ++p_;
}

bool CzytnikJson::otworzObiekt()
{
    wejdz('{');
    spacje();
    if (p_ != end_ && *p_ == '}') {
        ++p_;
        --glebokosc_;
        return false;
    }
    return true;
}

bool CzytnikJson::otworzTablice()
{
    wejdz('[');
    spacje();
    if (p_ != end_ && *p_ == ']') {
        ++p_;
        --glebokosc_;
        return false;
    }
    return true;
}

std::string_view CzytnikJson::klucz()
{
    spacje();
    if (p_ == end_ || *p_ != '"')
        blad("oczekiwano klucza");
    const std::string_view k = napisDo(kluczBufor_);
    spacje();
    if (p_ == end_ || *p_ != ':')
        blad("oczekiwano :");
    ++p_;
    return k;
}

bool CzytnikJson::slowo(std::string_view s)
{
    if (static_cast<size_t>(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0) {
        p_ += s.size();
        return true;
    }
    return false;
}

bool CzytnikJson::logiczna()
{
    spacje();
    if (slowo("true"))
        return true;
    if (slowo("false"))
        return false;
    blad("nieznany znak");
}

void CzytnikJson::null()
{
    spacje();
    if (!slowo("null"))
        blad("nieznany znak");
}

void CzytnikJson::koniec()
{
    spacje();
    if (p_ != end_)
        blad("nadmiarowe znaki po wartości");
}

unsigned CzytnikJson::kodU()
{
    if (end_ - p_ < 4)
        blad("ucięta sekwencja \\u");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hex(p_[i]);
        if (h < 0)
            blad("zła sekwencja \\u");
        v = v * 16 + static_cast<unsigned>(h);
    }
    p_ += 4;
    return v;
}

// Length of one valid UTF-8 sequence at p (non-ASCII lead byte), 0 when invalid.
size_t CzytnikJson::dlugoscUtf8() const
{
    const auto* u = reinterpret_cast<const unsigned char*>(p_);
    const size_t zostalo = static_cast<size_t>(end_ - p_);
    const unsigned c = u[0];
    auto ciag = [&](size_t i) { return i < zostalo && (u[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return ciag(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!ciag(1) || !ciag(2))
            return 0;
        if (c == 0xE0 && u[1] < 0xA0) return 0;  // overlong
        if (c == 0xED && u[1] >= 0xA0) return 0; // surrogates
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!ciag(1) || !ciag(2) || !ciag(3))
            return 0;
        if (c == 0xF0 && u[1] < 0x90) return 0;
        if (c == 0xF4 && u[1] >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// The text between quotes: a view of the input when it has no escapes, else decoded into bufor.
std::string_view CzytnikJson::napisDo(std::string& bufor)
{
    spacje();
    if (p_ == end_ || *p_ != '"')
        blad("oczekiwano napisu");
    ++p_;
    const char* start = p_;
    bool kopia = false;
    for (;;) {
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++p_;
        }
        if (p_ == end_)
            blad("niezamknięty napis");
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            const char* koniecNapisu = p_;
            ++p_;
            if (!kopia)
                return std::string_view(start, static_cast<size_t>(koniecNapisu - start));
            bufor.append(start, koniecNapisu);
            return bufor;
        }
        if (c < 0x20)
            blad("znak sterujący w napisie");
        if (c >= 0x80) {
            const size_t n = dlugoscUtf8();
            if (n == 0)
                blad("niepoprawne UTF-8");
            p_ += n;
            continue;
        }
        if (!kopia) {
            bufor.clear();
            kopia = true;
        }
        bufor.append(start, p_);
        ++p_;
        if (p_ == end_)
            blad("niezamknięty napis");
        switch (*p_++) {
        case '"': bufor += '"'; break;
        case '\\': bufor += '\\'; break;
        case '/': bufor += '/'; break;
        case 'b': bufor += '\b'; break;
        case 'f': bufor += '\f'; break;
        case 'n': bufor += '\n'; break;
        case 'r': bufor += '\r'; break;
        case 't': bufor += '\t'; break;
        case 'u': {
            unsigned cp = kodU();
            if (cp >= 0xD800 && cp <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                const char* cofnij = p_;
                p_ += 2;
                const unsigned nizszy = kodU();
                if (nizszy >= 0xDC00 && nizszy <= 0xDFFF)
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (nizszy - 0xDC00);
                else
                    p_ = cofnij;
            }
            // A lone surrogate has no UTF-8 form: it becomes the replacement character.
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xFFFD;
            utf8(cp, bufor);
            break;
        }
        default: blad("zła sekwencja ucieczki");
        }
        start = p_;
    }
}

namespace {

constexpr uint64_t kPotegiCalkowite[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// How many of the eight bytes of a little-endian word, from its first, are ASCII digits.
int cyfrNaPoczatku(uint64_t v)
{
    constexpr uint64_t gorne = 0xF0F0F0F0F0F0F0F0ULL;
    constexpr uint64_t trojki = 0x3030303030303030ULL;
    // A byte is a digit when its high half is 3, before and after adding 6. A carry out of a
    // non-digit byte only reaches bytes after it, which are not counted anyway.
    const uint64_t inne = ((v & gorne) ^ trojki) | (((v + 0x0606060606060606ULL) & gorne) ^ trojki);
    return inne == 0 ? 8 : std::countr_zero(inne) / 8;
}

// The value of the first n (1..8) digit bytes of the word: they are moved to its top, so the
// bytes below count as leading zeros; then neighbouring digits are joined into pairs, pairs into
// fours, fours into eight.
uint64_t wartoscCyfr(uint64_t v, int n)
{
    v -= 0x3030303030303030ULL;
    if (n < 8)
        v <<= 8 * (8 - n);
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    return (v & 0xFFFFFFFFULL) * 10000 + (v >> 32);
}

// Decimal digits at p into w, at most 19 of them counted in `cyfr`; dropping more makes the
// value inexact.
[[gnu::always_inline]] inline void zbierzCyfry(const char*& pozycja, const char* end, uint64_t& wartosc, int& licznik, bool& dokladna)
{
    // Locals, so the loops keep everything in registers.
    const char* p = pozycja;
    uint64_t w = wartosc;
    int cyfr = licznik;
    if constexpr (std::endian::native == std::endian::little) {
        // Up to eight digits per step while the word lies inside the text.
        while (end - p >= 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            const int n = cyfrNaPoczatku(v);
            if (n == 0 || cyfr + n > 19)
                break;
            w = w * kPotegiCalkowite[n] + wartoscCyfr(v, n);
            cyfr += n;
            p += n;
            if (n < 8) {
                pozycja = p;
                wartosc = w;
                licznik = cyfr;
                return;
            }
        }
    }
    for (; p != end; ++p) {
        const unsigned c = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (c > 9)
            break;
        if (cyfr < 19) {
            w = w * 10 + c;
            ++cyfr;
        } else {
            dokladna = false;
        }
    }
    pozycja = p;
    wartosc = w;
    licznik = cyfr;
}

// w * 10^e through the 64-bit significand of x87 extended precision, where w (below 10^19) and
// 10^|e| (|e| <= 27) are exact and the one operation is correctly rounded. Rounding that to a
// double again is exact unless the extended result lies on a midpoint between two doubles
// (dropped bits 100...0); then, and on other machines, none and the caller reads the text.
// Valgrind computes x87 in double precision: under it such numbers may be one unit off.
std::optional<double> rozszerzona(uint64_t w, int e)
{
#if (defined(__x86_64__) || defined(__i386__)) && !defined(_MSC_VER)
    if constexpr (std::numeric_limits<long double>::digits == 64) {
        static constexpr long double kPotegi[] = {
            1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
            1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
        if (w == 0)
            return 0.0;
        const auto x = static_cast<long double>(w);
        const long double r = e < 0 ? x / kPotegi[-e] : x * kPotegi[e];
        uint64_t znaczaca;
        std::memcpy(&znaczaca, &r, sizeof znaczaca);
        if ((znaczaca & 0x7FF) == 0x400)
            return std::nullopt;
        return static_cast<double>(r);
    }
#endif
    (void)w;
    (void)e;
    return std::nullopt;
}

} // namespace

namespace {

// The usual number of a plan: up to seven integer digits, a point and a fraction, no exponent,
// at most 19 digits in all, with at least 25 bytes of text from p on, so whole words are read
// without a bounds check. Gives the value and moves p past it, or nothing (p untouched) when
// the text is anything else or the value needs the general path; the value is the one the
// general path gives for the same digits.
[[gnu::always_inline]] inline std::optional<double> zwyklaLiczba(const char*& p)
{
    if constexpr (std::endian::native != std::endian::little)
        return std::nullopt;
    const bool minus = *p == '-';
    const char* const q = p + (minus ? 1 : 0);
    uint64_t slowo;
    std::memcpy(&slowo, q, 8);
    const int calkowite = cyfrNaPoczatku(slowo);
    if (calkowite == 0 || calkowite == 8 || (calkowite > 1 && *q == '0') || q[calkowite] != '.')
        return std::nullopt;
    uint64_t w = wartoscCyfr(slowo, calkowite);
    const char* const ulamek = q + calkowite + 1;
    std::memcpy(&slowo, ulamek, 8);
    int ulamkowe = cyfrNaPoczatku(slowo);
    if (ulamkowe == 0)
        return std::nullopt;
    w = w * kPotegiCalkowite[ulamkowe] + wartoscCyfr(slowo, ulamkowe);
    if (ulamkowe == 8) {
        std::memcpy(&slowo, ulamek + 8, 8);
        const int dalsze = cyfrNaPoczatku(slowo);
        if (dalsze == 8 || calkowite + 8 + dalsze > 19)
            return std::nullopt;
        if (dalsze > 0)
            w = w * kPotegiCalkowite[dalsze] + wartoscCyfr(slowo, dalsze);
        ulamkowe += dalsze;
    }
    const char* const koniec = ulamek + ulamkowe;
    if (*koniec == 'e' || *koniec == 'E')
        return std::nullopt;
    double d;
    if (w <= (uint64_t{1} << 53) && ulamkowe <= 22) {
        d = static_cast<double>(w) / kPotegi10[ulamkowe];
    } else if (auto r = rozszerzona(w, -ulamkowe)) {
        d = *r;
    } else {
        return std::nullopt;
    }
    p = koniec;
    return minus ? -d : d;
}

} // namespace

CzytnikJson::Liczba CzytnikJson::liczbaOd(const char*& pozycja, const char* const end)
{
    if (end - pozycja >= 25)
        if (const auto d = zwyklaLiczba(pozycja))
            return {false, 0, *d};
    const char* p = pozycja;
    const char* const start = p;
    const bool minus = p != end && *p == '-';
    if (minus)
        ++p;
    if (p == end)
        blad("ucięta liczba");
    // Up to 19 significant digits gathered on the way; more make the value inexact here.
    uint64_t w = 0;
    int cyfr = 0;
    int wykladnik10 = 0;
    bool dokladna = true;
    if (*p == '0')
        ++p;
    else if (cyfra(*p))
        zbierzCyfry(p, end, w, cyfr, dokladna);
    else
        blad("zła liczba");
    bool calkowita = true;
    if (p != end && *p == '.') {
        calkowita = false;
        ++p;
        if (p == end || !cyfra(*p))
            blad("zła liczba");
        if (w == 0)
            while (p != end && *p == '0') {
                ++p;
                --wykladnik10;
            }
        const int przed = cyfr;
        zbierzCyfry(p, end, w, cyfr, dokladna);
        wykladnik10 -= cyfr - przed;
    }
    bool ujemnyWykladnik = false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        calkowita = false;
        ++p;
        if (p != end && (*p == '+' || *p == '-')) {
            ujemnyWykladnik = *p == '-';
            ++p;
        }
        if (p == end || !cyfra(*p))
            blad("zła liczba");
        int e = 0;
        while (p != end && cyfra(*p)) {
            if (e < 100000)
                e = e * 10 + (*p - '0');
            ++p;
        }
        wykladnik10 += ujemnyWykladnik ? -e : e;
    }
    pozycja = p;
    if (calkowita) {
        if (dokladna && cyfr <= 18) {
            const auto v = static_cast<int64_t>(w);
            return {true, minus ? -v : v, 0};
        }
        int64_t i = 0;
        auto r = std::from_chars(start, p, i);
        if (r.ec == std::errc() && r.ptr == p)
            return {true, i, 0};
        // Integers beyond 64 bits are kept as doubles, as other JSON readers do.
    }
    // Exact significand and exact power of ten: one correctly rounded operation gives the value.
    if (dokladna && w <= (uint64_t{1} << 53) && wykladnik10 >= -22 && wykladnik10 <= 22) {
        double d = static_cast<double>(w);
        d = wykladnik10 < 0 ? d / kPotegi10[-wykladnik10] : d * kPotegi10[wykladnik10];
        return {false, 0, minus ? -d : d};
    }
    if (dokladna && wykladnik10 >= -27 && wykladnik10 <= 27)
        if (auto d = rozszerzona(w, wykladnik10))
            return {false, 0, minus ? -*d : *d};
    double d = 0;
    auto r = std::from_chars(start, p, d);
    if (r.ec == std::errc::result_out_of_range) {
        if (!ujemnyWykladnik)
            blad("liczba poza zakresem");
        d = minus ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != p) {
        blad("zła liczba");
    }
    if (!std::isfinite(d))
        blad("liczba poza zakresem");
    return {false, 0, d};
}

CzytnikJson::Liczba CzytnikJson::liczba()
{
    spacje();
    return liczbaOd(p_, end_);
}

bool CzytnikJson::tablicaLiczb(std::vector<double>& liczby)
{
    if (!otworzTablice())
        return true;
    const char* p = p_;
    const char* const end = end_;
    for (;;) {
        // The usual element: a number right here, then a comma and the next number.
        if (p != end && (*p == '-' || cyfra(*p))) {
            liczby.push_back(liczbaOd(p, end).jakoDouble());
            if (p != end && *p == ',' && p + 1 != end && (p[1] == '-' || cyfra(p[1]))) {
                ++p;
                continue;
            }
            p_ = p;
            if (!dalejTablicy())
                return true;
            spacje();
            p = p_;
            continue;
        }
        p_ = p;
        if (rodzaj() != Rodzaj::Liczba) {
            // Not a list of numbers: the rest is only checked.
            pomin();
            while (dalejTablicy())
                pomin();
            return false;
        }
        p = p_;
    }
}

Json CzytnikJson::wartosc()
{
    switch (rodzaj()) {
    case Rodzaj::Obiekt: return obiektDom();
    case Rodzaj::Tablica: return tablicaDom();
    case Rodzaj::Napis: return Json(std::string(napis()));
    case Rodzaj::Logiczna: return Json(logiczna());
    case Rodzaj::Null: null(); return Json();
    case Rodzaj::Liczba: {
        const Liczba l = liczba();
        return l.calkowita ? Json(l.i) : Json(l.d);
    }
    }
    return Json();
}

Json CzytnikJson::obiektDom()
{
    Json::Obiekt o;
    if (otworzObiekt()) {
        do {
            std::string k(klucz());
            o.emplace_back(std::move(k), wartosc());
        } while (dalejObiektu());
    }
    bezDuplikatow(o);
    return Json(std::move(o));
}

Json CzytnikJson::tablicaDom()
{
    Json::Tablica a;
    if (otworzTablice()) {
        do
            a.push_back(wartosc());
        while (dalejTablicy());
    }
    return Json(std::move(a));
}

void CzytnikJson::pomin()
{
    switch (rodzaj()) {
    case Rodzaj::Obiekt:
        kazdyKlucz([this](std::string_view) { pomin(); });
        break;
    case Rodzaj::Tablica:
        kazdyElement([this] { pomin(); });
        break;
    case Rodzaj::Napis: napis(); break;
    case Rodzaj::Logiczna: logiczna(); break;
    case Rodzaj::Null: null(); break;
    case Rodzaj::Liczba: liczba(); break;
    }
}

Json parseJson(std::string_view text)
{
    CzytnikJson c(text);
    Json v = c.wartosc();
    c.koniec();
    return v;
}
