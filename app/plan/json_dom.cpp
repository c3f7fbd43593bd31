/*
 * A small JSON document model with its reader and writer. Json is a tagged union: null, bool, int
 * and double live inline, while strings, arrays and objects are owned on the heap and deep-copied
 * or freed by switching on the tag. Objects are vectors of key–value pairs, so they keep the
 * file's order and lookups scan linearly. parseJson runs a recursive-descent Czytnik over the
 * whole text with strict number and UTF-8 rules, a nesting limit and last-wins duplicate keys;
 * zapiszJson writes compact text back, and dopiszDouble gives each double a layout that reads back
 * as a double.
 */
#include "app/plan/json_dom.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

// Heap payloads are deep-copied, so the copy and the source never share a string, array or object.
Json::Json(const Json& other) : typ_(other.typ_)
{
    switch (typ_) {
    case Typ::String: v_.s = new std::string(*other.v_.s); break;
    case Typ::Array: v_.a = new Tablica(*other.v_.a); break;
    case Typ::Object: v_.o = new Obiekt(*other.v_.o); break;
    // Scalars and null are copied as the raw union.
    default: v_ = other.v_; break;
    }
}

Json& Json::operator=(const Json& other)
{
    if (this != &other) {
        // Copy first, then move in: if the copy throws, *this is left unchanged.
        Json kopia(other);
        *this = std::move(kopia);
    }
    return *this;
}

