/*
 * Tests the protocol-sheet building blocks: how tablicaPomiarow places measurement points into
 * rows of ten by the digits of their numbers, how string literals are split and values rounded,
 * and how dopiszProtokol lays out a whole protocol on an Arkusz with formulas whose results are
 * precomputed. The helpers turn rows and cells into comparable values: uklad and kolumny give row
 * keys with ten column slots, and kom resolves an address such as "C16" to a cell. The Protokol
 * fixture keeps the sheet and the set of rows dopiszProtokol returns for grouping.
 */
#include "app/reports/xlsx_autofit.h"
#include "app/reports/xlsx_protokoly.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

std::vector<PomiarProtokolu> punkty(std::initializer_list<const char*> numery)
{
    std::vector<PomiarProtokolu> p;
    for (const char* n : numery)
        p.push_back({QString::fromUtf8(n), 1.0});
    return p;
}

// Row key and the numbers in columns +0…+9 ("" for a free column).
std::vector<std::pair<long long, std::vector<QString>>> uklad(const std::vector<WierszPomiarow>& t)
{
    std::vector<std::pair<long long, std::vector<QString>>> w;
    for (const auto& r : t) {
        std::vector<QString> k;
        for (const auto& c : r.kolumny)
            k.push_back(c ? c->numer : QString());
        w.emplace_back(r.klucz, k);
    }
    return w;
}

std::vector<QString> kolumny(std::initializer_list<std::pair<int, const char*>> wpisy)
{
    // Always ten slots, columns +0 to +9, filled only where given.
    std::vector<QString> k(10);
    for (const auto& [c, n] : wpisy)
        k[c] = QString::fromUtf8(n);
    return k;
}

TEST(TablicaPomiarow, RowsOfTenByNumber)
{
    // "003" and "007" share row 0 at columns 3 and 7; "012" goes to row 10, column 2.
    EXPECT_EQ(uklad(tablicaPomiarow(punkty({"003", "007", "012"}))),
              (decltype(uklad({})){{0, kolumny({{3, "003"}, {7, "007"}})}, {10, kolumny({{2, "012"}})}}));
    // The second "005" finds column 5 taken and lands in column 0 of the same row.
    EXPECT_EQ(uklad(tablicaPomiarow(punkty({"005", "005"}))),
              (decltype(uklad({})){{0, kolumny({{5, "005"}, {0, "005"}})}}));
    // Rows 10 and 20 appear empty between keys 0 and 30, so the gap is filled.
    EXPECT_EQ(uklad(tablicaPomiarow(punkty({"001", "031"}))),
              (decltype(uklad({})){{0, kolumny({{1, "001"}})}, {10, kolumny({})}, {20, kolumny({})}, {30, kolumny({{1, "031"}})}}));
    // With no points there is still one empty row with key 0.
    EXPECT_EQ(uklad(tablicaPomiarow({})), (decltype(uklad({})){{0, kolumny({})}}));
    // without digits the position counts; a sign is no digit
    EXPECT_EQ(uklad(tablicaPomiarow(punkty({"abc", "x", "-4"}))),
              (decltype(uklad({})){{0, kolumny({{1, "abc"}, {2, "x"}, {4, "-4"}})}}));
}

TEST(TablicaPomiarow, FullRowsOverflowDownwardsAndThenDrop)
{
    std::vector<PomiarProtokolu> p;
    for (int i = 0; i < 101; ++i)
        p.push_back({QStringLiteral("007"), double(i)});
    const auto t = tablicaPomiarow(p);
    // 101 points all numbered "007" fill ten full rows with keys 0 to 90.
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(t.back().klucz, 90);
    int ile = 0;
    for (const auto& w : t)
        for (const auto& k : w.kolumny)
            ile += k.has_value();
    EXPECT_EQ(ile, 100) << "the 101st has no free cell within ten rows";
    // Point 0 takes column 7 and point 1 the first free column, 0.
    EXPECT_EQ(*t[0].kolumny[7]->wartosc, 0.0);
    EXPECT_EQ(*t[0].kolumny[0]->wartosc, 1.0);
}

TEST(TablicaPomiarow, HugeNumbersDoNotExplodeTheSheet)
{
    const auto t = tablicaPomiarow(punkty({"001", "123456789", "99999999999999999999999"}));
    // Only three rows: unlike the 0/10/20/30 case, the distance from key 0 to 123456780 is not
    // filled with empty rows.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].klucz, 123456780);
    EXPECT_EQ(t[1].kolumny[9]->numer, QStringLiteral("123456789"));
}

