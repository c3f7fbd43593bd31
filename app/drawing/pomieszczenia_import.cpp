/*
 * Turns a parsed PDF drawing into room outlines ready for a plan. zRysunku gathers every layer,
 * picks the outline and label layers, and reads a scale per page from a scale bar or a 1:N text.
 * It then cleans and filters the closed paths on the outline layer, pairs them with label blocks,
 * sorts them and adds a message for anything missing. The remaining functions compare the
 * drawing's scale with the plan's, renumber imported rooms for the plan and build summary texts,
 * and importujPomieszczenia runs the whole path from file bytes, with zakresImportu limiting which
 * shapes are kept while reading.
 */
#include "app/drawing/pomieszczenia_import.h"

#include "app/drawing/import_pomocnicze.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvaro::drawing {

using namespace pomocnicze;

namespace {

// Example: n = 1 gives "1 obrys" and n = 3 gives "3 obrysy"; only 1 takes the first form.
QString odmiana(long long n, const char* jeden, const char* wiele)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? jeden : wiele);
}

QStringList warstwyWszystkich(const PdfRysunek& rysunek)
{
    // Layer names from all pages, each listed once, in first-seen order.
    QStringList wynik;
    QSet<QString> byly;
    for (const PdfStrona& s : rysunek.strony)
        for (const QString& w : s.warstwy())
            if (!byly.contains(w)) {
                byly.insert(w);
                wynik << w;
            }
    return wynik;
}

bool pasujeXref(const QString& warstwa) { return kWzWarstwaXref().match(warstwa).hasMatch(); }

double liczbaZPrzecinkiem(QString t)
{
    return t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// A closed path being considered as a room: its points, its area once computed and its centre once
// it is kept.
struct Kandydat {
    Wspolrzedne pts;
    double pole = 0;
    PunktPdf srodek;
};

} // namespace

const QRegularExpression& kWzWarstwaObszar()
{
    static const QRegularExpression r = wzorzec("pomieszczenia[_-]?obszar");
    return r;
}

const QRegularExpression& kWzWarstwaDane()
{
    static const QRegularExpression r = wzorzec("pomieszczenia[_-]?(parametry|nazwa|numer)");
    return r;
}

const QRegularExpression& kWzWarstwaXref()
{
    static const QRegularExpression r = wzorzec("xref[_-]?00");
    return r;
}

const QRegularExpression& rePowierzchnia()
{
    static const QRegularExpression r = wzorzec("^(\\d+(?:[.,]\\d+)?)\\s*m(?:2|²|\\^2)$");
    return r;
}

const QRegularExpression& reNatezenie()
{
    static const QRegularExpression r = wzorzec("^(\\d+(?:[.,]\\d+)?)\\s*(?:lx|lux)$");
    return r;
}

const std::vector<int>& standardoweMianowniki()
{
    static const std::vector<int> m{5,   10,  15,  20,  25,  30,  40,   50,   75,   100,  125,
                                    150, 200, 250, 300, 400, 500, 750, 1000, 2000, 2500, 5000};
    return m;
}

long long SkalaRysunku::mianownik() const
{
    // Clamping keeps llround in range; a non-finite ratio, such as one from a zero ptNaMetr, gives
    // 0.
    const double n = kPunktowNaMetr / ptNaMetr;
    return std::isfinite(n) ? std::llround(std::clamp(n, -1e15, 1e15)) : 0;
}

// ---- layers ----

std::vector<WarstwaRysunku> warstwyRysunkuZKategoria(const PdfRysunek& rysunek)
{
    // Sums shape and text counts over all pages into one row per layer, in first-seen order, with
    // indeks mapping each name to its row.
    std::vector<WarstwaRysunku> wynik;
    std::unordered_map<QString, std::size_t> indeks;
    const auto wpis = [&](const QString& nazwa) -> WarstwaRysunku& {
        auto [it, nowy] = indeks.try_emplace(nazwa, wynik.size());
        if (nowy)
            wynik.push_back(WarstwaRysunku{nazwa, 0, 0});
        return wynik[it->second];
    };
    for (const PdfStrona& s : rysunek.strony) {
        for (const auto& [nazwa, ile] : s.figurNaWarstwach())
            wpis(nazwa).figur += ile;
        for (const auto& [nazwa, ile] : s.tekstowNaWarstwach())
            wpis(nazwa).tekstow += ile;
    }
    return wynik;
}

