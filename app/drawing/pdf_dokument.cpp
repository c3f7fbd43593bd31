/*
 * Indexes a PDF by scanning its text for "N G obj" headers rather than by reading a
 * cross-reference table. The constructor records each object's body and stream range, taking a
 * stream's length from /Length when that value is plausible and otherwise from the next
 * "endstream". Objects packed in /ObjStm streams are collected lazily, on first need, by
 * zbudujZbiornik. Decoded streams and parsed dictionaries are cached by object number, and Flate
 * data is inflated within a per-stream and a whole-document budget derived from the file size.
 * strony finds the page-tree root through the Catalog or a Pages node and walks /Kids, and falls
 * back to every Page object in number order.
 */
#include "app/drawing/pdf_dokument.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kelvaro::drawing {

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// White space as the object pattern understands it (\s over Latin-1 text).
bool bialyWzorca(char c)
{
    // Byte 0xA0 counts as white space here, alongside the ASCII blanks.
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v' || u == 0xA0;
}

bool cyfra(char c) { return c >= '0' && c <= '9'; }

bool znakSlowa(char c)
{
    return cyfra(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Every position where the needle occurs, in order.
std::vector<std::size_t> wystapienia(std::string_view tekst, std::string_view igla)
{
    std::vector<std::size_t> wynik;
    const char* p = tekst.data();
    const char* koniec = tekst.data() + tekst.size();
    while (p < koniec) {
        // Each search restarts one byte past the previous hit, so overlapping hits are found;
        // "obj" is also found inside every "endobj", and zeskanuj rejects those through its digit
        // checks.
        const void* z = memmem(p, static_cast<std::size_t>(koniec - p), igla.data(), igla.size());
        if (!z)
            break;
        const char* q = static_cast<const char*>(z);
        wynik.push_back(static_cast<std::size_t>(q - tekst.data()));
        p = q + 1;
    }
    return wynik;
}

std::optional<std::size_t> pierwszyOd(const std::vector<std::size_t>& pozycje, std::size_t od)
{
    // Needs ascending positions, which wystapienia returns; gives the first position at or after
    // od.
    auto it = std::lower_bound(pozycje.begin(), pozycje.end(), od);
    if (it == pozycje.end())
        return std::nullopt;
    return *it;
}

// Digits as a non-negative integer; none when empty or too long to be meaningful.
std::optional<long long> liczbaCalkowita(std::string_view cyfry)
{
    // At most 18 digits always fits in long long, so the loop cannot overflow; a 19-digit run is
    // rejected outright.
    if (cyfry.empty() || cyfry.size() > 18)
        return std::nullopt;
    long long v = 0;
    for (char c : cyfry)
        v = v * 10 + (c - '0');
    return v;
}

std::size_t pominBialeWzorca(std::string_view t, std::size_t i)
{
    while (i < t.size() && bialyWzorca(t[i]))
        ++i;
    return i;
}

std::size_t pominCyfry(std::string_view t, std::size_t i)
{
    while (i < t.size() && cyfra(t[i]))
        ++i;
    return i;
}

// "N G R" at i (N and G digit runs, white space between); end of the match and N.
std::optional<std::pair<std::size_t, std::string_view>> odwolanieW(std::string_view t, std::size_t i)
{
    // Each separator must contain at least one white-space byte; for example "12 0 R" at 0 gives
    // (6, "12"), while "12 0R" gives none.
    const std::size_t a = pominCyfry(t, i);
    if (a == i)
        return std::nullopt;
    std::size_t p = pominBialeWzorca(t, a);
    if (p == a)
        return std::nullopt;
    const std::size_t g = pominCyfry(t, p);
    if (g == p)
        return std::nullopt;
    p = pominBialeWzorca(t, g);
    if (p == g || p >= t.size() || t[p] != 'R')
        return std::nullopt;
    return std::make_pair(p + 1, t.substr(i, a - i));
}

// "/Type" + optional white space + "/" + the given type name; the position after it.
bool maTyp(std::string_view cialo, std::string_view typ, bool granicaSlowa, bool niePlural)
{
    // Tries each "/Type" in turn. granicaSlowa rejects names that merely start with typ, such as
    // "/PagesX" for "Pages", and niePlural rejects "/Pages" when looking for "Page", as well as a
    // match at the very end of the body.
    std::size_t od = 0;
    while (true) {
        const std::size_t p = cialo.find("/Type", od);
        if (p == std::string_view::npos)
            return false;
        od = p + 1;
        std::size_t i = pominBialeWzorca(cialo, p + 5);
        if (cialo.substr(i, 1 + typ.size()) != std::string("/").append(typ))
            continue;
        i += 1 + typ.size();
        if (granicaSlowa && i < cialo.size() && znakSlowa(cialo[i]))
            continue;
        if (niePlural && (i >= cialo.size() || cialo[i] == 's'))
            continue;
        return true;
    }
}

bool jestStrona(std::string_view cialo) { return maTyp(cialo, "Page", false, true); }

// Returns the first "/Pages" followed by white space and an "N G R" reference; for example "/Pages
// 3 0 R" gives 3, while a "/Pages" used as a type name, as in "/Type /Pages", is skipped.
std::optional<long long> refPages(std::string_view cialo)
{
    std::size_t od = 0;
    while (true) {
        const std::size_t p = cialo.find("/Pages", od);
        if (p == std::string_view::npos)
            return std::nullopt;
        od = p + 1;
        const std::size_t i = p + 6;
        const std::size_t j = pominBialeWzorca(cialo, i);
        if (j == i)
            continue;
        if (auto r = odwolanieW(cialo, j))
            if (auto n = liczbaCalkowita(r->second))
                return *n;
    }
}

// The referenced object numbers of the first "/Kids [ ... ]" of a body.
std::vector<long long> dzieci(std::string_view cialo)
{
    // The array ends at the first ']' after '['. Stray bytes are skipped, digit runs that do not
    // form a reference are stepped over whole, and numbers too long to parse are dropped.
    std::vector<long long> wynik;
    std::size_t od = 0;
    while (true) {
        const std::size_t p = cialo.find("/Kids", od);
        if (p == std::string_view::npos)
            return wynik;
        od = p + 1;
        const std::size_t i = pominBialeWzorca(cialo, p + 5);
        if (i >= cialo.size() || cialo[i] != '[')
            continue;
        const std::size_t k = cialo.find(']', i + 1);
        if (k == std::string_view::npos)
            continue;
        const std::string_view w = cialo.substr(i + 1, k - i - 1);
        std::size_t j = 0;
        while (j < w.size()) {
            if (!cyfra(w[j])) {
                ++j;
                continue;
            }
            if (auto r = odwolanieW(w, j)) {
                if (auto n = liczbaCalkowita(r->second))
                    wynik.push_back(*n);
                j = r->first;
            } else {
                j = pominCyfry(w, j);
            }
        }
        return wynik;
    }
}

// Dobra: inflation finished or the input ran out; Zla: zlib reported an error; ZaDuza: the output
// passed the limit.
enum class Inflacja { Dobra, Zla, ZaDuza };

// One run of inflate over the input: into `cel` (exactly `pojemnosc` bytes) or, without it,
// only counting the output. Stops past `limit` bytes of output.
Inflacja przebieg(std::string_view wejscie, bool surowe, std::size_t limit, char* cel, std::size_t pojemnosc,
                  std::size_t& wyszlo)
{
    wyszlo = 0;
    z_stream z{};
    // A window of -15 reads raw deflate and 15 reads zlib-wrapped data with its header.
    if (inflateInit2(&z, surowe ? -15 : 15) != Z_OK)
        return Inflacja::Zla;
    // zlib's uInt counts are 32-bit, so input and output are handed over at most 1 GiB at a time.
    constexpr std::size_t kKawalek = 1u << 30;
    // In the counting pass the output lands in this 64 KiB stack buffer and is discarded.
    char brudnopis[64 * 1024];
    std::size_t podane = 0;
    Inflacja wynik = Inflacja::Dobra;
    while (true) {
        // Input is refilled only once zlib has consumed everything previously given to it.
        if (z.avail_in == 0 && podane < wejscie.size()) {
            const std::size_t ile = std::min(kKawalek, wejscie.size() - podane);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(wejscie.data() + podane));
            z.avail_in = static_cast<uInt>(ile);
            podane += ile;
        }
        std::size_t wolne;
        if (cel) {
            wolne = std::min(kKawalek, pojemnosc - wyszlo);
            if (wolne == 0)
                break; // the count pass saw no more
            z.next_out = reinterpret_cast<Bytef*>(cel + wyszlo);
        } else {
            wolne = sizeof brudnopis;
            z.next_out = reinterpret_cast<Bytef*>(brudnopis);
        }
        z.avail_out = static_cast<uInt>(wolne);
        const int r = ::inflate(&z, Z_NO_FLUSH);
        wyszlo += wolne - z.avail_out;
        // Checked after each inflate call, so the output can pass the limit by up to one call's
        // output before stopping.
        if (wyszlo > limit) {
            wynik = Inflacja::ZaDuza;
            break;
        }
        if (r == Z_STREAM_END)
            break;
        // Input is exhausted and zlib can make no progress: the data is treated as truncated and
        // still counts as Dobra.
        if (r == Z_BUF_ERROR && z.avail_in == 0 && podane >= wejscie.size())
            break; // truncated data: keep what came out
        // Any other code, such as Z_DATA_ERROR, makes the whole result Zla.
        if (r != Z_OK && r != Z_BUF_ERROR) {
            wynik = Inflacja::Zla;
            break;
        }
    }
    inflateEnd(&z);
    return wynik;
}

// Inflates zlib (with header) or raw deflate data, stopping past the given size. The output is
// counted first and then written into a buffer of exactly its size: a big page's content then
// takes its own size once, never the doubled buffer of a growing one.
Inflacja inflate(std::string_view wejscie, bool surowe, std::size_t limit, std::string& wyjscie)
{
    wyjscie.clear();
    std::size_t ile = 0;
    const Inflacja r = przebieg(wejscie, surowe, limit, nullptr, 0, ile);
    // On failure or oversize the output is left empty and its memory released.
    if (r != Inflacja::Dobra) {
        wyjscie.shrink_to_fit();
        return r;
    }
    wyjscie.resize(ile);
    std::size_t zapisane = 0;
    // The second pass repeats the first with the same limit and writes exactly ile bytes; the
    // final resize keeps what it actually wrote.
    if (ile > 0)
        przebieg(wejscie, surowe, limit, wyjscie.data(), ile, zapisane);
    wyjscie.resize(zapisane);
    return Inflacja::Dobra;
}

} // namespace

