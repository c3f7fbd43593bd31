// Label blocks of a drawing: texts grouped into blocks, a block read as number, name and
// parameters, and the label that belongs to an outline.
#include "app/drawing/pomieszczenia_import.h"

#include "app/drawing/import_pomocnicze.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvaro::drawing {

using namespace pomocnicze;

namespace {

// Sets a parameter; a later line with the same key replaces the value in its place.
void ustawParametr(ParametryPomieszczenia& p, const QString& klucz, const QString& wartosc)
{
    // A linear scan keeps first-seen key order; "Nr: 1" then "Nr: 2" leaves one Nr entry, with
    // value 2, in its original place.
    for (auto& [k, v] : p)
        if (k == klucz) {
            v = wartosc;
            return;
        }
    p.emplace_back(klucz, wartosc);
}

// Each stored key is passed through kluczParametru before it is compared with the literal keys;
// this stops numer or nazwa from being added when the block already states them.
bool maKlucz(const ParametryPomieszczenia& p, std::initializer_list<const char*> klucze)
{
    for (const auto& kv : p) {
        const QString k = kluczParametru(kv.first);
        for (const char* szukany : klucze)
            if (k == QLatin1String(szukany))
                return true;
    }
    return false;
}

} // namespace

// With no chosen layer, a text qualifies when its layer matches kWzWarstwaDane. With a chosen
// layer, an exact match always qualifies. Otherwise the chosen name is cut where the pattern
// starts matching it, and any data layer that begins with that prefix qualifies, so choosing one
// layer of a family brings its siblings too.
bool opisPasuje(const QString& warstwa, const std::optional<QString>& wybrana)
{
    const bool dane = kWzWarstwaDane().match(warstwa).hasMatch();
    if (!wybrana)
        return dane;
    if (warstwa == *wybrana)
        return true;
    const auto m = kWzWarstwaDane().match(*wybrana);
    const QString rodzina = m.hasMatch() ? wybrana->left(m.capturedStart(0)) : *wybrana;
    return dane && warstwa.startsWith(rodzina);
}

std::vector<Blok> grupujBloki(std::vector<PdfTekst> teksty)
{
    // Sorts larger y first, then smaller x; the sort is stable, so texts at equal positions keep
    // their input order.
    std::stable_sort(teksty.begin(), teksty.end(), [](const PdfTekst& a, const PdfTekst& b) {
        if (a.y != b.y)
            return a.y > b.y;
        return a.x < b.x;
    });
    std::vector<Blok> bloki;
    // The blocks by the cell of their last text, so a text looks only at blocks near it.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> siatka;
    std::vector<std::int64_t> komorkaBloku;
    // Refiles block b under the cell of its newest text; texts with non-finite positions all share
    // one sentinel key.
    const auto wstaw = [&](std::size_t b, const PdfTekst& t) {
        const std::int64_t k = skonczony(t.x, t.y) ? kluczKomorki(komorka(t.x), komorka(t.y))
                                                   : std::numeric_limits<std::int64_t>::min();
        if (b < komorkaBloku.size()) {
            auto& stara = siatka[komorkaBloku[b]];
            stara.erase(std::find(stara.begin(), stara.end(), b));
            komorkaBloku[b] = k;
        } else {
            komorkaBloku.push_back(k);
        }
        siatka[k].push_back(b);
    };
    // A text joins a block when |dx| to the block's last text is under 6 sizes and l.y − t.y lies
    // in (−0.5, 3.2) sizes; for size 8 that means |dx| < 48 and −4 < dy < 25.6.
    const auto pasuje = [](const PdfTekst& t, const PdfTekst& l, double d) {
        const double dy = l.y - t.y;
        return std::abs(t.x - l.x) < 6 * d && dy > -0.5 * d && dy < 3.2 * d;
    };
    for (PdfTekst& t : teksty) {
        // A size of zero or below falls back to 8.
        const double d = t.wielkosc > 0 ? t.wielkosc : 8;
        std::optional<std::size_t> cel;
        const double kolumn = std::ceil(12 * d / kKomorka) + 1, wierszy = std::ceil(3.7 * d / kKomorka) + 1;
        // The grid is searched only when the cells covering the window are no more than the
        // existing blocks; otherwise a linear scan is cheaper. Both paths pick the lowest-index
        // matching block, so they give the same grouping.
        if (skonczony(t.x, t.y) && std::isfinite(d) && kolumn * wierszy <= static_cast<double>(bloki.size())) {
            const std::int64_t k0 = komorka(t.x - 6 * d), k1 = komorka(t.x + 6 * d);
            const std::int64_t w0 = komorka(t.y - 0.5 * d), w1 = komorka(t.y + 3.2 * d);
            for (std::int64_t k = k0; k <= k1; ++k)
                for (std::int64_t w = w0; w <= w1; ++w) {
                    auto it = siatka.find(kluczKomorki(k, w));
                    if (it == siatka.end())
                        continue;
                    for (std::size_t b : it->second)
                        if ((!cel || b < *cel) && pasuje(t, bloki[b].teksty.back(), d))
                            cel = b;
                }
        } else {
            for (std::size_t b = 0; b < bloki.size() && !cel; ++b)
                if (pasuje(t, bloki[b].teksty.back(), d))
                    cel = b;
        }
        // When no block matches, the text starts a new block.
        if (!cel) {
            cel = bloki.size();
            bloki.emplace_back();
        }
        bloki[*cel].teksty.push_back(std::move(t));
        // The block is refiled under its new last text, because matching always compares against
        // the last text only.
        wstaw(*cel, bloki[*cel].teksty.back());
    }
    return bloki;
}

