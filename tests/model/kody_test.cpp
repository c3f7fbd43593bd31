/*
 * Tests the note-code helpers. They parse "#TYPE_NUMBER=value" entries from a note's text and its
 * optional oog field, normalise code numbers, and format installation names. They also append
 * entries, classify, count and display notes, and keep the per-type counters of KodStan. Every
 * test but the last compares fixed inputs with fixed outputs. The last one checks
 * KodStan::scalNotatki against a regular expression over many random texts.
 */
#include "app/model/kody.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace {

// Sets only the text and the oog field, the two inputs wpisyKodow and typNotatki read, so each
// case controls both directly.
Note zTekstem(const QString& t, std::optional<QString> oog = std::nullopt)
{
    Note n;
    n.text = t;
    n.oog = std::move(oog);
    return n;
}

TEST(Kody, WpisyKodowZTekstuNotatki)
{
    struct Przypadek {
        QString tekst;
        std::optional<QString> oog;
        QList<WpisKodu> wpisy;
    };
    // When one type and number appears twice, the first entry is kept: ROZ 7 and ROZ 007 give one
    // entry with the empty value. Lowercase types and "#R2_3" give nothing. An oog field alone
    // gives an OOG entry with an empty value unless the text already has that OOG number. A
    // non-numeric oog is ignored. Values are trimmed, "1,5" becomes "015", uppercase letters
    // outside ASCII are accepted, and a number too long to convert is kept as written.
    const Przypadek przypadki[] = {
        {"#ROZ_7=\n#ROZ_007=x", {}, {{"ROZ", "007", ""}}},
        {"Opis #OOG_3=120lx", {}, {{"OOG", "003", "120lx"}}},
        {"opis #oog_3=1", {}, {}},
        {"#R2_3=1", {}, {}},
        {"", "5", {{"OOG", "005", ""}}},
        {"#OOG_005=7lx", "5", {{"OOG", "005", "7lx"}}},
        {"x", "abc", {}},
        {"#ŻÓŁW_1,5= a b \r\n#IZO_12=  \n#RCD_1234=30mA", {},
         {{"ŻÓŁW", "015", "a b"}, {"IZO", "012", ""}, {"RCD", "1234", "30mA"}}},
        {"#A_99999999999999999999=x", {}, {{"A", "99999999999999999999", "x"}}},
    };
    // The input text is streamed into the failure message so a failing case names itself.
    for (const auto& p : przypadki)
        EXPECT_EQ(wpisyKodow(zTekstem(p.tekst, p.oog)), p.wpisy) << p.tekst.toStdString();
}

TEST(Kody, NormalizacjaNumerowIKanonizacja)
{
    // Only numbers written with a dot or comma are rewritten: the digits are joined and padded to
    // three ("1.2" to "012", "2.5.1" to "251"). Plain numbers such as "12" stay unpadded, a type
    // starting with a digit is left alone, and commas in prose are untouched.
    const QPair<QString, QString> kanon[] = {
        {"#ROZ_1.2=", "#ROZ_012="},
        {"#ROZ_1,25=x", "#ROZ_125=x"},
        {"#ROZ_12=", "#ROZ_12="},
        {"a #OOG_2.5.1=3 b #IZO_1.0=", "a #OOG_251=3 b #IZO_010="},
        {"#R2D2_0.7=", "#R2D2_007="},
        {"#2R_1.2=", "#2R_1.2="},
        {"bez kodów", "bez kodów"},
        {"Gniazdo, okno 2, 3\n#ROZ_1=", "Gniazdo, okno 2, 3\n#ROZ_1="},
        {"Uwagi: 1, 2\n#ROZ_3,5=x", "Uwagi: 1, 2\n#ROZ_035=x"},
    };
    for (const auto& [we, wy] : kanon)
        EXPECT_EQ(kanonizujKody(we), wy) << we.toStdString();

    // fmtKodNumer pads to at least three digits and never cuts a longer number.
    EXPECT_EQ(fmtKodNumer(7), "007");
    EXPECT_EQ(fmtKodNumer(0), "000");
    EXPECT_EQ(fmtKodNumer(1234), "1234");
    EXPECT_EQ(normNumerKodu("1.2"), "012");
    // Without any digit, normNumerKodu returns its input unchanged; with digits it drops
    // everything else ("nr 45" to "045").
    EXPECT_EQ(normNumerKodu("abc"), "abc");
    EXPECT_EQ(normNumerKodu("nr 45"), "045");
    // numerZPola gathers the digits and ignores the rest ("0 1-2" to 12). It returns nullopt for
    // empty input, for input without digits and for a number too big for int.
    EXPECT_EQ(numerZPola(""), std::nullopt);
    EXPECT_EQ(numerZPola("x"), std::nullopt);
    EXPECT_EQ(numerZPola("0 1-2"), 12);
    EXPECT_EQ(numerZPola("99999999999999999999"), std::nullopt);
}