std::optional<QString> domyslnaWarstwaObrysu(const QStringList& warstwy)
{
    // The first matching name in list order wins.
    for (const QString& w : warstwy)
        if (kWzWarstwaObszar().match(w).hasMatch())
            return w;
    return std::nullopt;
}

std::optional<QString> domyslnaWarstwaOpisu(const QStringList& warstwy)
{
    for (const QString& w : warstwy)
        if (kWzWarstwaDane().match(w).hasMatch())
            return w;
    return std::nullopt;
}

bool pdfMaWarstwePomieszczen(const QStringList& warstwy) { return domyslnaWarstwaObrysu(warstwy).has_value(); }

// ---- scale ----

std::optional<double> najlepszyPodzial(std::vector<double> pozycje, double wartosc)
{
    // Finds points per metre from the gaps between tick positions, where one gap stands for
    // wartosc metres, and snaps the result to the nearest standard denominator.
    if (pozycje.size() < 2)
        return std::nullopt;
    std::sort(pozycje.begin(), pozycje.end());
    std::vector<double> kept;
    // A position within 0.6 of the previously kept one counts as the same tick.
    for (double p : pozycje)
        if (kept.empty() || std::abs(p - kept.back()) > 0.6)
            kept.push_back(p);
    std::optional<int> najlepszy;
    double najmniejszyBlad = 0.04;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        const double d = kept[i + 1] - kept[i];
        // Gaps under 8 are too short to measure, and NaN fails this test as well.
        if (!(d >= 8))
            continue;
        const double p = d / wartosc;
        if (!(p >= 0.3 && p <= 20000))
            continue;
        for (int n : standardoweMianowniki()) {
            // Relative error of the implied denominator against each standard one: if
            // kPunktowNaMetr / p is 98, the error is 2% against 100 and about 31% against 75. Only
            // errors below 4% count, and the smallest over all gaps and denominators wins.
            const double e = std::abs(kPunktowNaMetr / p - n) / n;
            if (e < najmniejszyBlad) {
                najmniejszyBlad = e;
                najlepszy = n;
            }
        }
    }
    if (!najlepszy)
        return std::nullopt;
    // The result is snapped to the standard denominator rather than taken from the measured gap.
    return kPunktowNaMetr / *najlepszy;
}