// Stream limit: 64 times the file size, clamped to 32 MiB–1 GiB. Total: 256 times, clamped to 256
// MiB–8 GiB. For example a 1 MiB file gets 64 MiB and 256 MiB, and a 10 MiB file 640 MiB and 2560
// MiB. Capping the size at max/512 keeps the multiplications from overflowing.
Dokument::Dokument(std::string bajty)
    : dane_(std::move(bajty))
{
    const std::size_t f = dane_.size();
    const auto ograniczony = [](std::size_t v, std::size_t lo, std::size_t hi) {
        return std::clamp(v, lo, hi);
    };
    const std::size_t maks = std::numeric_limits<std::size_t>::max() / 512;
    const std::size_t fo = std::min(f, maks);
    limitStrumienia_ = ograniczony(fo * 64, 32 * kMiB, 1024 * kMiB);
    limitCalkowity_ = ograniczony(fo * 256, 256 * kMiB, 8192 * kMiB);
    zeskanuj();
}

// Replaces both limits; what has already been spent (zuzyte_) is kept, not reset.
void Dokument::ustawLimity(std::size_t naStrumien, std::size_t calkowity)
{
    limitStrumienia_ = naStrumien;
    limitCalkowity_ = calkowity;
}

void Dokument::zeskanuj()
{
    const std::string_view t = dane_;
    const std::size_t n = t.size();
    // Hits arrive in ascending order, so when a number appears in several headers the last one in
    // the file wins.
    std::unordered_map<std::uint32_t, std::size_t> poObj; // object number -> offset after "obj"
    for (std::size_t p : wystapienia(t, "obj")) {
        // The keyword must be followed by a blank, '/', '<' or the end of the data.
        const std::size_t q = p + 3;
        if (q < n) {
            const char c = t[q];
            // "obj<<" without a blank is common (Distiller, Quartz), so "<" ends the keyword too.
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '/' && c != '<')
                continue;
        }
        // Walks backwards over white space, 1–5 generation digits, white space and 1–9
        // object-number digits, for example "\n12 0 obj". The header must then start the file or
        // follow a space, tab, LF or CR.
        std::size_t j = p;
        while (j > 0 && bialyWzorca(t[j - 1]))
            --j;
        if (j == p)
            continue;
        std::size_t k = j;
        while (k > 0 && cyfra(t[k - 1]))
            --k;
        if (j - k < 1 || j - k > 5)
            continue;
        std::size_t m = k;
        while (m > 0 && bialyWzorca(t[m - 1]))
            --m;
        if (m == k)
            continue;
        std::size_t r = m;
        while (r > 0 && cyfra(t[r - 1]))
            --r;
        if (m - r < 1 || m - r > 9)
            continue;
        if (r > 0) {
            const char c = t[r - 1];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                continue;
        }
        // The dereference always holds because the number has 1–9 digits.
        poObj[static_cast<std::uint32_t>(*liczbaCalkowita(t.substr(r, m - r)))] = q;
    }

    const std::vector<std::size_t> endobj = wystapienia(t, "endobj");
    const std::vector<std::size_t> stream = wystapienia(t, "stream");
    std::vector<std::size_t> endstream;
    // An "endstream" is any "stream" hit preceded by "end"; its position is where "end" begins.
    for (std::size_t p : stream)
        if (p >= 3 && t.substr(p - 3, 3) == "end")
            endstream.push_back(p - 3);

    numery_.reserve(poObj.size());
    obiekty_.reserve(poObj.size());
    for (const auto& [numer, s] : poObj) {
        numery_.push_back(numer);
        Obiekt o;
        const auto e = pierwszyOd(endobj, s);
        const auto st = pierwszyOd(stream, s);
        // The body ends at "stream" if that comes before the next "endobj", otherwise at the
        // "endobj"; with neither, the object has no body.
        if (st && (!e || *st < *e)) {
            o.maCialo = true;
            o.cialoOd = s;
            o.cialoDo = *st;
            o.maStrumien = true;
            // Skips the line end after the keyword: CR LF, LF or a lone CR.
            std::size_t start = *st + 6;
            if (start < n && t[start] == '\r')
                ++start;
            if (start < n && t[start] == '\n')
                ++start;
            o.strumienOd = start;
        } else if (e) {
            o.maCialo = true;
            o.cialoOd = s;
            o.cialoDo = *e;
        }
        obiekty_.emplace(numer, o);
    }
    // Sorted so that every later pass over numbery_ runs in ascending object order.
    std::sort(numery_.begin(), numery_.end());

    // Stream lengths need the bodies of other objects (indirect /Length), so a second pass.
    for (auto& [numer, o] : obiekty_) {
        if (!o.maStrumien)
            continue;
        const std::string_view cialoObj = t.substr(o.cialoOd, o.cialoDo - o.cialoOd);
        std::optional<long long> dlugosc;
        std::size_t od = 0;
        while (true) {
            const std::size_t p = cialoObj.find("/Length", od);
            if (p == std::string_view::npos)
                break;
            od = p + 1;
            const std::size_t i = p + 7;
            const std::size_t j = pominBialeWzorca(cialoObj, i);
            // Requiring white space after the key skips keys that merely begin with /Length, such
            // as /Length1.
            if (j == i)
                continue;
            const std::size_t k = pominCyfry(cialoObj, j);
            if (k == j)
                continue;
            // For an indirect length, leading white space (and byte 0x85) of the target's body is
            // skipped and its digits read; a missing target leaves the length unset.
            if (auto r = odwolanieW(cialoObj, j)) {
                const auto cel = liczbaCalkowita(r->second);
                const Obiekt* docelowy = cel && *cel <= 999999999 ? znajdz(*cel) : nullptr;
                if (docelowy && docelowy->maCialo) {
                    std::string_view b = t.substr(docelowy->cialoOd, docelowy->cialoDo - docelowy->cialoOd);
                    std::size_t a = 0;
                    while (a < b.size() && (bialyWzorca(b[a]) || static_cast<unsigned char>(b[a]) == 0x85))
                        ++a;
                    dlugosc = liczbaCalkowita(b.substr(a, pominCyfry(b, a) - a));
                }
            } else {
                dlugosc = liczbaCalkowita(cialoObj.substr(j, k - j));
            }
            // Only the first "/Length" key that is followed by white space and a digit is used.
            break;
        }
        const std::size_t start = o.strumienOd;
        const auto k = pierwszyOd(endstream, start);
        std::size_t koniec = start;
        // The declared length is taken when it fits in the data and does not end more than 2 bytes
        // past the next "endstream". For example, with start 100 and "endstream" at 151, length 50
        // is kept (153 ≥ 150), while length 200 gives 151. With no usable value the stream ends at
        // "endstream", or is empty.
        if (dlugosc && *dlugosc >= 0 && static_cast<unsigned long long>(*dlugosc) <= n - std::min(start, n)
            && (!k || *k + 2 >= start + static_cast<std::size_t>(*dlugosc))) {
            koniec = start + static_cast<std::size_t>(*dlugosc);
        } else if (k) {
            koniec = *k;
        }
        o.strumienDl = koniec - start;
    }
}