ParametryPomieszczenia parametryZBloku(const Blok& blok)
{
    // Key lines are "key: value" with a key of 1 to 40 characters and no colon; "Kod: A1" becomes
    // Kod = A1.
    static const QRegularExpression reKlucz = wzorzec("^([^:]{1,40}):[ \\t]*(.+)$", QRegularExpression::NoPatternOption);
    ParametryPomieszczenia p;
    QStringList wolne;
    bool powierzchnia = false, natezenie = false;
    for (const PdfTekst& t : blok.teksty) {
        const QString linia = t.tekst.trimmed();
        if (linia.isEmpty())
            continue;
        if (const auto m = reKlucz.match(linia); m.hasMatch()) {
            ustawParametr(p, m.captured(1).trimmed(), m.captured(2).trimmed());
        } else if (const auto mp = rePowierzchnia().match(linia); mp.hasMatch()) {
            if (!powierzchnia)
                ustawParametr(p, QStringLiteral("Powierzchnia"), mp.captured(1) + QStringLiteral(" m²"));
            powierzchnia = true;
        } else if (const auto mn = reNatezenie().match(linia); mn.hasMatch()) {
            if (!natezenie)
                ustawParametr(p, QStringLiteral("Natężenie"), mn.captured(1) + QStringLiteral(" lx"));
            natezenie = true;
        } else {
            wolne << linia;
        }
    }
    if (!wolne.isEmpty())
        ustawParametr(p, QStringLiteral("Etykieta"), wolne.join(QStringLiteral(" | ")));
    return p;
}