std::optional<SkalaRysunku> skalaZPodzialki(const PdfStrona& strona)
{
    // Labels such as "5 m" or "2,5 m", with at most four digits before the separator and three
    // after it.
    static const QRegularExpression reEtykieta = wzorzec("^(\\d{1,4}(?:[.,]\\d{1,3})?)\\s*m$");
    std::vector<const PdfTekst*> etykiety;
    for (const PdfTekst& t : strona.teksty)
        if (pasujeXref(t.warstwa) && reEtykieta.match(t.tekst.trimmed()).hasMatch())
            etykiety.push_back(&t);
    if (etykiety.empty())
        return std::nullopt;
    struct Odcinek {
        double x0, y0, x1, y1;
    };
    std::vector<Odcinek> odcinki;
    for (const PdfKsztalt& k : strona.ksztalty) {
        if (!pasujeXref(k.warstwa))
            continue;
        // Only two-point paths on the xref layer count as bar or tick segments.
        for (const auto& s : k.sciezki)
            if (s.size() == 4)
                odcinki.push_back({s[0], s[1], s[2], s[3]});
    }
    if (odcinki.empty())
        return std::nullopt;
    for (const PdfTekst* t : etykiety) {
        const QString tekst = t->tekst.trimmed();
        const double v = liczbaZPrzecinkiem(reEtykieta.match(tekst).captured(1));
        if (!(v > 0))
            continue;
        std::vector<double> wPoprzek, wzdluz;
        for (const Odcinek& o : odcinki) {
            const double dx = std::abs(o.x1 - o.x0), dy = std::abs(o.y1 - o.y0);
            // Near-vertical ticks whose midpoint lies within 30 of the label's height give x
            // positions along a horizontal bar. Near-horizontal ticks near the label's x give y
            // positions along a vertical bar.
            if (dx < 0.9 && dy >= 1 && dy <= 400 && std::abs((o.y0 + o.y1) / 2 - t->y) <= 30)
                wPoprzek.push_back((o.x0 + o.x1) / 2);
            if (dy < 0.9 && dx >= 1 && dx <= 400 && std::abs((o.x0 + o.x1) / 2 - t->x) <= 30)
                wzdluz.push_back((o.y0 + o.y1) / 2);
        }
        std::optional<double> s = najlepszyPodzial(wPoprzek, v);
        if (!s)
            s = najlepszyPodzial(wzdluz, v);
        // Without usable ticks, the longest horizontal segment of at least 8 near the label's
        // height is taken as the bar itself and measured from 0 to its length.
        if (!s) {
            double najdluzszy = -1;
            for (const Odcinek& o : odcinki) {
                const double dy = std::abs(o.y1 - o.y0);
                const double dl = std::hypot(o.x1 - o.x0, o.y1 - o.y0);
                if ((dy < 0.9 || dy == 0) && dl >= 8 && std::abs((o.y0 + o.y1) / 2 - t->y) <= 30 && dl > najdluzszy)
                    najdluzszy = dl;
            }
            if (najdluzszy > 0)
                s = najlepszyPodzial({0.0, najdluzszy}, v);
        }
        // The first label that yields a scale decides, and the source text names that label and
        // its layer.
        if (s)
            return SkalaRysunku{*s, QStringLiteral("podziałka ") + tekst + QStringLiteral(" na ")
                                        + (t->warstwa.isEmpty() ? QStringLiteral("warstwie") : t->warstwa)};
    }
    return std::nullopt;
}

std::optional<SkalaRysunku> skalaZTabelki(const PdfStrona& strona)
{
    // The denominator is read whole: "1:999999" is no 1:99999 scale.
    static const QRegularExpression re = wzorzec("1\\s*:\\s*(\\d{1,5})(?!\\d)", QRegularExpression::NoPatternOption);
    const auto szukaj = [&](bool tylkoXref) -> std::optional<SkalaRysunku> {
        for (const PdfTekst& t : strona.teksty) {
            if (tylkoXref && !pasujeXref(t.warstwa))
                continue;
            auto it = re.globalMatch(t.tekst);
            while (it.hasNext()) {
                const int n = it.next().captured(1).toInt();
                // Example: "1:100" gives kPunktowNaMetr / 100, while 1:1 is skipped and the search
                // goes on.
                if (n > 1)
                    return SkalaRysunku{kPunktowNaMetr / n, QStringLiteral("tabelka 1:") + QString::number(n)};
            }
        }
        return std::nullopt;
    };
    // Texts on the xref layer are tried first, then every text on the page.
    if (auto s = szukaj(true))
        return s;
    return szukaj(false);
}

std::optional<SkalaRysunku> znajdzSkale(const PdfStrona& strona)
{
    // A scale bar takes precedence over a written ratio.
    if (auto s = skalaZPodzialki(strona))
        return s;
    return skalaZTabelki(strona);
}

// ---- outlines ----

Wspolrzedne oczyscWielokat(const std::vector<float>& sciezka)
{
    Wspolrzedne w;
    w.reserve(sciezka.size());
    for (std::size_t i = 0; i + 1 < sciezka.size(); i += 2) {
        const double x = sciezka[i], y = sciezka[i + 1];
        const std::size_t n = w.size();
        // Consecutive points within 0.01 of each other collapse into one.
        if (n >= 2 && std::abs(x - w[n - 2]) < 0.01 && std::abs(y - w[n - 1]) < 0.01)
            continue;
        w.push_back(x);
        w.push_back(y);
    }
    // Trailing points equal to the first are dropped, so a rectangle from re, five points ending
    // at its start, becomes four vertices.
    while (w.size() >= 4 && std::abs(w[w.size() - 2] - w[0]) <= 0.01 && std::abs(w[w.size() - 1] - w[1]) <= 0.01) {
        w.pop_back();
        w.pop_back();
    }
    return w;
}