Json& Json::operator=(Json&& other) noexcept
{
    if (this != &other) {
        // The old payload is freed before the pointer is taken over; the source's tag then becomes
        // Null so a later zwolnij on it frees nothing.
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
    // Resetting the tag keeps a freed pointer from being freed or read again.
    typ_ = Typ::Null;
}

const Json* Json::find(std::string_view key) const
{
    // Non-objects answer nullptr, so a lookup may be made on any value.
    if (typ_ != Typ::Object)
        return nullptr;
    // Linear scan returning the first match; objects from the reader have no duplicate keys left.
    for (const auto& [k, v] : *v_.o)
        if (k == key)
            return &v;
    return nullptr;
}

void Json::set(std::string key, Json value)
{
    // Precondition: the value is an object; the tag is not checked here. An existing key keeps its
    // position, a new one goes to the end.
    for (auto& [k, v] : *v_.o)
        if (k == key) {
            v = std::move(value);
            return;
        }
    v_.o->emplace_back(std::move(key), std::move(value));
}

bool operator==(const Json& a, const Json& b)
{
    // Different tags are unequal, so Int 1 and Double 1.0 compare unequal.
    if (a.typ_ != b.typ_)
        return false;
    switch (a.typ_) {
    case Json::Typ::Null: return true;
    case Json::Typ::Bool: return a.v_.b == b.v_.b;
    case Json::Typ::Int: return a.v_.i == b.v_.i;
    case Json::Typ::Double: return a.v_.d == b.v_.d;
    case Json::Typ::String: return *a.v_.s == *b.v_.s;
    case Json::Typ::Array: return *a.v_.a == *b.v_.a;
    // Pairs compare in order, so {"a":1,"b":2} and {"b":2,"a":1} are unequal.
    case Json::Typ::Object: return *a.v_.o == *b.v_.o;
    }
    // Reached only if the tag holds a value outside the enumeration.
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

// Depth counts containers from 1 at the outermost one: 256 nested arrays parse, 257 throw, which
// bounds the reader's recursion.
constexpr int kMaksGlebokosc = 256;

class Czytnik {
public:
    explicit Czytnik(std::string_view t) : p_(t.data()), end_(t.data() + t.size()) {}

    Json dokument()
    {
        // A byte-order mark is not JSON, but editors add it; it carries nothing.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0)
            p_ += 3;
        // The whole text must be one value; trailing whitespace is allowed, but "1 2" throws.
        Json v = wartosc(0);
        spacje();
        if (p_ != end_)
            blad("nadmiarowe znaki po wartości");
        return v;
    }

private:
    [[noreturn]] void blad(const char* co) const
    {
        throw BladJson(std::string("niepoprawny JSON: ") + co);
    }

    void spacje()
    {
        // Only the four JSON whitespace bytes are skipped.
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    bool slowo(const char* s, size_t n)
    {
        // The remaining length is checked first, so a truncated "tru" fails without reading past
        // end_.
        if (static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, s, n) == 0) {
            p_ += n;
            return true;
        }
        return false;
    }

    Json wartosc(int glebokosc)
    {
        spacje();
        if (p_ == end_)
            blad("nieoczekiwany koniec");
        // A 't', 'f' or 'n' that does not start its literal falls through to the error below.
        switch (*p_) {
        case '{': return obiekt(glebokosc + 1);
        case '[': return tablica(glebokosc + 1);
        case '"': return Json(napis());
        case 't': if (slowo("true", 4)) return Json(true); break;
        case 'f': if (slowo("false", 5)) return Json(false); break;
        case 'n': if (slowo("null", 4)) return Json(); break;
        default:
            // A leading '+' or '.' is rejected, since only '-' or a digit reaches liczba.
            if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9'))
                return liczba();
        }
        // blad never returns, so no value is needed after it.
        blad("nieznany znak");
    }

    Json tablica(int glebokosc)
    {
        if (glebokosc > kMaksGlebokosc)
            blad("za głębokie zagnieżdżenie");
        // Skips the '['.
        ++p_;
        Json::Tablica a;
        spacje();
        // Empty array; a trailing comma as in "[1,]" fails in wartosc on the ']'.
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return Json(std::move(a));
        }
        for (;;) {
            // Elements stay at the same depth; only a nested container adds one.
            a.push_back(wartosc(glebokosc));
            spacje();
            if (p_ == end_)
                blad("niezamknięta tablica");
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == ']') {
                ++p_;
                return Json(std::move(a));
            }
            blad("oczekiwano , lub ]");
        }
    }

    Json obiekt(int glebokosc)
    {
        if (glebokosc > kMaksGlebokosc)
            blad("za głębokie zagnieżdżenie");
        ++p_;
        Json::Obiekt o;
        spacje();
        // Empty object; after a comma a key is required, so "{\"a\":1,}" throws.
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return Json(std::move(o));
        }
        for (;;) {
            spacje();
            if (p_ == end_ || *p_ != '"')
                blad("oczekiwano klucza");
            std::string klucz = napis();
            spacje();
            if (p_ == end_ || *p_ != ':')
                blad("oczekiwano :");
            ++p_;
            // Pairs are kept in file order; duplicates are resolved once the object closes.
            o.emplace_back(std::move(klucz), wartosc(glebokosc));
            spacje();
            if (p_ == end_)
                blad("niezamknięty obiekt");
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == '}') {
                ++p_;
                bezDuplikatow(o);
                return Json(std::move(o));
            }
            blad("oczekiwano , lub }");
        }
    }

    // Later duplicates overwrite the first occurrence's value, then are removed.
    static void bezDuplikatow(Json::Obiekt& o)
    {
        // Up to 16 pairs a quadratic scan avoids a hash allocation; larger objects map each key to
        // its first index. Either way the last value wins at the first position:
        // {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}.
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
            // The views point into o's keys, which do not move before the map is gone.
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
        // Stable compaction: surviving pairs keep their relative order.
        size_t w = 0;
        for (size_t i = 0; i < o.size(); ++i)
            if (!usun[i]) {
                if (w != i)
                    o[w] = std::move(o[i]);
                ++w;
            }
        o.resize(w);
    }

    static int hex(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    unsigned kodU()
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

    // Encodes code points up to U+10FFFF, the largest a surrogate pair can give; 0xE9 becomes C3
    // A9.
    static void utf8(unsigned cp, std::string& out)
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

    // Length of one valid UTF-8 sequence at p (non-ASCII lead byte), 0 when invalid.
    size_t dlugoscUtf8() const
    {
        const auto* u = reinterpret_cast<const unsigned char*>(p_);
        const size_t zostalo = static_cast<size_t>(end_ - p_);
        const unsigned c = u[0];
        // Continuation bytes are checked against the remaining length, so a sequence cut at the
        // end is invalid rather than read past end_.
        auto ciag = [&](size_t i) { return i < zostalo && (u[i] & 0xC0) == 0x80; };
        // C0 and C1 can only start overlong forms and are rejected, as are lead bytes 80–BF and
        // F5–FF.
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
            // Above F4 8F the code point would exceed U+10FFFF.
            if (c == 0xF4 && u[1] >= 0x90) return 0;
            return 4;
        }
        return 0;
    }

    // Unescaped runs are copied in bulk from `start` only when a quote or backslash ends them; raw
    // UTF-8 is validated but kept byte for byte.
    std::string napis()
    {
        ++p_;
        std::string out;
        const char* start = p_;
        for (;;) {
            if (p_ == end_)
                blad("niezamknięty napis");
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(start, p_);
                ++p_;
                return out;
            }
            // A raw byte below 0x20, such as a literal newline inside quotes, is an error.
            if (c < 0x20)
                blad("znak sterujący w napisie");
            if (c == '\\') {
                out.append(start, p_);
                ++p_;
                if (p_ == end_)
                    blad("niezamknięty napis");
                switch (*p_++) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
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
                    utf8(cp, out);
                    break;
                }
                // Any other escape, such as \x, throws.
                default: blad("zła sekwencja ucieczki");
                }
                // A new unescaped run begins after the escape.
                start = p_;
                continue;
            }
            if (c < 0x80) {
                ++p_;
                continue;
            }
            // Non-ASCII bytes must form a well-formed sequence, or the whole document is rejected.
            const size_t n = dlugoscUtf8();
            if (n == 0)
                blad("niepoprawne UTF-8");
            p_ += n;
        }
    }

    Json liczba()
    {
        const char* start = p_;
        bool calkowita = true;
        if (*p_ == '-')
            ++p_;
        if (p_ == end_)
            blad("ucięta liczba");
        // A leading zero ends the integer part, so "01" leaves "1" for the caller, which then
        // throws.
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        } else {
            blad("zła liczba");
        }
        if (p_ != end_ && *p_ == '.') {
            calkowita = false;
            ++p_;
            // A fraction needs at least one digit: "1." throws.
            if (p_ == end_ || *p_ < '0' || *p_ > '9')
                blad("zła liczba");
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        bool ujemnyWykladnik = false;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            calkowita = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
                ujemnyWykladnik = *p_ == '-';
                ++p_;
            }
            // An exponent needs a digit after the optional sign: "1e" and "1e+" throw.
            if (p_ == end_ || *p_ < '0' || *p_ > '9')
                blad("zła liczba");
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        // Only text without '.' or an exponent is tried as int64, so "1.0" and "1e2" always become
        // doubles.
        if (calkowita) {
            int64_t i = 0;
            auto r = std::from_chars(start, p_, i);
            // On overflow, as with 9223372036854775808, parsing falls through to double.
            if (r.ec == std::errc() && r.ptr == p_)
                return Json(i);
            // Integers beyond 64 bits are kept as doubles, as other JSON readers do.
        }
        double d = 0;
        auto r = std::from_chars(start, p_, d);
        // Underflow becomes a signed zero ("1e-400" gives 0.0, "-1e-400" gives -0.0); overflow, as
        // in "1e400" or a 400-digit integer, throws.
        if (r.ec == std::errc::result_out_of_range) {
            if (!ujemnyWykladnik)
                blad("liczba poza zakresem");
            d = *start == '-' ? -0.0 : 0.0;
        } else if (r.ec != std::errc() || r.ptr != p_) {
            blad("zła liczba");
        }
        // No infinity enters the model, since dopiszDouble could not write one back.
        if (!std::isfinite(d))
            blad("liczba poza zakresem");
        return Json(d);
    }

    // Every read checks the cursor against end_ first.
    const char* p_;
    const char* end_;
};

