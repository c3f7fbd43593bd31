/*
 * Builds one lighting-measurement protocol worksheet: a contractor and object head, then for each
 * room a summary row, a ten-column grid of measured points and a closing row, then a legend, a
 * closing verdict sentence, the measurement date and an end marker. tablicaPomiarow sorts each
 * room's points into rows of ten by the digits of their numbers. Every evaluating cell gets both a
 * formula and a result computed here with the same rules, including zaokraglijExcel for ROUND, so
 * the sheet shows correct values even without recalculation. dopiszProtokol tallies the OK and SPR
 * verdicts while writing the rooms and hands the counts to wynikZdaniaOceny for the closing
 * sentence.
 */
#include "app/reports/xlsx_protokoly.h"

#include "app/reports/xlsx_formuly.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t tloNaglowka = 0xFFCCFFFF;
constexpr uint32_t tloPaska = 0xFFD9E2F3;
// Column indexes are 0-based, so kolA..kolK cover the eleven table columns A to K that every
// bordered row spans.
constexpr int kolA = 0, kolB = 1, kolC = 2, kolD = 3, kolE = 4, kolF = 5, kolG = 6, kolH = 7, kolI = 8,
              kolJ = 9, kolK = 10;
// Above this many table rows per room, rows without points are no longer listed.
constexpr long long maksPustychWierszy = 1000;

const QString tekstNieSpelnia = QStringLiteral(
    "Pomierzone natężenie oświetlenia nie spełnia wymagań określonych w normie. Równomierność natężenia "
    "oświetlenia nie jest zachowana.");
const QString tekstUzupelnij = QStringLiteral("Uzupełnij Ezał (wymagane natężenie) — ocena i to zdanie wyliczą się same.");
const QString tekstSpelnia = QStringLiteral(
    "Pomierzone natężenie oświetlenia spełnia wymagania określone w normie. Równomierność natężenia "
    "oświetlenia jest zachowana.");
const QString tekstNieWszystkie = QStringLiteral("Nie wszystkie pomieszczenia spełniają wymagania.");
const QString tekstWystepuja = QStringLiteral("Występują pomieszczenia niespełniające wymagań.");
const QString trescAwaryjnego = QStringLiteral(
    "ykonane oświetlenie awaryjne ewakuacyjne zgodnie z PN-EN 1838:2005 zapewnia na drogach ewakuacji średnie "
    "natężenie oświetlenia na podłodze wzdłuż środkowej linii drogi ewakuacyjnej nie mniejsze niż 1 lx, a na "
    "centralnym pasie drogi, obejmującym nie mniej niż połowę szerokości drogi co najmniej 50 % podanej "
    "wartości. W przestrzeni open-space traktowanej jako przestrzeń otwarta natężenie oświetlenia nie mniejsze "
    "niż 0,5 lx na poziomie podłogi z wyjątkiem obwodowego pasa o szerokości 0,5. Oświetlenie awaryjne "
    "załącza się w czasie krótszym niż 2 sek po zaniku zasilania i oświetlenia podstawowego. Równomierność "
    "natężenia oświetlenia Emax/Emin wynosi <=40");
// tekstReszty and tekstZgodnosci share one body text that starts mid-word, so each supplies its
// own leading "w" or "W".
const QString tekstReszty = QStringLiteral(" W pozostałych pomieszczeniach w") + trescAwaryjnego;
const QString tekstZgodnosci = QStringLiteral("W") + trescAwaryjnego + u'.';

// Per-row style choices for obramujWiersz; the three column sets pick a number format per column,
// and a column in more than one set takes two decimals before one decimal before whole numbers.
struct OpcjeWiersza {
    bool gora = true;
    bool kreski = false;
    bool pogrubienie = false;
    std::optional<uint32_t> tlo;
    bool zawijaj = false;
    int obrotA = 0;
    double rozmiarA = 10;
    std::set<int> dwaMiejsca, jednoMiejsce, calkowite;
};