const Dokument::Obiekt* Dokument::znajdz(long long numer) const
{
    // Numbers outside 0–999999999 are rejected before the cast to uint32.
    if (numer < 0 || numer > 999999999)
        return nullptr;
    auto it = obiekty_.find(static_cast<std::uint32_t>(numer));
    return it == obiekty_.end() ? nullptr : &it->second;
}

std::optional<std::string_view> Dokument::cialo(long long numer) const
{
    const Obiekt* o = znajdz(numer);
    if (!o || !o->maCialo)
        return std::nullopt;
    // The view points into dane_ and stays valid as long as the Dokument does.
    return std::string_view(dane_).substr(o->cialoOd, o->cialoDo - o->cialoOd);
}

std::optional<std::size_t> Dokument::poczatekStrumienia(long long numer) const
{
    const Obiekt* o = znajdz(numer);
    if (!o || !o->maStrumien)
        return std::nullopt;
    return o->strumienOd;
}

std::optional<std::size_t> Dokument::dlugoscStrumienia(long long numer) const
{
    const Obiekt* o = znajdz(numer);
    if (!o || !o->maStrumien)
        return std::nullopt;
    return o->strumienDl;
}

// A direct body is preferred; otherwise the object streams are collected and their packed bodies
// searched.
std::optional<std::string_view> Dokument::cialoWszystko(long long numer)
{
    if (auto c = cialo(numer))
        return c;
    if (numer < 0 || numer > 999999999)
        return std::nullopt;
    zbudujZbiornik();
    auto it = spakowane_.find(static_cast<std::uint32_t>(numer));
    if (it == spakowane_.end())
        return std::nullopt;
    return it->second;
}