// ---------------------------------------------------------------------------------------------
// Writer

void dopiszNapis(const std::string& s, std::string& out)
{
    // Only quote, backslash and bytes below 0x20 are escaped; bytes from 0x80 up, and '/', pass
    // through unchanged.
    out += '"';
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(s, start, i - start);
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
        // The next unescaped run starts after the escaped byte.
        start = i + 1;
    }
    out.append(s, start, s.size() - start);
    out += '"';
}

// Writes compact text with no whitespace; object keys in their stored order.
void dopisz(const Json& v, std::string& out)
{
    switch (v.typ()) {
    case Json::Typ::Null: out += "null"; break;
    case Json::Typ::Bool: out += v.asBool() ? "true" : "false"; break;
    case Json::Typ::Int: {
        // 24 bytes hold the longest int64, the 20 characters of its minimum.
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v.asInt());
        out.append(buf, r.ptr);
        break;
    }
    // Throws BladJson for NaN or infinity.
    case Json::Typ::Double: dopiszDouble(v.asDouble(), out); break;
    case Json::Typ::String: dopiszNapis(v.str(), out); break;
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
            dopiszNapis(k, out);
            out += ':';
            dopisz(e, out);
        }
        out += '}';
        break;
    }
    }
}

} // namespace

Json parseJson(std::string_view text)
{
    // Throws BladJson on any error; on success the whole text was consumed.
    return Czytnik(text).dokument();
}