// The number format comes from the first true flag of dwaMiejsca, jednoMiejsce and calkowite, in
// that order; with none set it is "General".
StylKomorki komorkaTabeli(bool dol, bool gora, bool lewo, bool prawo, bool pogrubienie = false,
                          double rozmiar = 10, int obrot = 0, std::optional<uint32_t> tlo = {},
                          bool zawijaj = false, bool dwaMiejsca = false, bool jednoMiejsce = false,
                          bool calkowite = false)
{
    StylKomorki s;
    s.dol = dol;
    s.gora = gora;
    s.lewo = lewo;
    s.prawo = prawo;
    s.pogrubienie = pogrubienie;
    s.rozmiar = rozmiar;
    s.obrot = obrot;
    s.tlo = tlo;
    s.zawijaj = zawijaj;
    s.format = dwaMiejsca ? QStringLiteral("0.00")
               : jednoMiejsce ? QStringLiteral("0.0")
               : calkowite   ? QStringLiteral("0")
                             : QStringLiteral("General");
    return s;
}

OpcjeWiersza opcje(bool gora, bool kreski = false, bool pogrubienie = false, std::optional<uint32_t> tlo = {},
                    bool zawijaj = false, int obrotA = 0, double rozmiarA = 10)
{
    OpcjeWiersza o;
    o.gora = gora;
    o.kreski = kreski;
    o.pogrubienie = pogrubienie;
    o.tlo = tlo;
    o.zawijaj = zawijaj;
    o.obrotA = obrotA;
    o.rozmiarA = rozmiarA;
    return o;
}

// Styles columns A to K of row r; with kreski every cell gets side borders, otherwise only the
// outer edges of A and K do. The rotation and font size in the options apply to column A only;
// other columns stay at 0 and 10.
void obramujWiersz(Arkusz& a, int r, bool dol, const OpcjeWiersza& o = OpcjeWiersza())
{
    for (int c = kolA; c <= kolK; ++c) {
        const bool lewo = o.kreski || c == kolA;
        const bool prawo = o.kreski || c == kolK;
        a.styl(r, c, komorkaTabeli(dol, o.gora, lewo, prawo, o.pogrubienie, c == kolA ? o.rozmiarA : 10,
                                   c == kolA ? o.obrotA : 0, o.tlo, o.zawijaj, o.dwaMiejsca.count(c) > 0,
                                   o.jednoMiejsce.count(c) > 0, o.calkowite.count(c) > 0));
    }
}

StylKomorki zwykly(bool pogrubienie = false, const QString& format = QStringLiteral("General"), bool srodek = false)
{
    StylKomorki s;
    s.pogrubienie = pogrubienie;
    s.format = format;
    s.wysrodkuj = srodek;
    return s;
}

// A computed cell result: a number or a text (the spreadsheet's error texts included).
using Wynik = std::variant<double, QString>;

bool jestTekst(const Wynik& w) { return std::holds_alternative<QString>(w); }

QString tekstPunktu(const QString& numer) { return numer; }

} // namespace

// The third value is Rzał: above 1 (OAW, 40) it caps Emax/Emin, at or below 1 it is the minimum
// Emin/Emax. The last two are the decimals for Emax/Emin and for their ratio.
std::optional<TypProtokolu> typProtokolu(const QString& typ)
{
    if (typ == QLatin1String("OOG"))
        return TypProtokolu{typ, QStringLiteral("Pomiar natężenia ośw. OGÓLNEGO wg PN-EN 12464-1:2012"), 0.6, 0, 2};
    if (typ == QLatin1String("OAW"))
        return TypProtokolu{typ, QStringLiteral("Pomiar natężenia ośw. AWARYJNEGO wg PN-EN 1838:2005"), 40.0, 1, 1};
    if (typ == QLatin1String("OOZ"))
        return TypProtokolu{typ, QStringLiteral("Pomiar natężenia ośw. ZEWNĘTRZNEGO wg PN-EN 12464-2:2008"), 0.4, 0, 2};
    return std::nullopt;
}

