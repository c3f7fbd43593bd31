/*
 * Reads a PDF into the drawing model page by page. It checks the header, walks at most 60 pages,
 * takes each page's size from its MediaBox, and hands the page's content streams one at a time to
 * a translator. The translator fills the page's shapes and texts and counts every shape and text
 * per layer. A page's per-layer queries answer from those counts when the reader set them, and
 * otherwise count the page's own lists, so pages built in memory give answers of the same form.
 * Any exception while reading makes the whole file yield no drawing.
 */
#include "app/drawing/pomieszczenia_pdf.h"

#include "app/drawing/pdf_dokument.h"
#include "app/drawing/pdf_tlumacz.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace kelvaro::drawing {

namespace {

// At most this many pages are read, which bounds the work on hostile files.
constexpr std::size_t kMaksStron = 60;

// "figura" / "figury" / "figur" by the Polish plural rules.
QString liczbaZOdmiana(int n, const char* jeden, const char* kilka, const char* wiele)
{
    // Example: 3 and 22 give the middle form, 12 to 14 give the many form through dd, and 21 or 0
    // also fall to the many form, since only n == 1 takes the single form.
    const int d = n % 10;
    const int dd = n % 100;
    const char* slowo = n == 1 ? jeden : (d >= 2 && d <= 4 && !(dd >= 12 && dd <= 14)) ? kilka : wiele;
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(slowo);
}

// The page's content streams by object number, in order.
std::vector<long long> strumienieStrony(const Wartosc* zawartosc)
{
    // An absent Contents entry gives no streams. Array elements that are not references are
    // skipped.
    std::vector<long long> wynik;
    if (!zawartosc)
        return wynik;
    if (zawartosc->jestRef())
        wynik.push_back(zawartosc->ref());
    else if (zawartosc->jestTablica())
        for (const Wartosc& w : zawartosc->elementy)
            if (w.jestRef())
                wynik.push_back(w.ref());
    return wynik;
}

} // namespace

QString PdfTekst::opis() const
{
    return QStringLiteral("[") + warstwa + QStringLiteral("] „") + tekst + QStringLiteral("” @(")
        + QString::number(x, 'f', 1) + QLatin1Char(',') + QString::number(y, 'f', 1) + QStringLiteral(") ")
        + QString::number(wielkosc, 'f', 1) + QStringLiteral("pt");
}

QStringList PdfStrona::warstwy() const
{
    std::set<QString> nazwy;
    // With reader counts present, names come from them, so layers whose shapes were not kept still
    // appear. The set gives the sorted, distinct order.
    if (policzone) {
        for (const auto& [n, ile] : policzone->figur)
            nazwy.insert(n);
        for (const auto& [n, ile] : policzone->tekstow)
            nazwy.insert(n);
        return QStringList(nazwy.begin(), nazwy.end());
    }
    for (const auto& k : ksztalty)
        if (!k.warstwa.isEmpty())
            nazwy.insert(k.warstwa);
    for (const auto& t : teksty)
        if (!t.warstwa.isEmpty())
            nazwy.insert(t.warstwa);
    return QStringList(nazwy.begin(), nazwy.end());
}

namespace {

template <typename T>
std::vector<std::pair<QString, int>> policzWarstwy(const std::vector<T>& lista)
{
    std::vector<std::pair<QString, int>> wynik;
    std::unordered_map<QString, std::size_t> indeks;
    for (const T& e : lista) {
        if (e.warstwa.isEmpty())
            continue;
        // try_emplace keeps the index of a layer's first appearance, so the layers A, B, A count
        // as [(A,2),(B,1)].
        auto [it, nowy] = indeks.try_emplace(e.warstwa, wynik.size());
        if (nowy)
            wynik.emplace_back(e.warstwa, 0);
        ++wynik[it->second].second;
    }
    return wynik;
}

} // namespace

std::vector<std::pair<QString, int>> PdfStrona::figurNaWarstwach() const
{
    return policzone ? policzone->figur : policzWarstwy(ksztalty);
}

std::vector<std::pair<QString, int>> PdfStrona::tekstowNaWarstwach() const
{
    return policzone ? policzone->tekstow : policzWarstwy(teksty);
}

long long PdfStrona::liczbaFigur() const
{
    return policzone ? policzone->wszystkichFigur : static_cast<long long>(ksztalty.size());
}

long long PdfStrona::liczbaTekstow() const
{
    return policzone ? policzone->wszystkichTekstow : static_cast<long long>(teksty.size());
}