TEST(LiteralExcela, QuotesAndSplitsAt200)
{
    // Inner quotes are doubled inside the quoted literal.
    EXPECT_EQ(literalExcela(QStringLiteral("a \"b\"")), QStringLiteral("\"a \"\"b\"\"\""));
    const QString bez(450, u'x');
    // 450 characters split into 200 + 200 + 50, joined with &.
    EXPECT_EQ(literalExcela(bez), "\"" + QString(200, u'x') + "\"&\"" + QString(200, u'x') + "\"&\"" + QString(50, u'x') + "\"");
    const QString zdania = QString(150, u'a') + ". " + QString(100, u'b');
    // Prefers a sentence end: the first part keeps the period (151 characters) and the space
    // starts the next literal.
    EXPECT_EQ(literalExcela(zdania), "\"" + QString(150, u'a') + ".\"&\" " + QString(100, u'b') + "\"");
    const QString spacje = QString(190, u'a') + " " + QString(100, u'b');
    // Otherwise it splits before a space: 190 a's, then the space opens the second part.
    EXPECT_EQ(literalExcela(spacje), "\"" + QString(190, u'a') + "\"&\" " + QString(100, u'b') + "\"");
    // every literal of the long sentences stays within the limit
    static const QRegularExpression lit(QStringLiteral("\"((?:[^\"]|\"\")*)\""));
    for (const QString& typ : {QStringLiteral("OOG"), QStringLiteral("OAW")})
        for (auto it = lit.globalMatch(zdanieOceny(typ)); it.hasNext();)
            EXPECT_LE(it.next().captured(1).size(), 200);
}