std::string Dokument::dekoduj(const Obiekt& o)
{
    // Start and length are clamped to the data, so a stream range reaching past the end is cut
    // short.
    const std::size_t start = std::min(o.strumienOd, dane_.size());
    const std::size_t dl = std::min(o.strumienDl, dane_.size() - start);
    const std::string_view surowe = std::string_view(dane_).substr(start, dl);
    const std::string_view cialoObj = std::string_view(dane_).substr(o.cialoOd, o.cialoDo - o.cialoOd);
    // The text "/FlateDecode" anywhere in the body selects inflation; any other stream is returned
    // raw.
    if (cialoObj.find("/FlateDecode") == std::string_view::npos)
        return std::string(surowe);
    const std::size_t zostalo = limitCalkowity_ > zuzyte_ ? limitCalkowity_ - zuzyte_ : 0;
    // Each stream gets the smaller of its own limit and what remains of the document's total.
    const std::size_t limit = std::min(limitStrumienia_, zostalo);
    std::string wynik;
    // zlib-wrapped data is tried first, then raw deflate; an error or an oversize result yields an
    // empty string.
    Inflacja r = inflate(surowe, false, limit, wynik);
    if (r == Inflacja::Zla)
        r = inflate(surowe, true, limit, wynik);
    if (r != Inflacja::Dobra)
        return {};
    // Only successful inflations are charged to the document budget.
    zuzyte_ += wynik.size();
    return wynik;
}

