#include "app/model/json_dom.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

Json::Json(const Json& other) : typ_(other.typ_)
{
    switch (typ_) {
    case Typ::String: v_.s = new std::string(*other.v_.s); break;
    case Typ::Array: v_.a = new Tablica(*other.v_.a); break;
    case Typ::Object: v_.o = new Obiekt(*other.v_.o); break;
    default: v_ = other.v_; break;
    }
}

Json& Json::operator=(const Json& other)
{
    if (this != &other) {
        Json kopia(other);
        *this = std::move(kopia);
    }
    return *this;
}

Json& Json::operator=(Json&& other) noexcept
{
    if (this != &other) {
        zwolnij();
        typ_ = other.typ_;
        v_ = other.v_;
        other.typ_ = Typ::Null;
    }
    return *this;
}

void Json::zwolnij() noexcept
{
    switch (typ_) {
    case Typ::String: delete v_.s; break;
    case Typ::Array: delete v_.a; break;
    case Typ::Object: delete v_.o; break;
    default: break;
    }
    typ_ = Typ::Null;
}

const Json* Json::find(std::string_view key) const
{
    if (typ_ != Typ::Object)
        return nullptr;
    for (const auto& [k, v] : *v_.o)
        if (k == key)
            return &v;
    return nullptr;
}

void Json::set(std::string key, Json value)
{
    for (auto& [k, v] : *v_.o)
        if (k == key) {
            v = std::move(value);
            return;
        }
    v_.o->emplace_back(std::move(key), std::move(value));
}

bool operator==(const Json& a, const Json& b)
{
    if (a.typ_ != b.typ_)
        return false;
    switch (a.typ_) {
    case Json::Typ::Null: return true;
    case Json::Typ::Bool: return a.v_.b == b.v_.b;
    case Json::Typ::Int: return a.v_.i == b.v_.i;
    case Json::Typ::Double: return a.v_.d == b.v_.d;
    case Json::Typ::String: return *a.v_.s == *b.v_.s;
    case Json::Typ::Array: return *a.v_.a == *b.v_.a;
    case Json::Typ::Object: return *a.v_.o == *b.v_.o;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

constexpr char kPary[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                         "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                         "8081828384858687888990919293949596979899";

void dwieCyfry(char* p, uint32_t v)
{
    std::memcpy(p, kPary + 2 * v, 2);
}

// Exactly eight digits of v (below 10^8), leading zeros included, computed in lanes of one
// word: two fours, then four pairs, then eight single digits.
[[gnu::always_inline]] inline void osiemCyfr(char* p, uint32_t v)
{
    const uint64_t czworki = (v / 10000) | (static_cast<uint64_t>(v % 10000) << 32);
    // Each four-digit lane split into hundreds and the rest (x * 10486 >> 20 is x / 100 below 10^4).
    const uint64_t setki = ((czworki * 10486) >> 20) & 0x0000007F0000007FULL;
    const uint64_t pary = setki | ((czworki - setki * 100) << 16);
    // Each pair lane split into tens and ones (x * 103 >> 10 is x / 10 below 100).
    const uint64_t dziesiatki = ((pary * 103) >> 10) & 0x000F000F000F000FULL;
    const uint64_t cyfry = dziesiatki | ((pary - dziesiatki * 10) << 8);
    const uint64_t znaki = cyfry + 0x3030303030303030ULL;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &znaki, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            p[i] = static_cast<char>(znaki >> (8 * i));
    }
}

// Decimal digits of v written to end at `koniec`; returns where they start.
[[gnu::always_inline]] inline char* cyfryOdKonca(uint64_t v, char* koniec)
{
    // Eight digits at a time in 32-bit arithmetic, then pairs.
    while (v >= 100000000) {
        koniec -= 8;
        osiemCyfr(koniec, static_cast<uint32_t>(v % 100000000));
        v /= 100000000;
    }
    auto m = static_cast<uint32_t>(v);
    while (m >= 100) {
        koniec -= 2;
        dwieCyfry(koniec, m % 100);
        m /= 100;
    }
    if (m >= 10) {
        koniec -= 2;
        dwieCyfry(koniec, m);
    } else {
        *--koniec = static_cast<char>('0' + m);
    }
    return koniec;
}

} // namespace

void dopiszNapisJson(std::string_view s, std::string& out)
{
    out += '"';
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(s.data() + start, i - start);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            static const char* cyfry = "0123456789abcdef";
            out += "\\u00";
            out += cyfry[c >> 4];
            out += cyfry[c & 15];
        }
        }
        start = i + 1;
    }
    out.append(s.data() + start, s.size() - start);
    out += '"';
}

