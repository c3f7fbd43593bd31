/*
 * Prepares the rooms panel: wierszePomieszczen turns each room into a row with its lowercase
 * description and a summary line, sorted by page then description, and pasujaceWiersze keeps the
 * rows matching a search. The remaining functions give the panel's title, empty-list text and
 * toggle subtitles. Rows hold pointers into the given room list, which must outlive them.
 */
#include "app/rooms/panel_pomieszczen.h"

#include <algorithm>

namespace {

// Expects the search already lowercased by szukanePomieszczenie. A match is a substring of the
// description, of "str. N" or of the page number, e.g. "str. 1" or "1" also find page 12.
bool pasuje(const QString& opisMaly, int page, const QString& szukane)
{
    if (szukane.isEmpty())
        return true;
    return opisMaly.contains(szukane) || (QStringLiteral("str. ") + QString::number(page)).contains(szukane) ||
           QString::number(page).contains(szukane);
}

} // namespace

QString szukanePomieszczenie(const QString& wpisane) { return wpisane.trimmed().toLower(); }

// The scale is left out since only order and matching matter; the result follows the sorted row
// order, not the list's.
std::vector<const Pomieszczenie*> filtrujPomieszczenia(const QList<Pomieszczenie>& pomieszczenia, const QString& szukane)
{
    const std::vector<WierszPomieszczenia> w = wierszePomieszczen(pomieszczenia, std::nullopt);
    std::vector<const Pomieszczenie*> wynik;
    for (const WierszPomieszczenia* r : pasujaceWiersze(w, szukane))
        wynik.push_back(r->pokoj);
    return wynik;
}

std::vector<WierszPomieszczenia> wierszePomieszczen(const QList<Pomieszczenie>& pomieszczenia, std::optional<double> skala)
{
    std::vector<WierszPomieszczenia> w;
    w.reserve(static_cast<size_t>(pomieszczenia.size()));
    for (const Pomieszczenie& p : pomieszczenia)
        w.push_back({&p, p.opis().toLower(),
                     QStringLiteral("strona ") + QString::number(p.page) + QStringLiteral(" · ") +
                         QString::number(p.liczbaWierzcholkow()) + QStringLiteral(" wierzch. · ") +
                         tekstPolaPanelu(poleWielokata(p.pts), skala)});
    // stable_sort keeps the list order for rooms with equal page and description.
    std::stable_sort(w.begin(), w.end(), [](const WierszPomieszczenia& a, const WierszPomieszczenia& b) {
        if (a.pokoj->page != b.pokoj->page)
            return a.pokoj->page < b.pokoj->page;
        return a.opisMaly < b.opisMaly;
    });
    return w;
}

std::vector<const WierszPomieszczenia*> pasujaceWiersze(const std::vector<WierszPomieszczenia>& wiersze, const QString& szukane)
{
    std::vector<const WierszPomieszczenia*> w;
    w.reserve(wiersze.size());
    for (const WierszPomieszczenia& r : wiersze)
        if (pasuje(r.opisMaly, r.pokoj->page, szukane))
            w.push_back(&r);
    return w;
}

// m² is pt² divided by the scale squared, e.g. 100000 pt² at 100 pt/m is 10 m² and shows "pole
// 10.0 m²", below 10 two decimals; a zero or negative scale falls back to pt².
QString tekstPolaPanelu(double polePt2, std::optional<double> skala)
{
    if (skala && *skala > 0) {
        const double m2 = polePt2 / (*skala * *skala);
        return QStringLiteral("pole ") + QString::number(m2, 'f', m2 >= 10 ? 1 : 2) + QStringLiteral(" m²");
    }
    return QStringLiteral("pole ") + QString::number(polePt2, 'f', 0) + QStringLiteral(" pt²");
}

QString tytulPanelu(int n)
{
    // The count appears only when there is at least one room.
    return n > 0 ? QStringLiteral("Pomieszczenia (") + QString::number(n) + u')' : QStringLiteral("Pomieszczenia");
}

// No rooms and no matches get different hints; an empty string means the list has rows to show.
QString pustaListaTekst(int pomieszczen, const QString& wpisane, int pasujacych)
{
    if (pomieszczen == 0)
        return QStringLiteral("Brak obrysów.\nWłącz obrysy w pasku narzędzi i dotykaj narożników albo zaimportuj je z warstw PDF-a.");
    if (pasujacych == 0)
        return QStringLiteral("Nic nie pasuje do „") + wpisane + QStringLiteral("”");
    return {};
}

QString podtytulObrysowWPdf(bool w)
{
    return w ? QStringLiteral("wypalane przy eksporcie") : QStringLiteral("zostają tylko w aplikacji");
}

QString podtytulPokazObrysy(bool w)
{
    return w ? QStringLiteral("widoczne na ekranie") : QStringLiteral("plan czysty — dane i PDF bez zmian");
}

QString podtytulSiatki(bool wlaczona, bool jestSkala, const QString& podsumowanie)
{
    // When enabled the summary is shown whether or not a scale exists.
    if (wlaczona)
        return podsumowanie;
    return jestSkala ? QStringLiteral("krzyżyki do klikania punktów pomiarowych") : QStringLiteral("wymaga skali planu");
}