// Example: "P2" against "P10": the runs "P" match, then "2" is shorter than "10" once leading
// zeros are removed, so the result is -1. "007" and "7" compare equal as runs, and letters compare
// case-insensitively.
int porownajNaturalnie(const QString& a, const QString& b)
{
    // Runs of digits and of other characters; digit runs compare as whole numbers of any length.
    const auto cyfra = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const auto run = [&](const QString& t, qsizetype& i) {
        const qsizetype od = i;
        const bool cyfry = cyfra(t[i]);
        while (i < t.size() && cyfra(t[i]) == cyfry)
            ++i;
        return QStringView(t).mid(od, i - od);
    };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView ra = run(a, i), rb = run(b, j);
        if (cyfra(ra[0]) && cyfra(rb[0])) {
            qsizetype za = 0, zb = 0;
            // Leading zeros are skipped but the final digit is kept, so "00" compares as "0".
            while (za + 1 < ra.size() && ra[za] == QLatin1Char('0'))
                ++za;
            while (zb + 1 < rb.size() && rb[zb] == QLatin1Char('0'))
                ++zb;
            const QStringView na = ra.mid(za), nb = rb.mid(zb);
            if (na.size() != nb.size())
                return na.size() < nb.size() ? -1 : 1;
            if (const int c = na.compare(nb); c != 0)
                return c < 0 ? -1 : 1;
            continue;
        }
        if (const int c = ra.toString().toLower().compare(rb.toString().toLower()); c != 0)
            return c < 0 ? -1 : 1;
    }
    const bool resztaA = i < a.size(), resztaB = j < b.size();
    // When all runs are equal, the string with characters left over sorts later.
    return resztaA == resztaB ? 0 : (resztaA ? 1 : -1);
}

// ---- extraction ----

