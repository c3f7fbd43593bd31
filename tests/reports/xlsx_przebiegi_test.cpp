// The text passes over small hand-written packages.
#include "app/reports/xlsx_formuly.h"
#include "app/reports/xlsx_marginesy.h"
#include "app/reports/xlsx_outline.h"
#include "app/reports/xlsx_zip.h"

#include <QDate>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Opening worksheet tag shared by every test sheet. Callers append the body and the closing tag.
// It declares the r prefix so that r:id attributes on drawing elements belong to a namespace.
const QString naglowekArkusza = QStringLiteral(
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">");

// Builds an unzipped package as a list of parts: content types, workbook, workbook relationships
// and two sheets, always in that order. The order matters because the round-trip and drawing tests
// compare entry order. Sheet "Notatki" is reached through rId1 with a relative target. Sheet
// "Grupy" is reached through rId2 with a leading slash and backslashes, so path resolution must
// bring both forms to the same part name. An empty arkusz2 gives a sheet with an empty sheetData.
std::vector<WpisPaczki> paczka(const QString& arkusz1, const QString& arkusz2 = {})
{
    std::vector<WpisPaczki> w;
    // Content types override only sheet1 and drawing1, so the drawing test can check that one
    // override goes and the other stays.
    w.push_back({"[Content_Types].xml",
                 "<Types><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"a\"/>"
                 "<Override PartName=\"/xl/drawings/drawing1.xml\" ContentType=\"d\"/></Types>"});
    // The calcPr element is what the formula pass later marks for recalculation on load.
    w.push_back({"xl/workbook.xml",
                 "<workbook><sheets><sheet name=\"Notatki\" sheetId=\"1\" r:id=\"rId1\"/>"
                 "<sheet name=\"Grupy\" sheetId=\"2\" r:id=\"rId2\"/></sheets><calcPr calcId=\"124519\"/></workbook>"});
    w.push_back({"xl/_rels/workbook.xml.rels",
                 "<Relationships><Relationship Id=\"rId1\" Type=\"t\" Target=\"worksheets/sheet1.xml\"/>"
                 "<Relationship Id=\"rId2\" Type=\"t\" Target=\"/xl\\worksheets\\sheet2.xml\"/></Relationships>"});
    w.push_back({"xl/worksheets/sheet1.xml", arkusz1.toUtf8()});
    w.push_back({"xl/worksheets/sheet2.xml", (arkusz2.isEmpty() ? naglowekArkusza + "<sheetData/></worksheet>" : arkusz2).toUtf8()});
    return w;
}

// Opens a built archive and returns one part as UTF-8 text. It returns two different marker
// strings, one for an unreadable archive and one for a missing part, so a failed comparison shows
// which of the two happened.
QString czesc(const QByteArray& xlsx, const QString& nazwa)
{
    auto w = otworzPaczke(xlsx);
    if (!w)
        return QStringLiteral("<nieczytelne>");
    const WpisPaczki* p = wpis(*w, nazwa);
    return p ? QString::fromUtf8(p->dane) : QStringLiteral("<brak>");
}

// Every entry must survive a build and a reopen: same order, same names (including non-ASCII ones)
// and same bytes, with a binary and an empty payload among them. Junk after a local-header
// signature, a half-cut archive and empty input must each give no package at all.
TEST(Paczka, RoundTripKeepsOrderNamesAndBytes)
{
    auto w = paczka(naglowekArkusza + "</worksheet>");
    // The explicit length of 3 keeps the leading zero byte, which the char-pointer constructor
    // alone would stop at.
    w.push_back({QStringLiteral("xl/media/zażółć.bin"), QByteArray("\x00\x01\xff", 3)});
    w.push_back({QStringLiteral("pusty"), {}});
    const QByteArray z = zbudujPaczke(w);
    ASSERT_FALSE(z.isEmpty());
    const auto r = otworzPaczke(z);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        EXPECT_EQ((*r)[i].nazwa, w[i].nazwa);
        EXPECT_EQ((*r)[i].dane, w[i].dane);
    }
    EXPECT_FALSE(otworzPaczke("PK\x03\x04 to nie jest zip"));
    // Cutting the archive in half must make opening fail as a whole, not return a partial list.
    EXPECT_FALSE(otworzPaczke(z.left(z.size() / 2)));
    EXPECT_FALSE(otworzPaczke({}));
}