TEST(ZaokraglijExcel, HalfAwayFromZeroOnTheDecimalValue)
{
    // The double 1.005 lies just below 1.005, so binary rounding would give 1.00; rounding the
    // decimal value gives 1.01.
    EXPECT_DOUBLE_EQ(zaokraglijExcel(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(zaokraglijExcel(2.5, 0), 3.0);
    // Halves move away from zero in both directions.
    EXPECT_DOUBLE_EQ(zaokraglijExcel(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(zaokraglijExcel(1.25, 1), 1.3);
    EXPECT_DOUBLE_EQ(zaokraglijExcel(480.4, 0), 480.0);
}

// Letters are read base 26 ("AB" is 1 × 26 + 2 = 28, column index 27) and the row number is made
// zero-based. A cell that does not exist gives a shared empty Komorka.
const Komorka& kom(const Arkusz& a, const char* adres)
{
    static const Komorka pusta;
    const QString s = QString::fromLatin1(adres);
    int c = 0, i = 0;
    while (s[i].isLetter())
        c = c * 26 + (s[i++].unicode() - 'A' + 1);
    const int r = s.mid(i).toInt() - 1;
    const Komorka* k = a.komorka(r, c - 1);
    return k ? *k : pusta;
}

std::variant<double, QString> wynik(const Arkusz& a, const char* adres)
{
    // Returns the precomputed result of the formula. A cell without a formula gives a text naming
    // the address, so the failure message shows what was found.
    const auto* f = std::get_if<Formula>(&kom(a, adres).wartosc);
    if (!f)
        return QStringLiteral("<brak formuły w %1>").arg(adres);
    return f->wynik;
}

QString tekst(const Arkusz& a, const char* adres) { return tekstWartosci(kom(a, adres).wartosc); }

struct Protokol : ::testing::Test {
    Arkusz arkusz{"OOG"};
    std::set<int> grupy;
    void zrob(const QString& typ, std::vector<BlokProtokolu> bloki, std::map<QString, double> wym,
              std::optional<QDateTime> czas = std::nullopt)
    {
        // Fixed object, floor, instrument and company texts; only the type, blocks, requirements
        // and date vary between tests.
        grupy = dopiszProtokol(arkusz, czas, wym, typ, QStringLiteral("12 Szkoła"), QStringLiteral("Parter"),
                               bloki, QStringLiteral("SONEL LXP-II"), QStringLiteral("Firma\nElektro"));
    }
};

TEST_F(Protokol, GeneralLightingFailsOnMinimumBelowRequired)
{
    // Sala 1 with 480, 520 and 600 against a requirement of 500: maximum 600, minimum 480, 600 /
    // 480 = 1.25. It fails because 480 < 500.
    zrob("OOG", {{"Sala 1", {{"001", 480}, {"002", 520}, {"003", 600}}}}, {{"Sala 1", 500}});
    EXPECT_EQ(wynik(arkusz, "H6"), (std::variant<double, QString>(600.0)));
    EXPECT_EQ(wynik(arkusz, "I6"), (std::variant<double, QString>(480.0)));
    EXPECT_EQ(wynik(arkusz, "J6"), (std::variant<double, QString>(1.25)));
    EXPECT_EQ(wynik(arkusz, "K6"), (std::variant<double, QString>(QStringLiteral("SPR"))));
    EXPECT_EQ(std::get<Formula>(kom(arkusz, "H6").wartosc).tekst, QStringLiteral("IF(MAX(B8:K8)=0,\"BR.POM.\",ROUND(MAX(B8:K8),0))"));
    EXPECT_EQ(std::get<Formula>(kom(arkusz, "J6").wartosc).tekst, QStringLiteral("IFERROR(ROUND(H6/I6,2),\"BR.POM.\")"));
    EXPECT_EQ(kom(arkusz, "H6").styl->format, QStringLiteral("0"));
    EXPECT_EQ(kom(arkusz, "J6").styl->format, QStringLiteral("0.00"));
    EXPECT_EQ(tekst(arkusz, "E6"), QStringLiteral("500"));
    EXPECT_EQ(tekst(arkusz, "G6"), QStringLiteral("0.6"));
    // head, table and closing row
    EXPECT_EQ(tekst(arkusz, "E1"), QStringLiteral("Obiekt: 12 Szkoła"));
    EXPECT_EQ(tekst(arkusz, "E2"), QStringLiteral("Pomiar natężenia ośw. OGÓLNEGO wg PN-EN 12464-1:2012"));
    EXPECT_EQ(tekst(arkusz, "E3"), QStringLiteral("Parter"));
    EXPECT_EQ(tekst(arkusz, "A1"), QStringLiteral("Firma\nElektro"));
    EXPECT_EQ(tekst(arkusz, "K4"), QStringLiteral("WYNIK"));
    EXPECT_EQ(tekst(arkusz, "A7"), QStringLiteral("ID"));
    // The table header numbers columns ID, +0 … +9; point 001's value 480 sits in C, column +1.
    EXPECT_EQ(tekst(arkusz, "K7"), QStringLiteral("+9"));
    EXPECT_EQ(tekst(arkusz, "A8"), QStringLiteral("000"));
    EXPECT_EQ(tekst(arkusz, "C8"), QStringLiteral("480"));
    EXPECT_EQ(tekst(arkusz, "A9"), QStringLiteral("X"));
    // The table's header, value and closing rows are returned as the rows to group.
    EXPECT_EQ(grupy, (std::set<int>{7, 8, 9}));
    EXPECT_EQ(kom(arkusz, "A8").styl->obrot, 90);
    EXPECT_EQ(kom(arkusz, "A8").styl->rozmiar, 8);
    EXPECT_EQ(kom(arkusz, "E4").styl->tlo, 0xFFCCFFFFu);
    EXPECT_EQ(arkusz.wysokosci().at(5), 25);
    EXPECT_EQ(arkusz.wysokosci().at(8), 8.25);
    const auto& s = arkusz.scalenia();
    EXPECT_NE(std::find(s.begin(), s.end(), Scalenie{0, 0, 2, 3}), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), Scalenie{5, 0, 5, 3}), s.end());
    // legend, sentence, end
    EXPECT_EQ(tekst(arkusz, "A12"), QStringLiteral("W.utrz."));
    EXPECT_EQ(tekst(arkusz, "C16"), QStringLiteral("Równomierność oświetlenia OK gdy Emin/Emax >= Rzał"));
    EXPECT_EQ(tekst(arkusz, "G18"), QStringLiteral("SONEL LXP-II"));
    EXPECT_EQ(std::get<QString>(wynik(arkusz, "A20")).left(50), QStringLiteral("Pomierzone natężenie oświetlenia nie spełnia wymag"));
    EXPECT_EQ(arkusz.wysokosci().at(19), 26.25);
    EXPECT_EQ(tekst(arkusz, "B22"), QStringLiteral("KONIEC"));
}

TEST_F(Protokol, EmergencyLightingPassesWithTheSameValues)
{
    // Same points, requirement 1: the minimum 480 passes. The expected 1.3 is 1.25 rounded half
    // away from zero at one decimal.
    zrob("OAW", {{"Sala 1", {{"001", 480}, {"002", 520}, {"003", 600}}}}, {{"Sala 1", 1}});
    EXPECT_EQ(wynik(arkusz, "J6"), (std::variant<double, QString>(1.3)));
    EXPECT_EQ(wynik(arkusz, "K6"), (std::variant<double, QString>(QStringLiteral("OK"))));
    EXPECT_EQ(kom(arkusz, "H6").styl->format, QStringLiteral("0.0"));
    EXPECT_EQ(tekst(arkusz, "G6"), QStringLiteral("40"));
    const QString zdanie = std::get<QString>(wynik(arkusz, "A20"));
    EXPECT_TRUE(zdanie.startsWith(QStringLiteral("Wykonane oświetlenie awaryjne")));
    // The closing sentence quotes the uniformity limit of 40 from G6.
    EXPECT_TRUE(zdanie.endsWith(QStringLiteral("wynosi <=40.")));
    // The emergency sentence is longer, so its row is much taller than the 26.25 of the general
    // one.
    EXPECT_EQ(arkusz.wysokosci().at(19), 120);
}

TEST_F(Protokol, VerdictsForMissingRequirementNoValuesAndMixedRooms)
{
    const QDateTime czas(QDate(2024, 1, 31), QTime(10, 0));
    // Each room takes four rows (blocks at 6, 10, 14, 18). Four rooms put the sentence at 20 + 3 ×
    // 4 = 32. The date adds rows 34 and 35, so KONIEC moves to 36.
    zrob("OAW",
         {{"A", {{"001", 0.5}, {"002", 3}}},
          {"B", {{"001", 2}, {"002", 4}}},
          {"C", {{"001", std::nullopt}, {"002", 0}}},
          {"D", {{"001", 5}}}},
         {{"A", 1}, {"B", 1}, {"C", 1}}, czas);
    // A: Emin 0.5 < 1 → SPR; B: OK; C: texts and zeros only → BR.POM.; D: no requirement → —
    EXPECT_EQ(wynik(arkusz, "K6"), (std::variant<double, QString>(QStringLiteral("SPR"))));
    EXPECT_EQ(wynik(arkusz, "K10"), (std::variant<double, QString>(QStringLiteral("OK"))));
    EXPECT_EQ(wynik(arkusz, "H14"), (std::variant<double, QString>(QStringLiteral("BR.POM."))));
    EXPECT_EQ(wynik(arkusz, "J14"), (std::variant<double, QString>(QStringLiteral("BR.POM."))));
    EXPECT_EQ(wynik(arkusz, "K14"), (std::variant<double, QString>(QStringLiteral("BR.POM."))));
    // Room C's table row is 16; its first point has no value, so column +1 shows its number.
    EXPECT_EQ(tekst(arkusz, "C16"), QStringLiteral("001")) << "a point without a value shows its number";
    EXPECT_EQ(wynik(arkusz, "K18"), (std::variant<double, QString>(QStringLiteral("—"))));
    const QString zdanie = std::get<QString>(wynik(arkusz, "A32"));
    EXPECT_TRUE(zdanie.startsWith(QStringLiteral("Występują pomieszczenia niespełniające wymagań.\n W pozostałych"))) << zdanie.toStdString();
    EXPECT_EQ(tekst(arkusz, "A34"), QStringLiteral("DATA POMIARÓW:"));
    EXPECT_EQ(tekst(arkusz, "D34"), QString::number(serialDaty(QDate(2024, 1, 31))));
    EXPECT_EQ(std::get<Formula>(kom(arkusz, "I34").wartosc).tekst, QStringLiteral("EDATE(D34,5*12)"));
    // EDATE adds 60 months to the measurement date, giving 2029-01-31.
    EXPECT_EQ(wynik(arkusz, "I34"), (std::variant<double, QString>(serialDaty(QDate(2029, 1, 31)))));
    EXPECT_EQ(kom(arkusz, "I34").styl->format, QStringLiteral("yyyy-mm"));
    EXPECT_EQ(tekst(arkusz, "B36"), QStringLiteral("KONIEC"));
}

TEST(WynikZdaniaOceny, AllBranches)
{
    EXPECT_TRUE(wynikZdaniaOceny("OAW", 0, 2).startsWith("Nie wszystkie"));
    EXPECT_TRUE(wynikZdaniaOceny("OAW", 3, 0).startsWith("Wykonane"));
    EXPECT_TRUE(wynikZdaniaOceny("OOG", 3, 1).contains("nie spełnia"));
    EXPECT_TRUE(wynikZdaniaOceny("OOZ", 0, 0).startsWith("Uzupełnij Ezał"));
    EXPECT_TRUE(wynikZdaniaOceny("OOG", 1, 0).contains("spełnia wymagania"));
}

TEST(DopasujSzerokosci, LongestTrimmedLinePlusTwoWithinLimits)
{
    Arkusz a("Notatki");
    // "ab" needs 2 + 2 = 4 but the column keeps a minimum of 8.
    a.tekst(0, 0, "ab");
    // The longest line after trimming is 20 x's: 20 + 2 = 22.
    a.tekst(1, 1, QString("krótka\n") + QString(20, u'x') + "     ");
    // 100 characters would need 102 and are capped at 60.
    a.tekst(2, 2, QString(100, u'y'));
    // 13 digits + 2 = 15.
    a.liczba(3, 3, 1234567890123.0);
    // A formula is measured by its result text, 19 characters + 2 = 21.
    a.formula(4, 4, {"1", QStringLiteral("długi wynik formuły")});
    // An empty text adds no width entry for its column.
    a.tekst(5, 5, "");
    const auto w = dopasujSzerokosciKolumn(a);
    EXPECT_EQ(w, (std::map<int, double>{{0, 8}, {1, 22}, {2, 60}, {3, 15}, {4, 21}}));
    // The computed widths are also stored on the sheet.
    EXPECT_EQ(a.szerokosci(), w);
}

} // namespace