// Places a point by the digits of its number: "P23" gives 23, row key 20, column +3. A number
// without digits uses its 1-based position in the list. When that cell is taken, rows 20, 30, …,
// 110 are searched for the first free column; a point that finds none is dropped.
std::vector<WierszPomiarow> tablicaPomiarow(const std::vector<PomiarProtokolu>& pomiary)
{
    std::map<long long, WierszPomiarow> wiersze;
    for (size_t i = 0; i < pomiary.size(); ++i) {
        const auto& p = pomiary[i];
        QString cyfry;
        for (QChar ch : p.numer)
            if (ch >= u'0' && ch <= u'9')
                cyfry.append(ch);
        bool ok = false;
        long long n = cyfry.isEmpty() ? static_cast<long long>(i + 1) : cyfry.toLongLong(&ok);
        if (!cyfry.isEmpty() && !ok)
            n = 999999999999LL; // beyond any real numbering: the last rows
        n = std::clamp(n, 0LL, 999999999999LL);
        const long long klucz = n - n % 10;
        int kolumna = static_cast<int>(n % 10);
        long long wiersz = klucz;
        // Indexing the map here may create an empty row; the erase_if below removes any row that
        // stayed empty.
        bool wolne = !wiersze[klucz].kolumny[kolumna];
        for (int k = 0; !wolne && k < 10; ++k) {
            wiersz = klucz + 10LL * k;
            auto& w = wiersze[wiersz];
            w.klucz = wiersz;
            for (int c = 0; c < 10 && !wolne; ++c) {
                if (!w.kolumny[c]) {
                    kolumna = c;
                    wolne = true;
                }
            }
        }
        if (!wolne)
            continue;
        auto& w = wiersze[wiersz];
        w.klucz = wiersz;
        w.kolumny[kolumna] = p;
    }
    std::erase_if(wiersze, [](const auto& kv) {
        return std::none_of(kv.second.kolumny.begin(), kv.second.kolumny.end(), [](const auto& k) { return k.has_value(); });
    });
    // A room without points still gets one empty row, keyed 0, so its grid and formulas keep their
    // shape.
    if (wiersze.empty())
        return {WierszPomiarow{}};
    const long long od = wiersze.begin()->first, doK = wiersze.rbegin()->first;
    std::vector<WierszPomiarow> wynik;
    // Keys 0 and 30 span four rows (0, 10, 20, 30), and the gaps are filled with empty rows. Once
    // the span exceeds maksPustychWierszy rows, only the occupied rows are listed.
    if ((doK - od) / 10 + 1 > maksPustychWierszy) {
        for (auto& [k, w] : wiersze)
            wynik.push_back(w);
        return wynik;
    }
    for (long long k = od; k <= doK; k += 10) {
        const auto it = wiersze.find(k);
        wynik.push_back(it != wiersze.end() ? it->second : WierszPomiarow{k, {}});
    }
    return wynik;
}