std::optional<std::string_view> Dokument::strumien(long long numer)
{
    const Obiekt* o = znajdz(numer);
    if (!o || !o->maStrumien)
        return std::nullopt;
    const auto klucz = static_cast<std::uint32_t>(numer);
    auto it = strumienie_.find(klucz);
    if (it == strumienie_.end())
        it = strumienie_.emplace(klucz, std::make_unique<std::string>(dekoduj(*o))).first;
    return std::string_view(*it->second);
}

// Returns a copy of a cached stream, or decodes without caching; decoding still counts against the
// budget.
std::optional<std::string> Dokument::strumienJednorazowy(long long numer)
{
    const Obiekt* o = znajdz(numer);
    if (!o || !o->maStrumien)
        return std::nullopt;
    auto it = strumienie_.find(static_cast<std::uint32_t>(numer));
    if (it != strumienie_.end())
        return *it->second;
    return dekoduj(*o);
}

const Wartosc* Dokument::obiekt(long long numer)
{
    if (numer < 0 || numer > 999999999)
        return nullptr;
    const auto klucz = static_cast<std::uint32_t>(numer);
    auto it = slowniki_.find(klucz);
    if (it != slowniki_.end())
        return it->second.get();
    // Only the first value of the body is parsed. A missing body or a value that is not a
    // dictionary is cached as null, so the object is not parsed again.
    std::unique_ptr<Wartosc> w;
    if (auto c = cialoWszystko(numer)) {
        Lekser lekser(*c);
        auto pierwsza = std::make_unique<Wartosc>(lekser.nastepny());
        if (pierwsza->jestSlownik())
            w = std::move(pierwsza);
    }
    return slowniki_.emplace(klucz, std::move(w)).first->second.get();
}