void dopiszDouble(double d, std::string& out)
{
    if (!std::isfinite(d))
        throw BladJson("liczba nieskończona albo NaN nie ma zapisu w JSON");
    // Shortest round-trip digits, laid out fixed for exponents -7 < e < 21 and exponential
    // otherwise, so every double reads back as a double. Fast path: the plain shortest form
    // already is that layout unless it chose an exponent.
    char buf[40];
    auto plain = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view p(buf, static_cast<size_t>(plain.ptr - buf));
    // 2.0 prints as "2" and gains ".0"; 1.5 stays "1.5".
    if (p.find('e') == std::string_view::npos) {
        out.append(p);
        if (p.find('.') == std::string_view::npos)
            out += ".0";
        return;
    }
    // Scientific form gives the same shortest digits with an explicit exponent to lay out by hand.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    const size_t e = s.find('e');
    std::string_view mantysa = s.substr(0, e);
    int wykladnik = 0;
    // The '+' is skipped because from_chars does not accept it.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), wykladnik);
    bool minus = false;
    if (!mantysa.empty() && mantysa[0] == '-') {
        minus = true;
        mantysa.remove_prefix(1);
    }
    char cyfry[32];
    int n = 0;
    // The mantissa's digits without the point; a shortest double has at most 17, so 32 bytes
    // suffice.
    for (char c : mantysa)
        if (c != '.')
            cyfry[n++] = c;
    if (minus)
        out += '-';
    // 1e21 is written "1e+21", 1.5e-7 as "1.5e-7": a sign always, no leading zeros in the
    // exponent.
    if (wykladnik >= 21 || wykladnik < -6) {
        out += cyfry[0];
        if (n > 1) {
            out += '.';
            out.append(cyfry + 1, static_cast<size_t>(n - 1));
        }
        out += 'e';
        out += wykladnik < 0 ? '-' : '+';
        out += std::to_string(wykladnik < 0 ? -wykladnik : wykladnik);
    } else if (wykladnik < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-wykladnik - 1), '0');
        out.append(cyfry, static_cast<size_t>(n));
    } else {
        // 1e20 (shortest "1e+20") has 21 integer digits and one significant one, so twenty zeros
        // are padded and ".0" added.
        const int calkowite = wykladnik + 1;
        if (n <= calkowite) {
            out.append(cyfry, static_cast<size_t>(n));
            out.append(static_cast<size_t>(calkowite - n), '0');
            out += ".0";
        } else {
            out.append(cyfry, static_cast<size_t>(calkowite));
            out += '.';
            out.append(cyfry + calkowite, static_cast<size_t>(n - calkowite));
        }
    }
}

void zapiszJson(const Json& value, std::string& out)
{
    // Appends to `out` without building a separate string.
    dopisz(value, out);
}

std::string zapiszJson(const Json& value)
{
    std::string out;
    dopisz(value, out);
    return out;
}