ZakresRysunku ZakresRysunku::tylkoLiczniki()
{
    // A predicate that refuses every layer keeps no shapes, and teksty false keeps no texts, yet
    // the translator still fills the counts.
    return ZakresRysunku{[](const QString&) { return false; }, false};
}

QString WarstwaRysunku::opisZawartosci() const
{
    QStringList czesci;
    if (figur != 0)
        czesci << liczbaZOdmiana(figur, "figura", "figury", "figur");
    if (tekstow != 0)
        czesci << liczbaZOdmiana(tekstow, "tekst", "teksty", "tekstów");
    return czesci.isEmpty() ? QStringLiteral("pusta") : czesci.join(QStringLiteral(", "));
}

QString WarstwaRysunku::opis() const
{
    return nazwa + QStringLiteral(" (") + opisZawartosci() + QLatin1Char(')');
}

std::vector<WarstwaRysunku> warstwyStrony(const PdfStrona& strona)
{
    std::vector<WarstwaRysunku> wynik;
    const QStringList nazwy = strona.warstwy();
    for (const QString& n : nazwy)
        wynik.push_back(WarstwaRysunku{n, 0, 0});
    // The binary search is valid only because wynik follows the sorted order of warstwy(). A
    // counted name missing from that list is ignored.
    const auto znajdz = [&](const QString& n) -> WarstwaRysunku* {
        auto it = std::lower_bound(wynik.begin(), wynik.end(), n,
                                   [](const WarstwaRysunku& w, const QString& k) { return w.nazwa < k; });
        return it != wynik.end() && it->nazwa == n ? &*it : nullptr;
    };
    for (const auto& [n, ile] : strona.figurNaWarstwach())
        if (auto* w = znajdz(n))
            w->figur += ile;
    for (const auto& [n, ile] : strona.tekstowNaWarstwach())
        if (auto* w = znajdz(n))
            w->tekstow += ile;
    return wynik;
}

std::optional<PdfRysunek> wczytajRysunekPdf(std::string bajty, const ZakresRysunku& zakres)
{
    // The file needs at least 8 bytes, with "%PDF" somewhere in its first eight.
    if (bajty.size() <= 7 || std::string_view(bajty).substr(0, 8).find("%PDF") == std::string_view::npos)
        return std::nullopt;
    try {
        Dokument dok(std::move(bajty));
        PdfRysunek rysunek;
        const std::vector<long long> strony = dok.strony();
        const std::size_t ile = std::min(strony.size(), kMaksStron);
        for (std::size_t i = 0; i < ile; ++i) {
            const Wartosc* strona = dok.obiekt(strony[i]);
            // A page object that cannot be read is skipped, but later pages keep numer = i + 1, so
            // numbers still match page positions.
            if (!strona)
                continue;
            PdfStrona wynik;
            wynik.numer = static_cast<int>(i + 1);
            const Wartosc* mb = strona->pole("MediaBox");
            if (mb && mb->jestTablica() && mb->elementy.size() == 4) {
                // abs gives a positive size when the corners are listed in reverse. Without a
                // four-element MediaBox, the size stays 0.
                wynik.szerokosc = std::abs(mb->elementy[2].liczbaLub0() - mb->elementy[0].liczbaLub0());
                wynik.wysokosc = std::abs(mb->elementy[3].liczbaLub0() - mb->elementy[1].liczbaLub0());
            }
            const Zasoby zasoby = Zasoby::zeSlownika(dok, strona->pole("Resources"));
            // Each stream is decoded when its turn comes and let go after it.
            const std::vector<long long> strumienie = strumienieStrony(strona->pole("Contents"));
            std::size_t nastepny = 0;
            // nastepny is captured by reference, so each call resumes after the last stream.
            // Streams that fail to decode are skipped, and std::nullopt means all are used up.
            const auto nastepnaTresc = [&]() -> std::optional<std::string> {
                while (nastepny < strumienie.size())
                    if (auto dane = dok.strumienJednorazowy(strumienie[nastepny++]))
                        return dane;
                return std::nullopt;
            };
            LicznikiWarstw liczniki;
            // The translator writes straight into this page's lists. The scope must be set before
            // strona() runs, and the counts are moved out only after it has finished.
            Tlumacz tlumacz(dok, wynik.ksztalty, wynik.teksty);
            tlumacz.ustawZakres(&zakres, &liczniki);
            tlumacz.strona(nastepnaTresc, zasoby);
            wynik.policzone = std::move(liczniki);
            rysunek.strony.push_back(std::move(wynik));
        }
        return rysunek;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace kelvaro::drawing