void Dokument::zbudujZbiornik()
{
    if (spakowaneZeskanowane_)
        return;
    // The flag is set before the loop, so the calls of obiekt and strumien below that lead back
    // here return at once.
    spakowaneZeskanowane_ = true;
    // Runs in ascending number order; a later object stream overwrites an earlier one's entry for
    // the same packed object number.
    for (std::uint32_t numer : numery_) {
        const auto c = cialo(numer);
        // A cheap text test before any object is parsed.
        if (!c || c->find("/ObjStm") == std::string_view::npos)
            continue;
        const Wartosc* slownik = obiekt(numer);
        const Wartosc* nW = slownik ? slownik->pole("N") : nullptr;
        const Wartosc* firstW = slownik ? slownik->pole("First") : nullptr;
        if (!nW || !firstW || !nW->jestLiczba() || !firstW->jestLiczba())
            continue;
        const auto dane = strumien(numer);
        if (!dane || dane->empty())
            continue;
        const std::string_view tekst = *dane;
        const double nLiczba = nW->liczba;
        const double first = firstW->liczba;
        std::vector<std::pair<double, double>> pary;
        Lekser lekser(tekst);
        // Reads N pairs of object number and offset, stopping at the first pair that is not two
        // numbers.
        for (double j = 0; j < nLiczba; ++j) {
            Wartosc a = lekser.nastepny();
            Wartosc b = lekser.nastepny();
            if (!a.jestLiczba() || !b.jestLiczba())
                break;
            pary.emplace_back(a.liczba, b.liczba);
        }
        const double dl = static_cast<double>(tekst.size());
        for (std::size_t j = 0; j < pary.size(); ++j) {
            // An offset counts from First; each body ends where the next pair's body starts, or at
            // the end of the stream.
            const double start = std::floor(pary[j].second + first);
            double koniec = j + 1 < pary.size() ? std::floor(pary[j + 1].second + first) : dl;
            const double obj = pary[j].first;
            // Entries whose start lies outside the stream or whose object number is out of range
            // are skipped.
            if (!(start >= 0 && start < dl) || !(obj >= 0 && obj <= 999999999))
                continue;
            koniec = std::min(koniec, dl);
            // Offsets out of order give an empty body instead of spoiling the whole file.
            const double ile = koniec > start ? koniec - start : 0;
            spakowane_[static_cast<std::uint32_t>(obj)] =
                tekst.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(ile));
        }
    }
}