std::optional<Etykieta> etykietaZBloku(const Blok& blok)
{
    static const QRegularExpression reNumer = wzorzec("^(?:numer|nr)\\s*[:\\-]\\s*(.+)$");
    static const QRegularExpression reNazwa = wzorzec("^(?:opis|nazwa|pomieszczenie)\\s*[:\\-]\\s*(.+)$");
    static const QRegularExpression reNumerNaPoczatku =
        wzorzec("^([A-Za-z]{0,3}[.\\-]?\\s?\\d+[A-Za-z]?)\\b", QRegularExpression::NoPatternOption);
    if (blok.teksty.empty())
        return std::nullopt;
    Etykieta e;
    e.blok = blok;
    const auto rodzaj = kWzWarstwaDane().match(blok.teksty.front().warstwa);
    // The kind comes from the first text's layer capture, lower-cased, and is empty when that
    // layer is not a data layer.
    const QString kind = rodzaj.hasMatch() ? rodzaj.captured(1).toLower() : QString();
    e.parametry = parametryZBloku(blok);
    std::optional<QString> numer, nazwa;
    for (const PdfTekst& t : blok.teksty) {
        const QString linia = t.tekst.trimmed();
        // For both number and name, the last matching line wins.
        if (const auto m = reNumer.match(linia); m.hasMatch())
            numer = m.captured(1).trimmed();
        if (const auto m = reNazwa.match(linia); m.hasMatch())
            nazwa = m.captured(1).trimmed();
    }
    if (numer || nazwa) {
        e.numer = numer.value_or(QString());
        e.nazwa = nazwa.value_or(QString());
        e.rodzaj = kind.isEmpty() ? QStringLiteral("parametry") : kind;
    } else {
        // Without explicit lines, the non-area, non-intensity lines form one text, which the layer
        // kind or a leading number then splits.
        QStringList linie;
        for (const PdfTekst& t : blok.teksty) {
            const QString linia = t.tekst.trimmed();
            if (!linia.isEmpty() && !rePowierzchnia().match(linia).hasMatch() && !reNatezenie().match(linia).hasMatch())
                linie << linia;
        }
        const QString tekst = linie.join(QLatin1Char(' ')).trimmed();
        // A block whose remaining text is blank yields no label.
        if (tekst.isEmpty())
            return std::nullopt;
        e.rodzaj = kind.isEmpty() ? QStringLiteral("parametry") : kind;
        if (kind == QLatin1String("numer")) {
            e.numer = tekst;
        } else if (kind == QLatin1String("nazwa")) {
            e.nazwa = tekst;
        } else if (const auto m = reNumerNaPoczatku.match(tekst); m.hasMatch()) {
            e.numer = m.captured(1).trimmed();
            e.nazwa = tekst.mid(m.capturedEnd(1)).trimmed();
        } else {
            e.nazwa = tekst;
        }
    }
    // The number and name are added as parameters only when no equivalent key exists, so a block's
    // own "Nr:" line is not duplicated.
    if (!e.numer.isEmpty() && !maKlucz(e.parametry, {"numer", "nr"}))
        e.parametry.emplace_back(QStringLiteral("numer"), e.numer);
    if (!e.nazwa.isEmpty() && !maKlucz(e.parametry, {"nazwa", "opis", "pomieszczenie", "funkcja"}))
        e.parametry.emplace_back(QStringLiteral("nazwa"), e.nazwa);
    return e;
}

std::vector<Etykieta> blokiEtykiet(const PdfStrona& strona, const std::optional<QString>& warstwaOpisu)
{
    std::vector<PdfTekst> teksty;
    // Blank and off-layer texts are filtered out before grouping, so they cannot bridge two
    // blocks.
    for (const PdfTekst& t : strona.teksty)
        if (!t.tekst.trimmed().isEmpty() && opisPasuje(t.warstwa, warstwaOpisu))
            teksty.push_back(t);
    std::vector<Etykieta> wynik;
    for (const Blok& b : grupujBloki(std::move(teksty)))
        if (auto e = etykietaZBloku(b))
            wynik.push_back(std::move(*e));
    return wynik;
}

IndeksEtykiet::IndeksEtykiet(const std::vector<Etykieta>& etykiety)
    : liczbaEtykiet_(etykiety.size())
{
    // Every text of every label with a finite position becomes a point tagged with its label
    // index, filed in its grid cell; one label can therefore occupy several cells.
    for (std::size_t e = 0; e < etykiety.size(); ++e)
        for (const PdfTekst& t : etykiety[e].blok.teksty) {
            if (!skonczony(t.x, t.y))
                continue;
            komorki_[kluczKomorki(komorka(t.x), komorka(t.y))].push_back(punkty_.size());
            punkty_.push_back({t.x, t.y, e});
        }
}