ImportPomieszczen zRysunku(const PdfRysunek& rysunek, int kolorDomyslny, int64_t licznik,
                           const std::optional<QString>& warstwaObrysu, const std::optional<QString>& warstwaOpisu)
{
    ImportPomieszczen wynik;
    const QStringList warstwy = warstwyWszystkich(rysunek);
    const QSet<QString> zbior(warstwy.begin(), warstwy.end());
    // These are only messages; the import still runs with whatever layers match.
    if (warstwy.isEmpty()) {
        wynik.komunikaty << QStringLiteral("PDF nie ma warstw (skan albo wydruk „spłaszczony”) — nie ma czego zaimportować");
    } else if (warstwaObrysu && !zbior.contains(*warstwaObrysu)) {
        wynik.komunikaty << QStringLiteral("Wybranej warstwy obrysu „") + *warstwaObrysu
                + QStringLiteral("” nie ma w tym PDF-ie — wybierz inną warstwę");
    } else if (!warstwaObrysu && !pdfMaWarstwePomieszczen(warstwy)) {
        wynik.komunikaty << QStringLiteral("Nie ma warstwy obrysów pomieszczeń (*_pomieszczenia_obszar) — są tylko: ")
                + warstwy.mid(0, 6).join(QStringLiteral(", ")) + QStringLiteral("…");
    }
    if (warstwaOpisu && !zbior.contains(*warstwaOpisu))
        wynik.komunikaty << QStringLiteral("Wybranej warstwy opisu „") + *warstwaOpisu
                + QStringLiteral("” nie ma w tym PDF-ie — obrysy wejdą bez numerów i nazw");

    const auto naObrysie = [&](const QString& w) {
        // An explicitly chosen layer is matched by its exact name; otherwise the outline pattern
        // is used.
        return warstwaObrysu ? w == *warstwaObrysu : kWzWarstwaObszar().match(w).hasMatch();
    };
    // One timestamp is shared by every room of this import.
    const qint64 teraz = QDateTime::currentMSecsSinceEpoch();
    long long figur = 0;
    for (const PdfStrona& strona : rysunek.strony) {
        const std::optional<SkalaRysunku> skala = znajdzSkale(strona);
        // The first page with a scale sets the reported scale, but the areas below use each page's
        // own scale.
        if (skala && !wynik.skala)
            wynik.skala = skala;
        std::vector<Kandydat> kandydaci;
        for (const PdfKsztalt& k : strona.ksztalty) {
            // Paths ended without painting (operator n) are not outlines, and a polygon needs
            // three distinct vertices.
            if (k.operatorMalowania == QLatin1String("n") || !naObrysie(k.warstwa))
                continue;
            for (const auto& s : k.sciezki) {
                Wspolrzedne w = oczyscWielokat(s);
                if (w.size() >= 6)
                    kandydaci.push_back(Kandydat{std::move(w), 0, {}});
            }
        }
        if (kandydaci.empty())
            continue;
        // Counted before the area filters, so the messages can tell a building-only layer from an
        // empty one.
        figur += static_cast<long long>(kandydaci.size());
        const double polowa = 0.5 * strona.szerokosc * strona.wysokosc;
        std::size_t najwiekszy = 0;
        for (std::size_t i = 0; i < kandydaci.size(); ++i) {
            const double pole = poleWielokata(kandydaci[i].pts);
            // A figure with a coordinate that is no number has no area and is never kept.
            kandydaci[i].pole = std::isfinite(pole) ? pole : -1;
            if (kandydaci[i].pole > kandydaci[najwiekszy].pole)
                najwiekszy = i;
        }
        // A largest polygon covering more than 35% of the page is taken as the building outline;
        // on a 600 × 800 page that threshold is 168000. Only candidates whose centre lies inside
        // it are then kept, along with the outline itself.
        const bool budynek = kandydaci[najwiekszy].pole > 0.35 * strona.szerokosc * strona.wysokosc;
        std::vector<Kandydat> zachowane;
        for (std::size_t i = 0; i < kandydaci.size(); ++i) {
            Kandydat& k = kandydaci[i];
            // Areas below 20 or above half the page (240000 on a 600 × 800 page) are dropped,
            // which also removes a building outline that large.
            if (!(k.pole >= 20 && k.pole <= polowa))
                continue;
            k.srodek = srodekWielokata(k.pts);
            if (i == najwiekszy || !budynek || punktWWielokacie(kandydaci[najwiekszy].pts, k.srodek.x, k.srodek.y, 1))
                zachowane.push_back(k);
        }
        const std::vector<Etykieta> etykiety = blokiEtykiet(strona, warstwaOpisu);
        const IndeksEtykiet indeks(etykiety);
        struct Gotowy {
            Kandydat k;
            const Etykieta* e;
        };
        std::vector<Gotowy> gotowe;
        gotowe.reserve(zachowane.size());
        for (Kandydat& k : zachowane) {
            // indeks.dla gives an optional index into etykiety for the label block matched to the
            // polygon.
            const auto e = indeks.dla(k.pts);
            gotowe.push_back({std::move(k), e ? &etykiety[*e] : nullptr});
        }
        // Rooms with a number come first, in natural number order. The rest are ordered by centre,
        // higher y first, then lower x, and stable_sort keeps page order for ties.
        std::stable_sort(gotowe.begin(), gotowe.end(), [](const Gotowy& a, const Gotowy& b) {
            const bool na = a.e && !a.e->numer.isEmpty(), nb = b.e && !b.e->numer.isEmpty();
            if (na != nb)
                return na;
            if (na)
                return porownajNaturalnie(a.e->numer, b.e->numer) < 0;
            if (a.k.srodek.y != b.k.srodek.y)
                return a.k.srodek.y > b.k.srodek.y;
            return a.k.srodek.x < b.k.srodek.x;
        });
        for (Gotowy& g : gotowe) {
            QStringList opis;
            ParametryPomieszczenia parametry;
            int kolor = kolorDomyslny;
            if (g.e) {
                if (!g.e->numer.isEmpty())
                    opis << g.e->numer;
                if (!g.e->nazwa.isEmpty())
                    opis << g.e->nazwa;
                parametry = g.e->parametry;
                // The colour follows the height parameter when one is present; otherwise it stays
                // the default.
                if (const auto hp = hpZParametrow(parametry))
                    kolor = static_cast<int>(kolorZWysokosci(*hp));
            }
            // The id is pre-incremented, so the first room gets licznik + 1.
            PomieszczenieImportowane p{
                Pomieszczenie(++licznik, strona.numer, std::move(g.k.pts), opis.join(QLatin1Char(' ')), kolor, teraz,
                              std::move(parametry)),
                std::nullopt};
            // Without a scale on this page, the room has no area in m².
            if (skala)
                p.poleM2 = poleWMetryKwadratowe(skala->ptNaMetr, g.k.pole);
            wynik.pomieszczenia.push_back(std::move(p));
        }
    }

    if (!wynik.skala)
        wynik.komunikaty << QStringLiteral("Nie znaleziono skali (warstwa __xref_00 bez podziałki i bez tabelki 1:NN) "
                                           "— pomieszczenia da się dodać, ale bez pól w m²");
    long long bezOpisu = 0;
    for (const auto& p : wynik.pomieszczenia)
        if (p.pomieszczenie.oznaczenie.isEmpty())
            ++bezOpisu;
    if (bezOpisu > 0)
        wynik.komunikaty << odmiana(bezOpisu, "obrys", "obrysy")
                + QStringLiteral(" bez numeru i nazwy na rysunku — dostaną opis „pomieszczenie #id”");
    // Candidates existed but none survived the filters, so only a building outline was found.
    if (wynik.pomieszczenia.empty() && figur > 0)
        wynik.komunikaty << QStringLiteral("Warstwa obrysów zawiera tylko obrys budynku (") + odmiana(figur, "figura", "figury")
                + QStringLiteral(") — brak obrysów poszczególnych pomieszczeń");
    if (wynik.pomieszczenia.empty() && figur == 0)
        wynik.komunikaty << QStringLiteral("Na warstwie obrysów nie ma zamkniętych figur — brak czego importować");
    // An explicit choice is reported as given; otherwise the first pattern match is reported.
    wynik.warstwaObrysu = warstwaObrysu ? warstwaObrysu : domyslnaWarstwaObrysu(warstwy);
    wynik.warstwaOpisu = warstwaOpisu ? warstwaOpisu : domyslnaWarstwaOpisu(warstwy);
    return wynik;
}