TEST(Kody, NazwaInstalacji)
{
    // The input is trimmed and Polish letters are folded to uppercase ASCII. Each run of other
    // characters becomes one underscore (" / " gives the single "_" in "ZOLC_2"). Dots and hyphens
    // are kept, edge underscores are stripped and the result is cut to 24 characters. Input made
    // only of punctuation gives an empty name.
    EXPECT_EQ(fmtInstalacja("  żółć / 2  "), "ZOLC_2");
    EXPECT_EQ(fmtInstalacja("Oświetlenie ogólne"), "OSWIETLENIE_OGOLNE");
    EXPECT_EQ(fmtInstalacja("abcdefghijklmnopqrstuvwxyz1234"), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(fmtInstalacja("__a.b-c__"), "A.B-C");
    EXPECT_EQ(fmtInstalacja("!!!"), "");
    // The type is trimmed and compared case-insensitively.
    EXPECT_TRUE(kodMaPomiarSwiatla(" oaw "));
    EXPECT_TRUE(kodMaPomiarSwiatla("OOZ"));
    EXPECT_FALSE(kodMaPomiarSwiatla("ROZ"));
}

TEST(Kody, DopisanieWpisu)
{
    // A newline is inserted only when the text does not already end with one. The type is trimmed,
    // the entry always ends with a newline, and empty text gets no leading newline.
    EXPECT_EQ(dopiszKod("abc", "ROZ", 4), "abc\n#ROZ_004=\n");
    EXPECT_EQ(dopiszKod("abc\n", " ROZ ", 4), "abc\n#ROZ_004=\n");
    EXPECT_EQ(dopiszKod("", "OOG", 12, QStringLiteral("342lx")), "#OOG_012=342lx\n");
}

TEST(Kody, TypIWidocznoscNotatki)
{
    const Note oog = zTekstem("#OOG_1=5lx\n#ROZ_2=");
    const Note zwykla = zTekstem("tekst");
    // With two entries the type is that of the first one, OOG before ROZ.
    EXPECT_EQ(typNotatki(oog), "OOG");
    EXPECT_EQ(typNotatki(zwykla), "");
    EXPECT_EQ(typNotatki(zTekstem("", "3")), "OOG");
    const QSet<QString> ukryteOog{"OOG"};
    // A note is hidden only when its type is in the set; a note with no type stays visible
    // whatever is hidden.
    EXPECT_FALSE(notatkaWidoczna(oog, ukryteOog));
    EXPECT_TRUE(notatkaWidoczna(oog, {"ROZ"}));
    EXPECT_TRUE(notatkaWidoczna(oog, {}));
    EXPECT_TRUE(notatkaWidoczna(zwykla, ukryteOog));
}

TEST(Kody, LiczbaNotatekWgTypuWUstalonejKolejnosci)
{
    const QList<Note> notes{zTekstem("#UZIOM_1="), zTekstem("a"), zTekstem("#ZZZ_1="), zTekstem("#ROZ_1="),
                            zTekstem("#UZIOM_2="), zTekstem("#ABC_1="), zTekstem("b")};
    // Here ROZ and UZIOM come first, then the other types alphabetically (ABC before ZZZ), and the
    // two notes without a code last under the empty type.
    const QList<QPair<QString, int>> oczekiwane{{"ROZ", 1}, {"UZIOM", 2}, {"ABC", 1}, {"ZZZ", 1}, {"", 2}};
    EXPECT_EQ(liczbaNotatekWgTypu(notes), oczekiwane);
    EXPECT_TRUE(liczbaNotatekWgTypu({}).isEmpty());
}

TEST(Kody, OdmianaNotatek)
{
    // Polish plural: 1 takes "notatka"; endings 2 to 4 take "notatki" except 12 to 14; everything
    // else, including 0, 111 and 5, takes "notatek".
    const QPair<int, QString> przypadki[] = {{0, "0 notatek"},   {1, "1 notatka"},   {2, "2 notatki"},
                                             {4, "4 notatki"},   {5, "5 notatek"},   {12, "12 notatek"},
                                             {14, "14 notatek"}, {22, "22 notatki"}, {111, "111 notatek"},
                                             {104, "104 notatki"}};
    for (const auto& [n, tekst] : przypadki)
        EXPECT_EQ(odmianaNotatek(n), tekst);
}

TEST(Kody, WidokNotatki)
{
    // The '#' is dropped and the number padded. " = value" is shown only for a non-empty value,
    // lines are trimmed and blank ones dropped. A line that is not an entry, such as a lowercase
    // type, passes through unchanged.
    EXPECT_EQ(widokNotatki("#KOD_12=5"), "KOD_012 = 5");
    EXPECT_EQ(widokNotatki("  Opis\n#OOG_3=  \n#RCD_1.5= 30 mA \n"), "Opis\nOOG_003\nRCD_015 = 30 mA");
    EXPECT_EQ(widokNotatki("#abc_1=x"), "#abc_1=x");
}

TEST(Kody, StanKodow)
{
    KodStan s;
    // An unseen type starts at 1.
    EXPECT_EQ(s.nastepny("ROZ"), 1);
    s.uzyj("ROZ", 4);
    EXPECT_EQ(s.nastepny("ROZ"), 5);
    EXPECT_EQ(s.ostatni, "ROZ");
    // uzyj only raises a counter, to number plus one: using 2 after 4 leaves it at 5. It also
    // records the type as ostatni.
    s.uzyj("ROZ", 2);
    EXPECT_EQ(s.nastepny("ROZ"), 5);
    s.wybierz("  oog ");
    EXPECT_EQ(s.ostatni, "OOG");
    // wybierz trims and uppercases, and a blank type leaves the previous choice.
    s.wybierz("   ");
    EXPECT_EQ(s.ostatni, "OOG");

    // Counting notes: "#IZO_12 =" still counts despite the space (13), while the six-digit
    // "#IZO_123456" counts under no type. R2-D_7 gives 8. ROZ_3 would give 4, so ROZ keeps the 5
    // it already had. IZO_4 cannot lower 13.
    s.scalNotatki({zTekstem("#IZO_12 =\n#IZO_123456=\n#R2-D_7= x #ROZ_3="), zTekstem("#IZO_4=")});
    EXPECT_EQ(s.liczniki.value("IZO"), 13);
    EXPECT_EQ(s.liczniki.value("R2-D"), 8);
    EXPECT_EQ(s.liczniki.value("ROZ"), 5);
    EXPECT_FALSE(s.liczniki.contains("IZO_12345"));
}

// Installation counters taken from note texts match what the entry pattern finds, over random
// texts of the characters that matter (codes with underscores in them, too many digits, blanks
// of every kind before "=", letters and digits outside ASCII).
TEST(Kody, LicznikiInstalacjiJakWzorzec)
{
    // This pattern is the rule under test. A type starts with an ASCII capital or digit and may
    // then hold underscores, dots and hyphens. The number has one to five digits, and any
    // whitespace may stand before "=".
    const QRegularExpression wzorzec(QStringLiteral("#([A-Z0-9][A-Z0-9_.\\-]*)_(\\d{1,5})\\s*="));
    // The alphabet is weighted towards '#', '_', digits, '=' and blanks. It adds blanks outside
    // ASCII, a digit outside ASCII and letters outside ASCII.
    const QString znaki = QStringLiteral("##___AB9Z0123456789.-= = \t\n\v\f\r\u00a0\u0085\u0661aĄ");
    // A fixed seed makes every run draw the same texts, so a failure can be reproduced.
    std::mt19937 los(17);
    for (int i = 0; i < 20000; ++i) {
        QString t;
        const int dlugosc = static_cast<int>(los() % 28);
        for (int k = 0; k < dlugosc; ++k)
            t += znaki[static_cast<qsizetype>(los() % static_cast<unsigned>(znaki.size()))];
        // Each text gets at least one '#', so most draws have a chance of holding an entry.
        if (!t.contains(u'#'))
            t.prepend(u'#');
        // The preset X=3 checks that scalNotatki keeps existing counters and only raises them.
        QMap<QString, int> oczekiwane{{QStringLiteral("X"), 3}};
        auto it = wzorzec.globalMatch(t);
        while (it.hasNext()) {
            const auto m = it.next();
            const int nast = m.captured(2).toInt() + 1;
            // Like scalNotatki, the expected counter is the highest number plus one seen for each
            // type.
            if (oczekiwane.value(m.captured(1), 0) < nast)
                oczekiwane[m.captured(1)] = nast;
        }
        KodStan s;
        s.liczniki.insert(QStringLiteral("X"), 3);
        s.scalNotatki({zTekstem(t)});
        // ASSERT stops at the first mismatch, so one failing text is reported instead of
        // thousands.
        ASSERT_EQ(s.liczniki, oczekiwane) << t.toStdString();
    }
}

} // namespace