// Splits a long text into quoted pieces joined by "&". Each cut prefers the last ". " within the
// first 200 characters and keeps the period with the earlier piece; failing that it cuts at the
// last space, then hard at 200. Double quotes are doubled inside each literal.
QString literalExcela(const QString& tekst)
{
    const auto literal = [](QString t) { return u'"' + t.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    if (tekst.size() <= 200)
        return literal(tekst);
    QStringList kawalki;
    QString reszta = tekst;
    while (reszta.size() > 200) {
        qsizetype i = reszta.lastIndexOf(QLatin1String(". "), 200);
        qsizetype dl;
        if (i >= 1) {
            dl = i + 1;
        } else {
            i = reszta.lastIndexOf(u' ', 200);
            dl = i >= 1 ? i : 200;
        }
        kawalki.append(literal(reszta.left(dl)));
        reszta = reszta.mid(dl);
    }
    kawalki.append(literal(reszta));
    return kawalki.join(u'&');
}

// The formulas count the verdicts in column K. For OAW, no OK at all comes first; for the others,
// any SPR comes first. wynikZdaniaOceny must give the same branches so the cached result matches
// the formula.
QString zdanieOceny(const QString& typ)
{
    if (typ == QLatin1String("OAW"))
        return QStringLiteral("IF(COUNTIF(K:K,\"OK\")=0,%1,IF(COUNTIF(K:K,\"SPR\")>0,%2&CHAR(10)&%3,%4))")
            .arg(literalExcela(tekstNieWszystkie), literalExcela(tekstWystepuja), literalExcela(tekstReszty),
                 literalExcela(tekstZgodnosci));
    return QStringLiteral("IF(COUNTIF(K:K,\"SPR\")>0,%1,IF(COUNTIF(K:K,\"OK\")=0,\"%2\",%3))")
        .arg(literalExcela(tekstNieSpelnia), tekstUzupelnij, literalExcela(tekstSpelnia));
}

QString wynikZdaniaOceny(const QString& typ, int ileOk, int ileSpr)
{
    if (typ == QLatin1String("OAW")) {
        if (ileOk == 0)
            return tekstNieWszystkie;
        if (ileSpr > 0)
            return tekstWystepuja + u'\n' + tekstReszty;
        return tekstZgodnosci;
    }
    if (ileSpr > 0)
        return tekstNieSpelnia;
    if (ileOk == 0)
        return tekstUzupelnij;
    return tekstSpelnia;
}

QString wynikOpis(const QString& typ)
{
    return typ == QLatin1String("OAW")
               ? QStringLiteral("Prawidłowy OK gdy Emin >= Ezał oraz Emax/Emin <= Rzał; gdy nieprawidłowy SPR")
               : QStringLiteral("Prawidłowy OK gdy Emin >= Ezał oraz Emin/Emax >= Rzał; gdy nieprawidłowy SPR");
}

QString rownomiernoscOpis(const QString& typ)
{
    return typ == QLatin1String("OAW") ? QStringLiteral("Równomierność oświetlenia OK gdy <=40")
                                       : QStringLiteral("Równomierność oświetlenia OK gdy Emin/Emax >= Rzał");
}

double zaokraglijExcel(double x, int miejsca)
{
    if (!std::isfinite(x))
        return x;
    // Through 15 significant digits first, as the spreadsheet does, so 1.005 rounds to 1.01.
    const double y = QString::number(x, 'g', 15).toDouble();
    const double skala = std::pow(10.0, miejsca);
    const double s = std::abs(y) * skala;
    double r = std::floor(s);
    if (s - r >= 0.5 - 1e-9 * std::max(1.0, s))
        r += 1;
    return std::copysign(r / skala, y);
}

// 1900-01-01 gives 2. The date part alone is used, so the time of day never changes the serial.
double serialDaty(const QDate& data) { return static_cast<double>(QDate(1899, 12, 30).daysTo(data)); }

std::set<int> dopiszProtokol(Arkusz& a, std::optional<QDateTime> czasPomiaru,
                             const std::map<QString, double>& wymagane, const QString& typ,
                             const QString& naglowek, const QString& nazwaPlanu,
                             const std::vector<BlokProtokolu>& bloki, const QString& miernik,
                             const QString& wykonawca)
{
    // An unknown type code falls back to the OOG rules.
    const TypProtokolu t = typProtokolu(typ).value_or(*typProtokolu(QStringLiteral("OOG")));
    const bool oaw = t.typ == QLatin1String("OAW");
    std::set<int> grupy;

    a.szerokosc(kolA, 2.5);
    for (int c = kolB; c <= kolH; ++c)
        a.szerokosc(c, 8.0);
    for (int c = kolI; c <= 25; ++c)
        a.szerokosc(c, 9.14);

    // Head: object, type, plan; the contractor block at A1:D3.
    a.tekst(0, kolE, QStringLiteral("Obiekt: ") + naglowek);
    a.scal(0, kolE, 0, kolK);
    for (int c = kolE; c <= kolK; ++c)
        a.styl(0, c, komorkaTabeli(false, true, c == kolE, c == kolK, true));
    a.wysokosc(0, 18);
    a.tekst(1, kolE, t.tytul);
    a.scal(1, kolE, 1, kolK);
    for (int c = kolE; c <= kolK; ++c)
        a.styl(1, c, komorkaTabeli(false, false, c == kolE, c == kolK));
    a.wysokosc(1, 15.75);
    a.tekst(2, kolE, nazwaPlanu);
    a.scal(2, kolE, 2, kolK);
    // Gives row 2 its bottom border across A to K; the loop below then restyles E to K with
    // bottom, side and no top border.
    obramujWiersz(a, 2, true, opcje(false));
    for (int c = kolE; c <= kolK; ++c)
        a.styl(2, c, komorkaTabeli(true, false, c == kolE, c == kolK));
    a.wysokosc(2, 12.75);
    a.scal(0, kolA, 2, kolD);
    if (!wykonawca.trimmed().isEmpty())
        a.tekst(0, kolA, wykonawca);
    for (int r = 0; r <= 2; ++r)
        for (int c = kolA; c <= kolD; ++c)
            a.styl(r, c, komorkaTabeli(r == 2, r == 0, c == kolA, c == kolD, true, 10, 0, {}, true));

    // Columns B to D have no heading because A to D are merged into the room-name heading.
    const QString naglowki[] = {"Nazwa pomieszczenia", {}, {}, {}, "Ezał", "W.utrz.", "Rzał", "Emax", "Emin", "Emax/Emin", "WYNIK"};
    for (int c = kolA; c <= kolK; ++c)
        if (!naglowki[c].isEmpty())
            a.tekst(3, c, naglowki[c]);
    a.scal(3, kolA, 3, kolD);
    obramujWiersz(a, 3, true, opcje(true, true, true, tloNaglowka));
    a.wysokosc(3, 12.75);
    a.wysokosc(4, 4.5);

    int r = 5;
    int ileOk = 0, ileSpr = 0;
    for (const BlokProtokolu& blok : bloki) {
        const auto tablica = tablicaPomiarow(blok.pomiary);
        const int m = static_cast<int>(tablica.size());
        // r counts rows from 0, while formulas use 1-based references. With r=5 and three grid
        // rows, rr=6 and zakres is B8:K10: the grid rows below the room row and its heading row.
        const int rr = r + 1; // 1-based row of the room row
        const QString zakres = QStringLiteral("B%1:K%2").arg(rr + 2).arg(rr + 1 + m);

        // The room row with its evaluation.
        a.tekst(r, kolA, blok.etykieta);
        a.scal(r, kolA, r, kolD);
        const auto wym = wymagane.find(blok.etykieta);
        if (wym != wymagane.end())
            a.liczba(r, kolE, wym->second);
        else
            a.tekst(r, kolE, QString());
        a.liczba(r, kolF, 1);
        a.liczba(r, kolG, t.rzal);

        // Extremes cover only points with a finite value; points written as text are skipped here,
        // as MAX and MIN skip text cells.
        std::optional<double> maks, min;
        for (const auto& w : tablica)
            for (const auto& k : w.kolumny)
                if (k && k->wartosc && std::isfinite(*k->wartosc)) {
                    maks = std::max(maks.value_or(*k->wartosc), *k->wartosc);
                    min = std::min(min.value_or(*k->wartosc), *k->wartosc);
                }
        const double maksV = maks.value_or(0), minV = min.value_or(0);
        // An extreme of 0, including the case of no values, becomes "BR.POM.", mirroring the
        // IF(MAX(...)=0, ...) test in the formulas below.
        const Wynik h = maksV == 0 ? Wynik(QStringLiteral("BR.POM.")) : Wynik(zaokraglijExcel(maksV, t.miejscaE));
        const Wynik i = minV == 0 ? Wynik(QStringLiteral("BR.POM.")) : Wynik(zaokraglijExcel(minV, t.miejscaE));
        Wynik j = QStringLiteral("BR.POM.");
        if (!jestTekst(h) && !jestTekst(i) && std::get<double>(i) != 0)
            j = zaokraglijExcel(std::get<double>(h) / std::get<double>(i), t.miejscaJ);
        Wynik k = QStringLiteral("—");
        // Traces an OOG room with Ezał 300, Emax 500, Emin 320: J = ROUND(1.5625, 2) = 1.56, and
        // 1/1.56 ≈ 0.641 ≥ 0.6, with 320 ≥ 300, so OK. Without an Ezał entry the verdict is "—"
        // and counts toward neither tally.
        if (wym != wymagane.end()) {
            if (jestTekst(h) || jestTekst(i)) {
                k = QStringLiteral("BR.POM.");
            } else {
                // Column F (W.utrz.) is always written as 1, so dividing by 1.0 mirrors the E/F
                // term of the formula.
                const bool emin = std::get<double>(i) >= wym->second / 1.0;
                std::optional<bool> rownomiernosc;
                if (t.rzal > 1)
                    rownomiernosc = !jestTekst(j) && std::get<double>(j) <= t.rzal;
                else if (!jestTekst(j) && std::get<double>(j) != 0)
                    rownomiernosc = 1.0 / std::get<double>(j) >= t.rzal;
                // An unusable ratio (text or zero) gives "BŁĄD", as IFERROR does in the formula
                // when 1/J fails.
                if (!rownomiernosc)
                    k = QStringLiteral("BŁĄD");
                else
                    k = emin && *rownomiernosc ? QStringLiteral("OK") : QStringLiteral("SPR");
            }
        }
        if (k == Wynik(QStringLiteral("OK")))
            ++ileOk;
        if (k == Wynik(QStringLiteral("SPR")))
            ++ileSpr;
        const int d = t.miejscaE, q = t.miejscaJ;
        a.formula(r, kolH, {QStringLiteral("IF(MAX(%1)=0,\"BR.POM.\",ROUND(MAX(%1),%2))").arg(zakres).arg(d), h});
        a.formula(r, kolI, {QStringLiteral("IF(MIN(%1)=0,\"BR.POM.\",ROUND(MIN(%1),%2))").arg(zakres).arg(d), i});
        a.formula(r, kolJ, {QStringLiteral("IFERROR(ROUND(H%1/I%1,%2),\"BR.POM.\")").arg(rr).arg(q), j});
        a.formula(r, kolK,
                  {QStringLiteral("IFERROR(IF(E%1=\"\",\"—\",IF(OR(H%1=\"BR.POM.\",I%1=\"BR.POM.\"),\"BR.POM.\","
                                  "IF(AND(I%1>=E%1/F%1,IF(G%1>1,J%1<=G%1,1/J%1>=G%1)),\"OK\",\"SPR\"))),\"BŁĄD\")")
                       .arg(rr),
                   k});
        // OAW shows Emax, Emin and their ratio with one decimal. The other types show the extremes
        // as whole numbers and the ratio with two decimals, matching the ROUND digits of the
        // formulas.
        OpcjeWiersza o = opcje(true, true, true, {}, true);
        if (oaw)
            o.jednoMiejsce = {kolH, kolI, kolJ};
        else {
            o.calkowite = {kolH, kolI};
            o.dwaMiejsca = {kolJ};
        }
        obramujWiersz(a, r, true, o);
        a.wysokosc(r, 25);

        // Column heads of the table.
        static const QString plusy[10] = {QStringLiteral("+0"), QStringLiteral("+1"), QStringLiteral("+2"),
                                          QStringLiteral("+3"), QStringLiteral("+4"), QStringLiteral("+5"),
                                          QStringLiteral("+6"), QStringLiteral("+7"), QStringLiteral("+8"),
                                          QStringLiteral("+9")};
        a.tekst(r + 1, kolA, QStringLiteral("ID"));
        for (int c = 0; c < 10; ++c)
            a.tekst(r + 1, kolB + c, plusy[c]);
        obramujWiersz(a, r + 1, true);
        a.wysokosc(r + 1, 12.75);

        for (int w = 0; w < m; ++w) {
            const int wr = r + 2 + w;
            // The row key is zero-padded to three digits (20 → "020"); longer keys are written in
            // full.
            a.tekst(wr, kolA, QStringLiteral("%1").arg(tablica[w].klucz, 3, 10, QChar(u'0')));
            for (int c = 0; c < 10; ++c) {
                const auto& p = tablica[w].kolumny[c];
                if (!p)
                    continue;
                // A point without a finite value is written as its number text, so it stays
                // visible but is ignored by MAX and MIN.
                if (p->wartosc && std::isfinite(*p->wartosc))
                    a.liczba(wr, kolB + c, *p->wartosc);
                else
                    a.tekst(wr, kolB + c, tekstPunktu(p->numer));
            }
            // Grid rows have no top border, and column A is rotated 90° in size 8; every second
            // row gets the band colour.
            OpcjeWiersza ow = opcje(false, false, false, {}, false, 90, 8);
            if (w % 2 == 1)
                ow.tlo = tloPaska;
            obramujWiersz(a, wr, false, ow);
            a.wysokosc(wr, 18);
        }
        const int zamkniecie = r + 2 + m;
        a.tekst(zamkniecie, kolA, QStringLiteral("X"));
        obramujWiersz(a, zamkniecie, true, opcje(false, false, false, {}, false, 90));
        a.wysokosc(zamkniecie, 8.25);
        // Returns 1-based rows from the grid heading through the closing "X" row for grouping; the
        // room row stays outside the group.
        for (int g = r + 1; g <= zamkniecie; ++g)
            grupy.insert(g + 1);
        r = zamkniecie + 1;
    }

    // Legend.
    const int poBlokach = r;
    r += 2;
    const std::pair<QString, QString> legenda[] = {
        {"W.utrz.", "Współczynnik utrzymania; dla pomiarów kontrolnych 5-cio letnich wpisać 1"},
        {"Rzał", "Równomierność oświetlenia wymagana wg PN"},
        {"Emax [lx]", "Maksymalne natężenie oświetlenia wyliczone z pomiarów"},
        {"Emin [lx]", "Minimalne natężenie oświetlenia wyliczone z pomiarów"},
        {"Emax/Emin", rownomiernoscOpis(t.typ)},
        {"WYNIK", wynikOpis(t.typ)},
        {"MIERNIK", "Pomiar wykonano urządzeniem:"},
    };
    for (const auto& [etykieta, opis] : legenda) {
        a.tekst(r, kolA, etykieta);
        a.scal(r, kolA, r, kolB);
        a.tekst(r, kolC, opis);
        a.styl(r, kolA, zwykly(true));
        a.styl(r, kolC, zwykly());
        if (etykieta == QLatin1String("MIERNIK")) {
            a.tekst(r, kolG, miernik);
            a.styl(r, kolG, zwykly(true));
        }
        ++r;
    }
    ++r;
    const int ocena = r;
    // The cached sentence is derived from the verdict counts gathered over all rooms, so it must
    // be computed after the block loop.
    a.formula(ocena, kolA, {zdanieOceny(t.typ), wynikZdaniaOceny(t.typ, ileOk, ileSpr)});
    a.scal(ocena, kolA, ocena, kolK);
    for (int c = kolA; c <= kolK; ++c) {
        StylKomorki s = zwykly(false, QStringLiteral("General"), true);
        s.zawijaj = true;
        a.styl(ocena, c, s);
    }
    r += 2;
    if (czasPomiaru && czasPomiaru->isValid()) {
        const QDate data = czasPomiaru->date();
        const double serial = serialDaty(data);
        a.tekst(r, kolA, QStringLiteral("DATA POMIARÓW:"));
        a.styl(r, kolA, zwykly());
        a.liczba(r, kolD, serial);
        a.scal(r, kolD, r, kolE);
        a.styl(r, kolD, zwykly(true, QStringLiteral("yyyy-mm-dd"), true));
        a.styl(r, kolE, zwykly(false, QStringLiteral("yyyy-mm-dd"), true));
        a.tekst(r, kolG, QStringLiteral("KOLEJNE:"));
        a.styl(r, kolG, zwykly());
        const auto kolejne = serialPoMiesiacach(serial, 60);
        // The next date is sixty months after the measurement. When serialPoMiesiacach yields no
        // value, the cached result is the "#NUM!" error text.
        a.formula(r, kolI, {QStringLiteral("EDATE(D%1,5*12)").arg(r + 1), kolejne ? Wynik(double(*kolejne)) : Wynik(QStringLiteral("#NUM!"))});
        a.scal(r, kolI, r, kolJ);
        a.styl(r, kolI, zwykly(false, QStringLiteral("yyyy-mm"), true));
        a.styl(r, kolJ, zwykly(false, QStringLiteral("yyyy-mm"), true));
        r += 2;
    }
    a.tekst(r, kolB, QStringLiteral("KONIEC"));
    a.styl(r, kolB, zwykly(true));
    // Rows from the legend onward are 12.75 high, except the verdict row: 120 for the long OAW
    // text, otherwise 26.25.
    for (int w = poBlokach; w <= r; ++w)
        a.wysokosc(w, w == ocena ? (oaw ? 120 : 26.25) : 12.75);
    return grupy;
}