// ---- into the plan ----

bool skalaRozna(std::optional<double> skalaPlanu, const std::optional<SkalaRysunku>& skalaRysunku)
{
    // The scales differ when both exist, the plan's is positive and they are more than 0.5 pt/m
    // apart; a NaN drawing scale counts as different.
    return skalaPlanu && *skalaPlanu > 0 && skalaRysunku && !(std::abs(*skalaPlanu - skalaRysunku->ptNaMetr) <= 0.5);
}

std::optional<double> skalaPoImporcie(std::optional<double> skalaPlanu, const std::optional<SkalaRysunku>& skalaRysunku,
                                      bool uzyjSkaliRysunku)
{
    // With no drawing scale, the plan's is kept. A plan without a usable scale takes the
    // drawing's. Otherwise the drawing's scale replaces the plan's only when they differ and the
    // user asked for it.
    if (!skalaRysunku)
        return skalaPlanu;
    if (!skalaPlanu || !(*skalaPlanu > 0))
        return skalaRysunku->ptNaMetr;
    return skalaRozna(skalaPlanu, skalaRysunku) && uzyjSkaliRysunku ? skalaRysunku->ptNaMetr : *skalaPlanu;
}

QString tekstZamianySkali(double skalaPlanu, const SkalaRysunku& skalaRysunku)
{
    // The plan's value is wrapped in a SkalaRysunku to reuse the rounding in mianownik.
    const SkalaRysunku obecna{skalaPlanu, {}};
    return QStringLiteral("Użyj skali rysunku (1:%1) zamiast obecnej (1:%2)")
        .arg(skalaRysunku.mianownik())
        .arg(obecna.mianownik());
}

std::vector<Pomieszczenie> pomieszczeniaDoPlanu(const ImportPomieszczen& wynik, int64_t licznik, int64_t ts)
{
    std::vector<Pomieszczenie> r;
    r.reserve(wynik.pomieszczenia.size());
    for (const auto& p : wynik.pomieszczenia) {
        const Pomieszczenie& z = p.pomieszczenie;
        // Each room gets a fresh id, counting up from licznik + 1, and the given timestamp;
        // everything else is copied.
        r.emplace_back(++licznik, z.page, z.pts, z.oznaczenie, z.rgb, ts, z.parametry);
    }
    return r;
}