void dopiszInt(int64_t v, std::string& out)
{
    char buf[24];
    char* const koniec = buf + sizeof buf;
    const uint64_t modul = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char* p = cyfryOdKonca(modul, koniec);
    if (v < 0)
        *--p = '-';
    out.append(p, koniec);
}

namespace {

__extension__ using Calkowita128 = unsigned __int128;  // GCC and Clang, on Windows (MinGW) too

// 5^k for k = 0..31: each below 2^73, so a 55-bit mantissa times one fits in 128 bits.
constexpr auto kPotegi5 = [] {
    std::array<Calkowita128, 32> p{};
    p[0] = 1;
    for (size_t k = 1; k < p.size(); ++k)
        p[k] = p[k - 1] * 5;
    return p;
}();

// The shortest decimal digits of a positive double that read back to it, the one nearest the
// double where several are as short (ties to an even last digit): value = cyfry * 10^wykladnik10.
// Exact: the double's rounding interval is scaled by a power of ten in 128-bit integers, so that
// it holds at least 17 digits, and digits are dropped while the interval still holds a shorter
// number. Returns how many digits. Covers doubles from 1e-14 to 1e18, where plan coordinates, sizes
// and times live; gives 0 for the rest, which the standard library's formatter then serves.
int najkrotszeCyfryDokladnie(double d, uint64_t& cyfry, int& wykladnik10)
{
    const auto bity = std::bit_cast<uint64_t>(d);
    const auto wykladnikBitow = static_cast<int>(bity >> 52) & 0x7FF;
    const uint64_t ulamek = bity & ((uint64_t{1} << 52) - 1);
    if (wykladnikBitow == 0 || wykladnikBitow == 0x7FF)
        return 0;
    const uint64_t m2 = ulamek | (uint64_t{1} << 52);
    const int e2 = wykladnikBitow - 1075;  // d = m2 * 2^e2
    // The interval of reals that round to d, in quarters of a unit: [mm, mp] * 2^(e2-2). Its ends
    // belong to it when m2 is even (round half to even); below a power of two the gap is half as wide.
    const bool konceNaleza = (m2 & 1) == 0;
    const uint64_t mv = 4 * m2;
    const uint64_t krokDolny = (ulamek != 0 || wykladnikBitow <= 1) ? 2 : 1;

    // Scale by 10^k so that floor(d * 10^k) has 18 or 19 digits: at 17 the interval, a unit of the
    // last place wide at least, already holds a whole number, and one digit more is always dropped,
    // which rounds the digits kept. floor(p * log10 2) for |p| < 1100.
    const int potega2 = e2 + 52;
    const int wykladnikDziesietny = (potega2 * 78913) >> 18;
    const int k = 17 - wykladnikDziesietny;
    if (k < 0 || k >= static_cast<int>(kPotegi5.size()))
        return 0;
    const Calkowita128 p5 = kPotegi5[static_cast<size_t>(k)];
    const Calkowita128 pv = p5 * mv;
    const Calkowita128 pp = pv + 2 * p5;
    const Calkowita128 pm = pv - krokDolny * p5;
    // x * 10^k * 2^(e2-2) = x * 5^k * 2^(k+e2-2)
    const int przesuniecie = k + e2 - 2;
    Calkowita128 vr = 0, vp = 0, vm = 0;
    bool vrCaly = true, vpCaly = true, vmCaly = true;
    if (przesuniecie >= 0) {
        if (przesuniecie >= 64 || (pp >> (127 - przesuniecie)) != 0)
            return 0;
        vr = pv << przesuniecie;
        vp = pp << przesuniecie;
        vm = pm << przesuniecie;
    } else {
        const int s = -przesuniecie;
        if (s >= 128)
            return 0;
        const Calkowita128 maska = (static_cast<Calkowita128>(1) << s) - 1;
        vr = pv >> s;
        vp = pp >> s;
        vm = pm >> s;
        vrCaly = (pv & maska) == 0;
        vpCaly = (pp & maska) == 0;
        vmCaly = (pm & maska) == 0;
    }
    if ((vp >> 64) != 0 || vr < static_cast<Calkowita128>(100000000000000000ULL))
        return 0;
    auto r = static_cast<uint64_t>(vr);
    auto g = static_cast<uint64_t>(vp);
    auto l = static_cast<uint64_t>(vm);
    if (vpCaly && !konceNaleza)
        --g;  // the upper end itself does not read back to d
    bool lCaly = vmCaly && konceNaleza;  // the lower end is a candidate while its dropped digits are zeros
    bool rCaly = vrCaly;                 // every digit dropped from r so far was zero
    int usuniete = 0;
    bool wGore = false;
    if (!lCaly && !rCaly) {
        // Neither end nor the middle falls on a decimal boundary (nearly every double): nearest wins.
        if (g / 100 > l / 100) {
            wGore = r % 100 >= 50;
            r /= 100;
            g /= 100;
            l /= 100;
            usuniete += 2;
        }
        while (g / 10 > l / 10) {
            wGore = r % 10 >= 5;
            r /= 10;
            g /= 10;
            l /= 10;
            ++usuniete;
        }
        wGore = wGore || r == l;
    } else {
        int ostatniaUsunieta = 0;
        const auto usunCyfre = [&] {
            rCaly &= ostatniaUsunieta == 0;
            ostatniaUsunieta = static_cast<int>(r % 10);
            r /= 10;
            g /= 10;
            l /= 10;
            ++usuniete;
        };
        while (g / 10 > l / 10) {
            lCaly &= l % 10 == 0;
            usunCyfre();
        }
        if (lCaly)
            while (l % 10 == 0)
                usunCyfre();
        if (rCaly && ostatniaUsunieta == 5 && r % 2 == 0)
            ostatniaUsunieta = 4;  // exactly half way: to the even digit
        wGore = (r == l && !lCaly) || ostatniaUsunieta >= 5;
    }
    cyfry = r + (wGore ? 1 : 0);
    wykladnik10 = usuniete - k;
    // Rounding up never carries into a new digit: that number, with a zero dropped, would have been
    // in the interval too.
    return (vr >= static_cast<Calkowita128>(1000000000000000000ULL) ? 19 : 18) - usuniete;
}

// The shortest digits of a positive double as characters (no leading zeros) and the decimal
// exponent of the first one, as in "1.2345e+03" → "12345", 3.
int najkrotszeCyfry(double d, char* cyfry, int& wykladnik)
{
    uint64_t calosc = 0;
    int wykladnik10 = 0;
    if (const int n = najkrotszeCyfryDokladnie(d, calosc, wykladnik10)) {
        cyfryOdKonca(calosc, cyfry + n);
        wykladnik = wykladnik10 + n - 1;
        return n;
    }
    char naukowa[40];
    const auto wynik = std::to_chars(naukowa, naukowa + sizeof naukowa, d, std::chars_format::scientific);
    int n = 0;
    const char* q = naukowa;
    cyfry[n++] = *q++;
    if (*q == '.')
        for (++q; *q != 'e'; ++q)
            cyfry[n++] = *q;
    ++q;  // 'e'
    const bool ujemny = *q++ == '-';
    wykladnik = 0;
    for (; q != wynik.ptr; ++q)
        wykladnik = wykladnik * 10 + (*q - '0');
    if (ujemny)
        wykladnik = -wykladnik;
    return n;
}

} // namespace