std::vector<std::size_t> IndeksEtykiet::wKomorkach(double x0, double y0, double x1, double y1) const
{
    std::vector<std::size_t> wynik;
    const double kolumn = std::floor(x1 / kKomorka) - std::floor(x0 / kKomorka) + 1;
    const double wierszy = std::floor(y1 / kKomorka) - std::floor(y0 / kKomorka) + 1;
    // Falls back to scanning all points when the rectangle spans more cells than are filled, and
    // also when a bound is NaN, since the negated comparison is then true.
    if (!(kolumn * wierszy <= static_cast<double>(komorki_.size()))) {
        for (std::size_t i = 0; i < punkty_.size(); ++i)
            if (punkty_[i].x >= x0 && punkty_[i].x <= x1 && punkty_[i].y >= y0 && punkty_[i].y <= y1)
                wynik.push_back(i);
        return wynik;
    }
    for (std::int64_t k = komorka(x0); k <= komorka(x1); ++k)
        for (std::int64_t w = komorka(y0); w <= komorka(y1); ++w) {
            auto it = komorki_.find(kluczKomorki(k, w));
            if (it != komorki_.end())
                wynik.insert(wynik.end(), it->second.begin(), it->second.end());
        }
    return wynik;
}

std::optional<std::size_t> IndeksEtykiet::dla(const Wspolrzedne& wielokat) const
{
    if (liczbaEtykiet_ == 0)
        return std::nullopt;
    // First choice is the label with the most text points inside the polygon, searched within the
    // outline grown by 2 on each side. Ties go to the lower label index, which makes the result
    // independent of the unordered map's order.
    if (const auto o = obrysWielokata(wielokat); o && skonczony(o->left, o->top) && skonczony(o->right, o->bottom)) {
        std::unordered_map<std::size_t, int> ile;
        for (std::size_t i : wKomorkach(o->left - 2, o->top - 2, o->right + 2, o->bottom + 2))
            if (punktWWielokacie(wielokat, punkty_[i].x, punkty_[i].y, 2))
                ++ile[punkty_[i].etykieta];
        std::optional<std::size_t> najlepsza;
        int najwiecej = 0;
        for (const auto& [e, n] : ile)
            if (n > najwiecej || (n == najwiecej && najlepsza && e < *najlepsza)) {
                najwiecej = n;
                najlepsza = e;
            }
        if (najlepsza)
            return najlepsza;
    }
    // Otherwise the label with a point nearest the centre, strictly under 40 units away, wins,
    // with ties going to the lower index; points at 30 and 39 pick the one at 30, and a point at
    // exactly 40 picks none.
    const PunktPdf c = srodekWielokata(wielokat);
    if (!skonczony(c.x, c.y))
        return std::nullopt;
    std::optional<std::size_t> najblizsza;
    double najmniej = 40;
    for (std::size_t i : wKomorkach(c.x - 40, c.y - 40, c.x + 40, c.y + 40)) {
        const double d = std::hypot(punkty_[i].x - c.x, punkty_[i].y - c.y);
        if (!(d < 40))
            continue;
        if (!najblizsza || d < najmniej || (d == najmniej && punkty_[i].etykieta < *najblizsza)) {
            najmniej = d;
            najblizsza = punkty_[i].etykieta;
        }
    }
    return najblizsza;
}

std::optional<std::size_t> etykietaDla(const Wspolrzedne& wielokat, const std::vector<Etykieta>& etykiety)
{
    // Builds a fresh index on every call; for many polygons, build one IndeksEtykiet and call dla
    // on it repeatedly.
    return IndeksEtykiet(etykiety).dla(wielokat);
}

} // namespace kelvaro::drawing
