/*
 * Reads and writes notes and strokes through tuples of field descriptions, and holds the helpers
 * those tables share: saturating doubles to integers, throwing BladRekordu for a missing or
 * mistyped field, appending a point list as JSON text and turning any JSON value into display
 * text. Each record type has one tuple, so the tree writer, the text writer, the reader and the
 * key list agree on keys and order. After its table is read a note gets its text and oog
 * normalised and a missing ts taken from the id; a stroke may receive its points already parsed.
 */
#include "app/model/rekordy.h"

#include "app/model/kody.h"

#include <cmath>
#include <limits>

void dopiszNapisJson(const QString& s, std::string& out)
{
    // Converting to UTF-8 first lets QString text go through the same escaping as the
    // std::string_view overload.
    const QByteArray utf8 = s.toUtf8();
    dopiszNapisJson(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), out);
}

namespace pole {

int naInt(double d)
{
    // NaN becomes 0; values beyond int saturate, so 3e9 gives INT_MAX; in-range fractions truncate
    // toward zero, so -2.7 gives -2.
    if (std::isnan(d))
        return 0;
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

int64_t naInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // 2^63 is exactly representable; anything at or above it is clamped.
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    // -2^63 is itself the int64 minimum, so clamping at equality returns the same value the cast
    // would.
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    // Only values strictly inside the int64 range reach the cast, which truncates toward zero.
    return static_cast<int64_t>(d);
}

void brak(std::string_view klucz)
{
    // The message names the key, so a failed load can say which field was absent.
    throw BladRekordu("brak pola \"" + std::string(klucz) + "\"");
}

void zlyTyp(std::string_view klucz)
{
    // Thrown when the key exists but its value has the wrong JSON type.
    throw BladRekordu("zły typ pola \"" + std::string(klucz) + "\"");
}

void dopiszPunkty(const std::vector<double>& pts, std::string& out)
{
    // Numbers gathered in a local block and appended a block at a time.
    char blok[4096];
    // The local block avoids growing `out` one number at a time; it is appended in chunks.
    char* p = blok;
    *p++ = '[';
    for (size_t i = 0; i < pts.size(); ++i) {
        // Flushes while room remains for one comma plus kMaksZnakowDouble characters, so a number
        // never overflows the block and the closing ']' still fits after the last one.
        if (p > blok + sizeof blok - (kMaksZnakowDouble + 2)) {
            out.append(blok, p);
            p = blok;
        }
        if (i)
            *p++ = ',';
        p = zapiszDouble(pts[i], p);
    }
    *p++ = ']';
    // An empty list gives "[]".
    out.append(blok, p);
}

} // namespace pole

QString opisPol::jakoTekst(const Json& v)
{
    // Strings come back without quotes, doubles in the writer's layout (2.0 gives "2.0"), and
    // arrays or objects as compact JSON text.
    switch (v.typ()) {
    case Json::Typ::String: return v.qstr();
    case Json::Typ::Int: return QString::number(v.asInt());
    case Json::Typ::Null: return QStringLiteral("null");
    case Json::Typ::Bool: return v.asBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::Typ::Double: {
        std::string s;
        dopiszDouble(v.asDouble(), s);
        return QString::fromStdString(s);
    }
    // Arrays and objects fall through to the serialiser.
    default: return QString::fromStdString(zapiszJson(v));
    }
}