char* zapiszDouble(double d, char* buf)
{
    if (!std::isfinite(d))
        throw BladJson("liczba nieskończona albo NaN nie ma zapisu w JSON");
    char* p = buf;
    if (std::signbit(d))
        *p++ = '-';
    if (d == 0) {
        std::memcpy(p, "0.0", 3);
        return p + 3;
    }
    // The shortest digits that read back to the same double, laid out fixed for exponents
    // -7 < e < 21 and exponential otherwise, always readable as a double.
    char cyfry[24];
    int wykladnik = 0;
    const int n = najkrotszeCyfry(std::fabs(d), cyfry, wykladnik);
    if (wykladnik >= 21 || wykladnik < -6) {
        *p++ = cyfry[0];
        if (n > 1) {
            *p++ = '.';
            std::memcpy(p, cyfry + 1, static_cast<size_t>(n - 1));
            p += n - 1;
        }
        *p++ = 'e';
        *p++ = wykladnik < 0 ? '-' : '+';
        char wykBuf[8];
        char* const wykKoniec = wykBuf + sizeof wykBuf;
        const char* w = cyfryOdKonca(static_cast<uint64_t>(wykladnik < 0 ? -wykladnik : wykladnik), wykKoniec);
        std::memcpy(p, w, static_cast<size_t>(wykKoniec - w));
        return p + (wykKoniec - w);
    }
    if (wykladnik < 0) {
        *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', static_cast<size_t>(-wykladnik - 1));
        p += -wykladnik - 1;
        std::memcpy(p, cyfry, static_cast<size_t>(n));
        return p + n;
    }
    const int calkowite = wykladnik + 1;
    if (n <= calkowite) {
        std::memcpy(p, cyfry, static_cast<size_t>(n));
        p += n;
        std::memset(p, '0', static_cast<size_t>(calkowite - n));
        p += calkowite - n;
        std::memcpy(p, ".0", 2);
        return p + 2;
    }
    std::memcpy(p, cyfry, static_cast<size_t>(calkowite));
    p += calkowite;
    *p++ = '.';
    std::memcpy(p, cyfry + calkowite, static_cast<size_t>(n - calkowite));
    return p + (n - calkowite);
}