// Names are matched exactly, so a prefix of a real name finds nothing, just like an unknown name.
// The "Grupy" target, written with a slash prefix and backslashes, must come back in the same
// normal form as the relative one.
TEST(SciezkaArkusza, FollowsWorkbookRelationships)
{
    const auto w = paczka(naglowekArkusza + "</worksheet>");
    EXPECT_EQ(sciezkaArkusza(w, "Notatki"), QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(sciezkaArkusza(w, "Grupy"), QStringLiteral("xl/worksheets/sheet2.xml"));
    EXPECT_EQ(sciezkaArkusza(w, "OOG"), QString());
    EXPECT_EQ(sciezkaArkusza(w, "Notatk"), QString());
}

TEST(Grupowanie, RowTagsGetLevelOne)
{
    // Row 9 already has level 2, rows 10 and 17 are not in the set, and row 1 is in the set but
    // has no tag. That covers replacing, skipping and an absent row.
    const QString xml = naglowekArkusza +
                        "<sheetData><row r=\"7\" spans=\"1:3\"><c r=\"A7\"/></row><row r=\"8\"/>"
                        "<row r=\"9\" outlineLevel=\"2\" spans=\"1:1\"/><row r=\"10\"/><row r=\"17\"/></sheetData></worksheet>";
    // Each matched tag gets outlineLevel="1" as its last attribute and loses any earlier level.
    // Self-closing and open tags are both handled, and the other attributes keep their order.
    const QString wynik = pogrupujWierszeXml(xml, {7, 8, 9, 1});
    EXPECT_TRUE(wynik.contains("<row r=\"7\" spans=\"1:3\" outlineLevel=\"1\">"));
    EXPECT_TRUE(wynik.contains("<row r=\"8\" outlineLevel=\"1\"/>"));
    EXPECT_TRUE(wynik.contains("<row r=\"9\" spans=\"1:1\" outlineLevel=\"1\"/>"));
    EXPECT_TRUE(wynik.contains("<row r=\"10\"/>"));
    EXPECT_TRUE(wynik.contains("<row r=\"17\"/>"));
    // A second pass with the same rows must return the same text, so the pass can run on an
    // already grouped sheet.
    EXPECT_EQ(pogrupujWierszeXml(wynik, {7, 8, 9}), wynik) << "idempotent";
}

// The rule written with the tag patterns themselves, as the reference for awkward tags.
QString grupujWzorcami(const QString& xml, const std::set<int>& wiersze)
{
    // The \b after "row" rejects longer names such as rows or row_x, because the next character is
    // a word character. A newline after the name is allowed, and [^>]* may span lines.
    const QRegularExpression wiersz(QStringLiteral("<row\\b[^>]*>"));
    // The leading \b stops a match inside a longer attribute name like ar. The first r attribute
    // with digits wins, so r="x" r="3" reads as row 3.
    const QRegularExpression numer(QStringLiteral("\\br=\"(\\d+)\""));
    // Removes every numeric level together with the whitespace before it. A non-numeric value such
    // as outlineLevel="x" stays in the tag.
    const QRegularExpression poziom(QStringLiteral("\\s*outlineLevel=\"\\d+\""));
    QString wynik = xml;
    // Matches are found on the original text, so each replacement has to be shifted by how much
    // earlier replacements grew the result.
    qsizetype przesuniecie = 0;
    for (auto it = wiersz.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const auto r = numer.match(m.captured(0));
        bool ok = false;
        // toInt reports failure on overflow, so a number too big for an int leaves ok false and
        // the tag untouched.
        const int n = r.hasMatch() ? r.captured(1).toInt(&ok) : 0;
        if (!ok || !wiersze.count(n))
            continue;
        QString tag = m.captured(0);
        tag.remove(poziom);
        // The attribute goes before "/>" for a self-closing tag and before ">" otherwise. A tag
        // with no ">" never matches the pattern, so it is never edited.
        tag.insert(tag.endsWith(QLatin1String("/>")) ? tag.size() - 2 : tag.size() - 1, QStringLiteral(" outlineLevel=\"1\""));
        wynik.replace(m.capturedStart(0) + przesuniecie, m.capturedLength(0), tag);
        przesuniecie += tag.size() - m.capturedLength(0);
    }
    return wynik;
}

// The function under test must agree character for character with the pattern-based reference on
// each odd tag. The cases are: near-miss names, a newline as separator, a missing r, a lookalike
// attribute, an overflowing number, repeated or malformed levels, no space before an attribute, a
// non-digit r, two rows in one string, and unterminated tags.
TEST(Grupowanie, AwkwardRowTagsFollowTheTagPatterns)
{
    const char* tagi[] = {
        "<row r=\"3\">",
        "<rows r=\"3\">",
        "<row_x r=\"3\">",
        "<row\nr=\"3\"\n>",
        "<row>",
        "<row ar=\"3\" r=\"4\">",
        "<row r=\"x\" r=\"3\">",
        "<row r=\"99999999999\">",
        "<row r=\"3\" outlineLevel=\"1\">",
        "<row r=\"3\"  \t outlineLevel=\"7\" outlineLevel=\"x\" ht=\"2\"  outlineLevel=\"2\"/>",
        "<row r=\"3\"outlineLevel=\"2\">",
        "<row r=\"ż\" r=\"3\"/>",
        "<row r=\"4\"/><row r=\"3\" spans=\"1:2\"/>",
        "<row r=\"3\"",
        "<row",
    };
    for (const char* t : tagi) {
        const QString xml = QStringLiteral("<sheetData>") + QString::fromUtf8(t) + QStringLiteral("<c/></sheetData>");
        EXPECT_EQ(pogrupujWierszeXml(xml, {3}), grupujWzorcami(xml, {3})) << t;
    }
}

TEST(Grupowanie, SheetPrAndWorksheetTagsFoundAsThePatternsFindThem)
{
    const QRegularExpression worksheet(QStringLiteral("<worksheet\\b[^>]*>"));
    // A sheetPr counts only if it is self-closing or closed later; the lazy .*? stops at the first
    // closing tag, and dot-all lets it cross newlines. An opening tag that is neither does not
    // match, so the search moves on to a later sheetPr.
    const QRegularExpression sheetPr(QStringLiteral("<sheetPr\\b[^>]*(?:/>|>.*?</sheetPr>)"),
                                     QRegularExpression::DotMatchesEverythingOption);
    const char* arkusze[] = {
        "<worksheet><sheetPr/><sheetData/></worksheet>",
        "<worksheets><worksheet x=\"1\"><sheetData/></worksheet>",
        "<worksheet_a><worksheet\n><sheetPrx/><sheetPr\ncodeName=\"a\"\n/></worksheet>",
        "<worksheet><sheetPr><tabColor rgb=\"FF00\"/>\n</sheetPr></worksheet>",
        "<worksheet><sheetPr a=\"/\"></worksheet>",
        "<worksheet><sheetPr a=\"/\"><sheetPr/></worksheet>",
        "<worksheet><sheetPr><outlinePr summaryBelow=\"1\"/></sheetPr><sheetPr/></worksheet>",
        "<worksheet><sheetPr>",
        "<worksheet",
        "<sheetPr/><worksheet>",
        "no tags at all",
    };
    for (const char* a : arkusze) {
        const QString xml = QString::fromUtf8(a);
        // Reference: the rule applied with the patterns themselves.
        QString oczekiwany = xml;
        const auto w = worksheet.match(xml);
        const auto p = sheetPr.match(xml);
        // Reference rule: with a worksheet tag and no sheetPr, the block is inserted right after
        // the worksheet tag. With no worksheet tag, the text stays as it is.
        if (w.hasMatch() && !p.hasMatch())
            oczekiwany.insert(w.capturedEnd(0), QStringLiteral("<sheetPr><outlinePr summaryBelow=\"0\" summaryRight=\"0\"/></sheetPr>"));
        const QString wynik = podsumowanieNadSzczegolami(xml);
        // Only when both tags are found may the output differ in a way the reference does not
        // spell out. Then the checks below pin down everything except the span of the first
        // sheetPr.
        if (!w.hasMatch() || !p.hasMatch())
            EXPECT_EQ(wynik, oczekiwany) << a;
        else {
            // Text before the matched sheetPr and text after it must be identical to the input.
            // Only that element may be rewritten.
            EXPECT_EQ(wynik.left(p.capturedStart(0)), xml.left(p.capturedStart(0))) << a;
            EXPECT_EQ(wynik.right(xml.size() - p.capturedEnd(0)), xml.mid(p.capturedEnd(0))) << a;
            EXPECT_TRUE(wynik.contains(QStringLiteral("<outlinePr summaryBelow=\"0\" summaryRight=\"0\"/>"))) << a;
        }
    }
}

// Each case fixes the exact output. A missing sheetPr is inserted after the worksheet tag. A
// self-closing one is opened up with its attributes kept. Existing children stay after the new
// outlinePr. An old outlinePr is replaced while the newline before it stays. Text without a
// worksheet tag is returned unchanged.
TEST(Grupowanie, SummaryAboveDetailsInEveryShapeOfSheetPr)
{
    const QString out = "<outlinePr summaryBelow=\"0\" summaryRight=\"0\"/>";
    struct P { QString przed, po; };
    const P przypadki[] = {
        {"<worksheet a=\"1\"><sheetData/>", "<worksheet a=\"1\"><sheetPr>" + out + "</sheetPr><sheetData/>"},
        {"<worksheet><sheetPr/><sheetData/>", "<worksheet><sheetPr>" + out + "</sheetPr><sheetData/>"},
        {"<worksheet><sheetPr filterMode=\"0\"/>", "<worksheet><sheetPr filterMode=\"0\">" + out + "</sheetPr>"},
        {"<worksheet><sheetPr><tabColor rgb=\"FF00\"/></sheetPr>",
         "<worksheet><sheetPr>" + out + "<tabColor rgb=\"FF00\"/></sheetPr>"},
        {"<worksheet><sheetPr>\n<outlinePr summaryBelow=\"1\"/></sheetPr>", "<worksheet><sheetPr>\n" + out + "</sheetPr>"},
        {"<arkusz/>", "<arkusz/>"},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(podsumowanieNadSzczegolami(p.przed), p.po) << p.przed.toStdString();
}

TEST(Grupowanie, PackagePassTouchesOnlyNamedSheets)
{
    const QString arkusz = naglowekArkusza + "<sheetData><row r=\"2\"/><row r=\"3\"/></sheetData></worksheet>";
    const QByteArray z = zbudujPaczke(paczka(arkusz, arkusz));
    // "OOG" names no sheet and "Notatki" has an empty set, so only sheet2 may change.
    const QByteArray wynik = pogrupujArkuszeXlsx(z, {{"Grupy", {3}}, {"OOG", {2}}, {"Notatki", {}}});
    ASSERT_NE(wynik, z);
    EXPECT_EQ(czesc(wynik, "xl/worksheets/sheet1.xml"), arkusz);
    EXPECT_TRUE(czesc(wynik, "xl/worksheets/sheet2.xml").contains("<row r=\"3\" outlineLevel=\"1\"/>"));
    EXPECT_TRUE(czesc(wynik, "xl/worksheets/sheet2.xml").contains("<sheetPr><outlinePr"));
    // Running again with the same request must give the same bytes, not a re-zipped copy.
    EXPECT_EQ(pogrupujArkuszeXlsx(wynik, {{"Grupy", {3}}}), wynik) << "nothing left to change";
    // An empty row set or an unknown sheet name must return the very input bytes.
    EXPECT_EQ(pogrupujArkuszeXlsx(z, {{"Grupy", {}}}), z);
    EXPECT_EQ(pogrupujArkuszeXlsx(z, {{"Brak", {1}}}), z);
}

TEST(Marginesy, ElementValuesInInches)
{
    EXPECT_EQ(elementMarginesow(), QStringLiteral("<pageMargins left=\"0.79\" right=\"0.39\" top=\"0.75\" "
                                                  "bottom=\"0.75\" header=\"0.31\" footer=\"0.31\"/>"));
}

// printOptions and pageMargins replace an old pageMargins element, or are inserted before
// pageSetup, headerFooter or drawing, or before the closing worksheet tag. An existing
// printOptions keeps its attributes and gains the centring one. An element with the value "0" is
// replaced, while one with "true" is left as it is. Text without a closing worksheet tag gives
// nullopt.
TEST(Marginesy, ReplacedOrInsertedInSchemaOrderAndCentred)
{
    const QString m = elementMarginesow();
    const QString c = "<printOptions horizontalCentered=\"1\"/>";
    struct P { QString przed; std::optional<QString> po; };
    const P przypadki[] = {
        {"<worksheet><sheetData/><drawing r:id=\"rId1\"/></worksheet>",
         "<worksheet><sheetData/>" + c + m + "<drawing r:id=\"rId1\"/></worksheet>"},
        {"<worksheet><sheetData/><pageMargins left=\"1\"/><pageSetup/></worksheet>",
         "<worksheet><sheetData/>" + c + m + "<pageSetup/></worksheet>"},
        {"<worksheet><sheetData/><headerFooter/><drawing/></worksheet>",
         "<worksheet><sheetData/>" + c + m + "<headerFooter/><drawing/></worksheet>"},
        {"<worksheet><sheetData/></worksheet>", "<worksheet><sheetData/>" + c + m + "</worksheet>"},
        {"<worksheet><printOptions gridLines=\"1\"/><pageMargins/></worksheet>",
         "<worksheet><printOptions gridLines=\"1\" horizontalCentered=\"1\"/>" + m + "</worksheet>"},
        {"<worksheet><printOptions horizontalCentered=\"0\"/><pageMargins/></worksheet>",
         "<worksheet>" + c + m + "</worksheet>"},
        {"<worksheet><printOptions horizontalCentered=\"true\"/><pageMargins/></worksheet>",
         "<worksheet><printOptions horizontalCentered=\"true\"/>" + m + "</worksheet>"},
        {"<worksheet>", std::nullopt},
        {"<chartsheet/>", std::nullopt},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(podmienMarginesyXml(p.przed), p.po) << p.przed.toStdString();
}

// Only sheet2 is checked for the new element. The second run must return identical bytes, so the
// pass has a fixed point.
TEST(Marginesy, PackagePassAndItsFixedPoint)
{
    const QByteArray z = zbudujPaczke(paczka(naglowekArkusza + "<sheetData/></worksheet>"));
    const QByteArray raz = ustawMarginesyXlsx(z);
    ASSERT_NE(raz, z);
    EXPECT_TRUE(czesc(raz, "xl/worksheets/sheet2.xml").contains(elementMarginesow()));
    EXPECT_EQ(ustawMarginesyXlsx(raz), raz);
}

// sheet1 has a drawing relationship but no drawing element, so its only relationship goes, and
// with it the whole rels part, drawing1, drawing1's rels and its content-types override. sheet2
// refers to drawing2 through r:id, so drawing2 and its parts stay. The surviving entries keep
// their order.
TEST(Rysunki, OrphanedDrawingRelationshipsAndPartsGo)
{
    auto w = paczka(naglowekArkusza + "<sheetData/></worksheet>",
                    naglowekArkusza + "<sheetData/><drawing r:id=\"rId1\"/></worksheet>");
    const QByteArray rel = "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>";
    w.push_back({"xl/worksheets/_rels/sheet1.xml.rels", rel});
    w.push_back({"xl/drawings/drawing1.xml", "<wsDr/>"});
    w.push_back({"xl/drawings/_rels/drawing1.xml.rels", "<Relationships/>"});
    w.push_back({"xl/drawings/drawing2.xml", "<wsDr/>"});
    w.push_back({"xl/drawings/_rels/drawing2.xml.rels", "<Relationships/>"});
    w.push_back({"xl/worksheets/_rels/sheet2.xml.rels",
                 "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/drawing\" Target=\"../drawings/drawing2.xml\"/>"
                 "<Relationship Id=\"rId2\" Type=\"http://x/hyperlink\" Target=\"http://a\"/></Relationships>"});
    const QByteArray z = zbudujPaczke(w);
    const QByteArray wynik = usunOsieroconeRysunkiXlsx(z);
    const auto r = otworzPaczke(wynik);
    ASSERT_TRUE(r);
    std::vector<QString> nazwy;
    for (const auto& e : *r)
        nazwy.push_back(e.nazwa);
    const std::vector<QString> oczekiwane{"[Content_Types].xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                          "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                          "xl/drawings/drawing2.xml", "xl/drawings/_rels/drawing2.xml.rels",
                                          "xl/worksheets/_rels/sheet2.xml.rels"};
    EXPECT_EQ(nazwy, oczekiwane);
    EXPECT_FALSE(czesc(wynik, "[Content_Types].xml").contains("drawing1"));
    EXPECT_TRUE(czesc(wynik, "[Content_Types].xml").contains("sheet1.xml"));
    // A second run finds nothing left to remove and must return the same bytes.
    EXPECT_EQ(usunOsieroconeRysunkiXlsx(wynik), wynik);

    // a sheet without a drawing but with other relationships keeps them
    auto w2 = paczka(naglowekArkusza + "<sheetData/></worksheet>");
    // When a sheet's rels part also holds other relationships, only the drawing relationship is
    // removed and the part itself stays.
    w2.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                  "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/drawing\" Target=\"../drawings/drawing1.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"http://x/hyperlink\" Target=\"http://a\"/></Relationships>"});
    const QByteArray wynik2 = usunOsieroconeRysunkiXlsx(zbudujPaczke(w2));
    EXPECT_EQ(czesc(wynik2, "xl/worksheets/_rels/sheet1.xml.rels"),
              "<Relationships><Relationship Id=\"rId2\" Type=\"http://x/hyperlink\" Target=\"http://a\"/></Relationships>");
}

TEST(SerialPoMiesiacach, EndOfMonthAndLeapYears)
{
    // Serials count days from this zero day, as QDate::daysTo computes them.
    const QDate zero(1899, 12, 30);
    const auto serial = [&](int y, int m, int d) { return static_cast<double>(zero.daysTo(QDate(y, m, d))); };
    // The expected value is the same day of the month, sixty months later.
    EXPECT_EQ(serialPoMiesiacach(serial(2024, 1, 31), 60), zero.daysTo(QDate(2029, 1, 31)));
    // Twelve months after a leap day has no such day, so the result clamps to the last day of that
    // February.
    EXPECT_EQ(serialPoMiesiacach(serial(2024, 2, 29), 12), zero.daysTo(QDate(2025, 2, 28)));
    // One month after the 31st clamps to the 29th in a leap year.
    EXPECT_EQ(serialPoMiesiacach(serial(2024, 1, 31), 1), zero.daysTo(QDate(2024, 2, 29)));
    // Going back a month clamps the same way.
    EXPECT_EQ(serialPoMiesiacach(serial(2024, 3, 31), -1), zero.daysTo(QDate(2024, 2, 29)));
    // Minus 13 months crosses a year boundary: the result is the same day one month back, one year
    // earlier.
    EXPECT_EQ(serialPoMiesiacach(serial(2024, 1, 15), -13), zero.daysTo(QDate(2022, 12, 15)));
    // The fraction of a day is dropped before shifting, so 0.4 extra leaves the result on the same
    // day.
    EXPECT_EQ(serialPoMiesiacach(serial(2024, 1, 15) + 0.4, 0), zero.daysTo(QDate(2024, 1, 15)));
    EXPECT_FALSE(serialPoMiesiacach(1.0, 12)) << "1899-12-31 is before 1900";
    // A NaN serial yields no result rather than a garbage date.
    EXPECT_FALSE(serialPoMiesiacach(std::nan(""), 1));
}

TEST(Formuly, EdateCellsGetTheirValueAndCalcOnLoad)
{
    // D1 holds a number. The EDATE cells have empty values and vary the month argument: an
    // arithmetic expression, an integer with spaces around the arguments, a non-number, and a
    // reference to a cell that does not exist.
    const QString arkusz = naglowekArkusza +
                           "<sheetData><row r=\"1\"><c r=\"D1\" s=\"1\"><v>45322</v></c>"
                           "<c r=\"I1\" s=\"2\"><f>EDATE(D1,5*12)</f><v></v></c>"
                           "<c r=\"J1\"><f>EDATE( D1 , 12 )</f><v/></c>"
                           "<c r=\"K1\"><f>EDATE(D1,x)</f><v></v></c>"
                           "<c r=\"L1\"><f>EDATE(Z9,1)</f><v></v></c></row></sheetData></worksheet>";
    const QString wynik = uzupelnijFormulyXml(arkusz);
    const QDate zero(1899, 12, 30);
    // The expectation implies that 5*12 is evaluated to 60 months from D1's serial.
    EXPECT_TRUE(wynik.contains(QStringLiteral("<f>EDATE(D1,5*12)</f><v>%1</v>").arg(zero.daysTo(QDate(2029, 1, 31)))));
    EXPECT_TRUE(wynik.contains(QStringLiteral("<f>EDATE( D1 , 12 )</f><v>%1</v>").arg(zero.daysTo(QDate(2025, 1, 31)))));
    // A month argument that is not a number, or a date cell that is absent, leaves the cached
    // value empty instead of guessing.
    EXPECT_TRUE(wynik.contains("<f>EDATE(D1,x)</f><v></v>"));
    EXPECT_TRUE(wynik.contains("<f>EDATE(Z9,1)</f><v></v>"));
    // Cells that already hold a value are left alone on a second pass.
    EXPECT_EQ(uzupelnijFormulyXml(wynik), wynik);

    // fullCalcOnLoad="1" is appended to calcPr. A workbook without calcPr is unchanged, and an
    // existing fullCalcOnLoad, even "0", is kept.
    EXPECT_EQ(wlaczPrzeliczanieXml("<workbook><calcPr calcId=\"1\"/></workbook>"),
              "<workbook><calcPr calcId=\"1\" fullCalcOnLoad=\"1\"/></workbook>");
    EXPECT_EQ(wlaczPrzeliczanieXml("<workbook/>"), "<workbook/>");
    EXPECT_EQ(wlaczPrzeliczanieXml("<calcPr fullCalcOnLoad=\"0\"/>"), "<calcPr fullCalcOnLoad=\"0\"/>");

    // The package pass both fills values and marks the workbook. A second run returns identical
    // bytes.
    const QByteArray z = zbudujPaczke(paczka(arkusz));
    const QByteArray raz = uzupelnijWartosciFormulXlsx(z);
    ASSERT_NE(raz, z);
    EXPECT_TRUE(czesc(raz, "xl/workbook.xml").contains("fullCalcOnLoad=\"1\""));
    EXPECT_EQ(uzupelnijWartosciFormulXlsx(raz), raz);
}

TEST(Przebiegi, BytesThatAreNoArchiveComeBackUnchanged)
{
    // Empty input, plain text, a truncated local-header signature and a block of zero bytes. None
    // of them opens as an archive.
    const QByteArray smieci[] = {QByteArray(), QByteArray("to nie jest zip"), QByteArray("PK\x03\x04\x14\x00", 6),
                                 QByteArray(1000, '\0')};
    // Each of the four package passes must hand back exactly the bytes it was given when they do
    // not open as an archive.
    for (const auto& b : smieci) {
        EXPECT_EQ(pogrupujArkuszeXlsx(b, {{"Grupy", {1, 2}}}), b);
        EXPECT_EQ(ustawMarginesyXlsx(b), b);
        EXPECT_EQ(usunOsieroconeRysunkiXlsx(b), b);
        EXPECT_EQ(uzupelnijWartosciFormulXlsx(b), b);
    }
}

} // namespace