int pomieszczenNaStronachImportu(const QList<Pomieszczenie>& planu, const ImportPomieszczen& wynik)
{
    // Counts the plan rooms that are already on any page this import touches.
    QSet<int> strony;
    for (const auto& p : wynik.pomieszczenia)
        strony.insert(p.pomieszczenie.page);
    int n = 0;
    for (const auto& p : planu)
        if (strony.contains(p.page))
            ++n;
    return n;
}

PodsumowanieImportu podsumowanieImportu(const ImportPomieszczen& wynik, int juzNaStronach)
{
    PodsumowanieImportu p;
    if (wynik.skala)
        p.skala = QStringLiteral("Skala: 1:") + QString::number(wynik.skala->mianownik()) + QStringLiteral(" (")
            + QString::number(wynik.skala->ptNaMetr, 'f', 1) + QStringLiteral(" pt/m, źródło: ") + wynik.skala->zrodlo
            + QLatin1Char(')');
    else
        p.skala = QStringLiteral("Skala: nie odczytana — obrysy wejdą, ale bez pól w m²");
    p.warstwy = QStringLiteral("Warstwy: obrys „") + wynik.warstwaObrysu.value_or(QStringLiteral("—"))
        + QStringLiteral("”, opis „") + wynik.warstwaOpisu.value_or(QStringLiteral("—")) + QStringLiteral("”");
    const auto n = static_cast<long long>(wynik.pomieszczenia.size());
    p.obrysy = QStringLiteral("Obrysy: ") + QString::number(n);
    if (wynik.skala) {
        double suma = 0;
        // A room without an area adds 0 to the total.
        for (const auto& r : wynik.pomieszczenia)
            suma += r.poleM2.value_or(0);
        p.obrysy += QStringLiteral(" · razem ") + QString::number(suma, 'f', 2) + QStringLiteral(" m²");
    }
    if (juzNaStronach > 0)
        p.obrysy += QStringLiteral(" · na tej stronie jest już ") + QString::number(juzNaStronach);
    for (const auto& r : wynik.pomieszczenia) {
        QString linia = r.pomieszczenie.opis() + QStringLiteral(" — ");
        if (r.poleM2)
            linia += QString::number(*r.poleM2, 'f', 2) + QStringLiteral(" m², ");
        linia += QString::number(r.pomieszczenie.liczbaWierzcholkow()) + QStringLiteral(" wierzch.");
        p.lista << linia;
    }
    p.ostrzezenia = wynik.komunikaty;
    p.przycisk = QStringLiteral("Importuj ") + QString::number(n);
    return p;
}

QString komunikatPoImporcie(const ImportPomieszczen& wynik, const QString& nazwaPliku)
{
    return QStringLiteral("Zaimportowano ") + odmiana(static_cast<long long>(wynik.pomieszczenia.size()), "obrys", "obrysy")
        + QStringLiteral(" z „") + nazwaPliku + QStringLiteral("”")
        + (wynik.skala ? QString() : QStringLiteral(" (bez skali — brak pól w m²)"));
}

ZakresRysunku zakresImportu(const std::optional<QString>& warstwaObrysu)
{
    // Shapes are kept only on the outline layer (chosen, or matched by pattern) and on the xref
    // layer where the scale bar lies; the true keeps texts on every layer.
    return ZakresRysunku{[warstwaObrysu](const QString& w) {
                             return (warstwaObrysu ? w == *warstwaObrysu : kWzWarstwaObszar().match(w).hasMatch())
                                 || pasujeXref(w);
                         },
                         true};
}

ImportPomieszczen importujPomieszczenia(std::string bajty)
{
    const auto rysunek = wczytajRysunekPdf(std::move(bajty), zakresImportu());
    // An unreadable file yields an empty result with one message.
    if (!rysunek) {
        ImportPomieszczen wynik;
        wynik.komunikaty << QStringLiteral("To nie jest PDF albo plik jest uszkodzony");
        return wynik;
    }
    // Ids start at 1 because the counter starts at 0.
    return zRysunku(*rysunek, kKolorPomieszczeniaDomyslny, 0);
}

} // namespace kelvaro::drawing