std::optional<long long> Dokument::korzenStron()
{
    zbudujZbiornik();
    std::vector<std::string_view> ciala;
    ciala.reserve(numery_.size() + spakowane_.size());
    for (std::uint32_t numer : numery_)
        if (auto c = cialo(numer))
            ciala.push_back(*c);
    for (const auto& [numer, c] : spakowane_)
        ciala.push_back(c);
    // The first Catalog that carries a /Pages reference wins, searching direct bodies in ascending
    // order and then packed ones.
    for (std::string_view c : ciala)
        if (maTyp(c, "Catalog", true, false))
            if (auto r = refPages(c))
                return r;
    std::optional<long long> bezRodzica;
    std::optional<long long> dowolny;
    // Object numbers of the bodies above, in the same order.
    std::vector<long long> numeryCial;
    for (std::uint32_t numer : numery_)
        if (cialo(numer))
            numeryCial.push_back(numer);
    for (const auto& [numer, c] : spakowane_)
        numeryCial.push_back(numer);
    for (std::size_t k = 0; k < ciala.size(); ++k) {
        if (!maTyp(ciala[k], "Pages", true, false))
            continue;
        if (!dowolny)
            dowolny = numeryCial[k];
        if (ciala[k].find("/Parent") == std::string_view::npos) {
            bezRodzica = numeryCial[k];
            break;
        }
    }
    // A Pages node without /Parent is preferred; otherwise the first Pages node found is used.
    return bezRodzica ? bezRodzica : dowolny;
}

void Dokument::zbierzStrony(long long numer, int poziom, std::vector<long long>& wynik,
                            std::unordered_set<long long>& rozwiniete)
{
    // The root is level 1; the tree is read down to level 33.
    if (poziom > 33)
        return;
    // A kid that cannot be found is skipped silently.
    const auto c = cialoWszystko(numer);
    if (!c)
        return;
    if (jestStrona(*c)) {
        // A page is added every time it is reached, so a page listed twice in the tree appears
        // twice.
        wynik.push_back(numer);
        return;
    }
    // A node shared by several parents or lying on a cycle is expanded once only.
    if (!rozwiniete.insert(numer).second)
        return;
    for (long long dziecko : dzieci(*c))
        zbierzStrony(dziecko, poziom + 1, wynik, rozwiniete);
}

std::vector<long long> Dokument::strony()
{
    std::vector<long long> wynik;
    if (const auto korzen = korzenStron()) {
        std::unordered_set<long long> rozwiniete;
        zbierzStrony(*korzen, 1, wynik, rozwiniete);
    }
    // The fallback below runs only when the tree walk found no page.
    if (!wynik.empty())
        return wynik;
    zbudujZbiornik();
    // A packed number is added only when it has no direct body, so no object is tested twice;
    // sorting gives number order.
    std::vector<long long> wszystkie(numery_.begin(), numery_.end());
    for (const auto& [numer, c] : spakowane_)
        if (!cialo(numer))
            wszystkie.push_back(numer);
    std::sort(wszystkie.begin(), wszystkie.end());
    for (long long numer : wszystkie)
        if (auto c = cialoWszystko(numer); c && jestStrona(*c))
            wynik.push_back(numer);
    return wynik;
}

} // namespace kelvaro::drawing