namespace {

void dopisz(const Json& v, std::string& out)
{
    switch (v.typ()) {
    case Json::Typ::Null: out += "null"; break;
    case Json::Typ::Bool: out += v.asBool() ? "true" : "false"; break;
    case Json::Typ::Int: dopiszInt(v.asInt(), out); break;
    case Json::Typ::Double: dopiszDouble(v.asDouble(), out); break;
    case Json::Typ::String: dopiszNapisJson(v.str(), out); break;
    case Json::Typ::Array: {
        out += '[';
        bool pierwszy = true;
        for (const Json& e : v.arr()) {
            if (!pierwszy)
                out += ',';
            pierwszy = false;
            dopisz(e, out);
        }
        out += ']';
        break;
    }
    case Json::Typ::Object: {
        out += '{';
        bool pierwszy = true;
        for (const auto& [k, e] : v.obj()) {
            if (!pierwszy)
                out += ',';
            pierwszy = false;
            dopiszNapisJson(k, out);
            out += ':';
            dopisz(e, out);
        }
        out += '}';
        break;
    }
    }
}

} // namespace

void dopiszDouble(double d, std::string& out)
{
    char buf[kMaksZnakowDouble];
    out.append(buf, zapiszDouble(d, buf));
}

void zapiszJson(const Json& value, std::string& out)
{
    dopisz(value, out);
}

std::string zapiszJson(const Json& value)
{
    std::string out;
    dopisz(value, out);
    return out;
}

QString tekstZUtf8(std::string_view utf8)
{
    const QByteArrayView b(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (!b.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(b);
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return d(b);
}
