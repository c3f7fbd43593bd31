/*
 * Builds room records and moves them to and from JSON through one table of field descriptions, so
 * the tree writer, the direct text writer, the reader and the key list all follow the same keys in
 * the same order. Reading goes through zPol, which may receive the point list already parsed.
 * After the table is read, a working-plane height in the parameters overrides the colour, and a
 * missing or null ts is set from the id.
 */
#include "app/model/pomieszczenie.h"

#include "app/model/rekordy.h"

// A ts_ left empty takes id_, so a room built with id 7 and no ts gets ts 7; empty parametry_
// gives a default-constructed parameter set.
Pomieszczenie::Pomieszczenie(int64_t id_, int page_, std::vector<double> pts_, QString oznaczenie_, int rgb_,
                             std::optional<int64_t> ts_, std::optional<ParametryPomieszczenia> parametry_)
    : id(id_), page(page_), pts(std::move(pts_)), oznaczenie(std::move(oznaczenie_)), rgb(rgb_),
      ts(ts_.value_or(id_)), parametry(parametry_ ? std::move(*parametry_) : ParametryPomieszczenia{})
{
}

QString Pomieszczenie::opis() const
{
    const QString t = oznaczenie.trimmed();
    // Only surrounding whitespace is dropped: an oznaczenie of "  " on the room with id 12 gives
    // "pomieszczenie #12".
    return t.isEmpty() ? QStringLiteral("pomieszczenie #") + QString::number(id) : t;
}

namespace {

using namespace opisPol;

// The file's fields of a room, in the order they are written.
constexpr auto kPolaPomieszczenia = std::tuple{
    opcjonalne<&Pomieszczenie::id, Obcieta>("id"),
    wymagane<&Pomieszczenie::page, Obcieta>("page"),
    wymagane<&Pomieszczenie::pts, Punkty>("pts"),
    opcjonalne<&Pomieszczenie::oznaczenie, DowolnyTekst>("oznaczenie"),
    opcjonalne<&Pomieszczenie::rgb, Pochodna<Obcieta>>("rgb"),
    opcjonalne<&Pomieszczenie::ts, Obcieta>("ts"),
    opcjonalne<&Pomieszczenie::parametry, MapaTekstow, Zapis::GdyJest>("parametry"),
};
// Derived from the same tuple, so klucze() always names exactly the fields the table reads and
// writes.
constexpr auto kKluczePomieszczenia = klucze(kPolaPomieszczenia);

} // namespace

Json Pomieszczenie::toJson() const
{
    // Walks kPolaPomieszczenia in order, so the tree's keys come out in the tuple's order.
    return drzewoRekordu(kPolaPomieszczenia, *this);
}

void Pomieszczenie::dopiszJson(std::string& out) const
{
    dopiszRekord(kPolaPomieszczenia, *this, out);
}

Pomieszczenie Pomieszczenie::fromJson(const Json& j)
{
    // Without a separate point list "pts" is read from `j` itself like any other field.
    return zPol(j, nullptr);
}

Pomieszczenie Pomieszczenie::zPol(const Json& j, const std::vector<double>* punkty)
{
    if (!j.isObject())
        throw BladRekordu("pomieszczenie nie jest obiektem");
    // Starts from the defaults, so optional fields absent from `j` keep the member initialisers.
    Pomieszczenie p;
    // A reader that took "pts" already gives the numbers apart.
    czytajRekord(kPolaPomieszczenia, j, p, punkty ? "pts" : std::string_view());
    // The caller's list replaces whatever the table left in pts.
    if (punkty)
        p.pts = *punkty;
    // The working-plane height decides the colour; the stored one counts only without it.
    if (auto hp = hpZParametrow(p.parametry)) {
        // With a height the stored "rgb" is ignored entirely; otherwise only a present, non-null
        // "rgb" is read again here.
        p.rgb = static_cast<int>(kolorZWysokosci(*hp));
    } else if (const Json* rgb = j.find("rgb"); rgb && !rgb->isNull()) {
        Obcieta::czytaj(*rgb, p.rgb, "rgb");
    }
    // Both a missing key and an explicit null count as absent:
    // {"id":5,"page":1,"pts":[],"ts":null} reads with ts 5.
    if (const Json* ts = j.find("ts"); !ts || ts->isNull())
        p.ts = p.id;
    return p;
}

std::span<const std::string_view> Pomieszczenie::klucze()
{
    // The span views a constexpr array with static storage, so it stays valid after the call.
    return kKluczePomieszczenia;
}