namespace {

using namespace opisPol;

// The file's fields of a note, in the order they are written.
constexpr auto kPolaNotatki = std::tuple{
    wymagane<&Note::id, CalkowitaScisla>("id"),
    opcjonalne<&Note::nr, Obcieta>("nr"),
    wymagane<&Note::page, CalkowitaScisla>("page"),
    wymagane<&Note::x, Rzeczywista>("x"),
    wymagane<&Note::y, Rzeczywista>("y"),
    wymagane<&Note::text, Napis>("text"),
    opcjonalne<&Note::photo, Napis, Zapis::NullGdyBrak>("photo"),
    opcjonalne<&Note::ts, CalkowitaScisla>("ts"),
    opcjonalne<&Note::photoTs, CalkowitaScisla, Zapis::NullGdyBrak>("photoTs"),
    opcjonalne<&Note::audio, Napis, Zapis::NullGdyBrak>("audio"),
    opcjonalne<&Note::audioMs, Obcieta, Zapis::NullGdyBrak>("audioMs"),
    opcjonalne<&Note::wideo, Napis, Zapis::GdyJest>("wideo"),
    opcjonalne<&Note::icon, Obcieta, Zapis::GdyJest>("icon"),
    opcjonalne<&Note::rgb, Obcieta, Zapis::GdyJest>("rgb"),
    opcjonalne<&Note::oog, Napis, Zapis::GdyJest>("oog"),
};
// Same tuple as the reader and writers use, so the key list cannot name a field they skip.
constexpr auto kKluczeNotatki = klucze(kPolaNotatki);

// A stroke needs page, pts, color and width; id and nazwa may be absent.
constexpr auto kPolaRysunku = std::tuple{
    opcjonalne<&Stroke::id, Obcieta>("id"),
    wymagane<&Stroke::page, Obcieta>("page"),
    wymagane<&Stroke::pts, Punkty>("pts"),
    wymagane<&Stroke::color, Obcieta>("color"),
    wymagane<&Stroke::width, Rzeczywista>("width"),
    opcjonalne<&Stroke::nazwa, Napis, Zapis::GdyJest>("nazwa"),
};
constexpr auto kKluczeRysunku = klucze(kPolaRysunku);

bool brakWartosci(const Json& j, std::string_view klucz)
{
    const Json* v = j.find(klucz);
    // A key that is present but null counts the same as one that is missing.
    return !v || v->isNull();
}

} // namespace

Json Note::toJson() const
{
    return drzewoRekordu(kPolaNotatki, *this);
}

void Note::dopiszJson(std::string& out) const
{
    dopiszRekord(kPolaNotatki, *this, out);
}

Note Note::fromJson(const Json& j)
{
    if (!j.isObject())
        throw BladRekordu("notatka nie jest obiektem");
    Note n;
    // Throws BladRekordu before anything below runs, so a bad record is never partly normalised.
    czytajRekord(kPolaNotatki, j, n);
    // The text and oog are normalised on every read, so the record in memory holds the normalised
    // forms rather than the file's text.
    n.text = kanonizujKody(n.text);
    if (n.oog)
        n.oog = normNumerKodu(*n.oog);
    // A note without ts, or with ts null, takes its id as ts.
    if (brakWartosci(j, "ts"))
        n.ts = n.id;
    return n;
}

std::span<const std::string_view> Note::klucze()
{
    return kKluczeNotatki;
}

Json Stroke::toJson() const
{
    return drzewoRekordu(kPolaRysunku, *this);
}

void Stroke::dopiszJson(std::string& out) const
{
    dopiszRekord(kPolaRysunku, *this, out);
}

Stroke Stroke::fromJson(const Json& j)
{
    // Reads "pts" from `j` itself, like any other field.
    return zPol(j, nullptr);
}

Stroke Stroke::zPol(const Json& j, const std::vector<double>* punkty)
{
    // Rejected before a record is built, so a non-object never yields a default stroke.
    if (!j.isObject())
        throw BladRekordu("rysunek nie jest obiektem");
    Stroke s;
    // A reader that took "pts" already gives the numbers apart.
    czytajRekord(kPolaRysunku, j, s, punkty ? "pts" : std::string_view());
    // The caller's list replaces whatever the table left in pts.
    if (punkty)
        s.pts = *punkty;
    return s;
}

std::span<const std::string_view> Stroke::klucze()
{
    // The span views a constexpr array with static storage.
    return kKluczeRysunku;
}
