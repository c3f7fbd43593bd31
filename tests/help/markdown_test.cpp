/*
 * Tests the help screen's Markdown reader in three ways: table cases for the block parser, full
 * sweeps of short lines and texts against regular expressions that state the intended line and
 * inline rules, and the style and text helpers that turn the help file into display text. Block
 * results are compared as text built by opis, and inline runs as a letter string built by ruchy,
 * so a failing case prints both sides in full rather than one mismatched field.
 */
#include "app/help/markdown.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds an expected block whose rows stay empty unless given. Per the cases below, rows hold a
// table's cells, or, for a numbered item, a single row with the number as written.
MdBlock blok(MdKind k, const QString& t = {}, QList<QStringList> wiersze = {}) { return {k, t, std::move(wiersze)}; }

// Prints each block on its own line: the kind as its integer value, the quoted text, then each row
// in brackets with cells joined by a bar. Two lists therefore print alike only when kind, text and
// every cell match in order, and EXPECT_EQ shows the whole list on failure.
std::string opis(const QList<MdBlock>& bloki)
{
    std::string s;
    for (const MdBlock& b : bloki) {
        s += std::to_string(static_cast<int>(b.kind)) + ":\"" + b.text.toStdString() + "\"";
        for (const QStringList& w : b.rows)
            s += " [" + w.join(QStringLiteral("|")).toStdString() + "]";
        s += "\n";
    }
    return s;
}

// One table row: a label printed on failure, the raw input and the blocks expected, in order.
struct Przypadek {
    const char* nazwa;
    QString wejscie;
    QList<MdBlock> oczekiwane;
};

} // namespace

TEST(ParseMarkdown, LineRulesEdgeCases)
{
    using K = MdKind;
    const std::vector<Przypadek> przypadki = {
        {"paragraph ended by a heading", "para jeden\nlinia dwa\n# Tytuł\ndalej",
         {blok(K::text, "para jeden linia dwa"), blok(K::h1, "Tytuł"), blok(K::text, "dalej")}},
        {"unterminated fence still yields its code", "wstęp\n```\n  kod  \ndruga",
         {blok(K::text, "wstęp"), blok(K::code, "  kod\ndruga")}},
        {"hash before a word is text", "#słowo dalej\n#tag", {blok(K::text, "#słowo dalej #tag")}},
        {"bar without separator row is text", "a | b\nc | d", {blok(K::text, "a | b c | d")}},
        {"a lone bar below is no separator", "a|b\n|", {blok(K::text, "a|b |")}},
        {"indented line after a heading starts a paragraph", "## Nagłówek\n  wcięty",
         {blok(K::h2, "Nagłówek"), blok(K::text, "wcięty")}},
        {"indented line after a numbered item extends it", "1. Pierwszy\n  ciąg dalszy",
         {blok(K::number, "Pierwszy ciąg dalszy", {{"1"}})}},
        {"indented line after a bullet and a quote extends them", "- a\n  b\n> q\n  r",
         {blok(K::bullet, "a b"), blok(K::quote, "q r")}},
        {"indented marker lines are blocks of their own", "- a\n  - b\n  > c\n  2. d\n  #e",
         {blok(K::bullet, "a"), blok(K::bullet, "b"), blok(K::quote, "c"), blok(K::number, "d", {{"2"}}),
          blok(K::text, "#e")}},
        {"indented line joins the paragraph being gathered", "Pierwszy.\n\nDrugi\n  dalej",
         {blok(K::text, "Pierwszy."), blok(K::text, "Drugi dalej")}},
        {"indented line after code starts a paragraph", "```\nx\n```\n  po kodzie",
         {blok(K::code, "x"), blok(K::text, "po kodzie")}},
        {"one space is no continuation", "- a\n b", {blok(K::bullet, "a"), blok(K::text, "b")}},
        {"longest heading marker wins; four hashes are text", "### trzy\n## dwa\n# jeden\n#### cztery",
         {blok(K::h3, "trzy"), blok(K::h2, "dwa"), blok(K::h1, "jeden"), blok(K::text, "#### cztery")}},
        {"markers need their space", ">cytat\n-myślnik\n*gwiazdka\n#", {blok(K::text, ">cytat -myślnik *gwiazdka #")}},
        {"dividers, CRLF and blank lines", "a\r\n---\r\n***\r\n\r\n   \r\nb",
         {blok(K::text, "a"), blok(K::divider), blok(K::divider), blok(K::text, "b")}},
        {"fence keeps indentation and markup, trims line ends", "```cpp\n# nie nagłówek\n\t  x  \n\n```",
         {blok(K::code, "# nie nagłówek\n\t  x\n")}},
        {"empty fences", "```\n```", {blok(K::code, "")}},
        {"unterminated fence with nothing in it", "tekst\n```", {blok(K::text, "tekst")}},
        {"numbered items keep their number as written", "10. a\n2.\tb\n1.x\n3.",
         {blok(K::number, "a", {{"10"}}), blok(K::number, "b", {{"2"}}), blok(K::text, "1.x 3.")}},
        {"table: separator skipped, cells trimmed, ends at a line without a bar",
         "przed\n| A | B |\n|---|:-:|\n| 1 | 2 | 3 |\n|x|\nkoniec",
         {blok(K::text, "przed"), blok(K::table, {}, {{"A", "B"}, {"1", "2", "3"}, {"x"}}), blok(K::text, "koniec")}},
        {"table ends at a blank line and the next line is read anew", "a|b\n-|-\nc|d\n\n# Dalej",
         {blok(K::table, {}, {{"a", "b"}, {"c", "d"}}), blok(K::h1, "Dalej")}},
        {"a table swallows a fence line with a bar", "a|b\n--|--\n```|x",
         {blok(K::table, {}, {{"a", "b"}, {"```", "x"}})}},
        {"empty text", "", {}},
    };
    // Compares printed forms rather than the lists, so a mismatch shows both block lists and the
    // case label.
    for (const Przypadek& p : przypadki)
        EXPECT_EQ(opis(parseMarkdown(p.wejscie)), opis(p.oczekiwane)) << p.nazwa;
}

// The hand-written line patterns agree with the regular expressions that define them, on every
// short line over the characters that matter.
TEST(ParseMarkdown, LinePatternsAgreeWithTheirExpressions)
{
    // The numbered-item rule in full: digits, a dot, at least one whitespace character, then the
    // rest as text.
    const QRegularExpression numer(QStringLiteral("^(\\d+)\\.\\s+(.*)$"));
    // The separator-row rule: an optional leading bar, then only spaces, colons, dashes and bars,
    // with at least one bar after the first of them.
    const QRegularExpression separator(QStringLiteral("^\\|?[\\s:\\-|]+\\|[\\s:\\-|]*$"));
    // Ten characters: the marker characters, a letter, a tab and two non-ASCII characters, so both
    // parsers meet text outside ASCII.
    const QString znaki = QStringLiteral("1.|: -a\t") + QChar(0x0663) + QChar(0x00A0);
    // Grows every string of length 0 to 4 over the ten characters, giving 1 + 10 + 100 + 1000 +
    // 10000 = 11111 lines.
    std::vector<QString> linie = {QString()};
    for (int dlugosc = 1; dlugosc <= 4; ++dlugosc) {
        std::vector<QString> dluzsze;
        for (const QString& l : linie)
            if (l.size() == dlugosc - 1)
                for (QChar c : znaki)
                    dluzsze.push_back(l + c);
        linie.insert(linie.end(), dluzsze.begin(), dluzsze.end());
    }
    int sprawdzonych = 0;
    for (const QString& l : linie) {
        const QString t = l.trimmed();
        // Lines that trim to nothing or begin with a dash are left out, because the parser can
        // read them as blank lines, bullets or dividers, and neither expression describes those
        // rules.
        if (t.isEmpty() || t.startsWith(u'-') || t == QLatin1String("---"))
            continue;
        const auto m = numer.match(t);
        // Parses the untrimmed line while the expression sees the trimmed one, so handling of
        // leading and trailing whitespace is covered as well.
        const QList<MdBlock> jako = parseMarkdown(l);
        ASSERT_FALSE(jako.isEmpty());
        EXPECT_EQ(jako.first().kind == MdKind::number, m.hasMatch()) << l.toStdString();
        // Number and text are compared only when both sides see a numbered item. The written
        // number goes in the single row and the rest becomes the text.
        if (m.hasMatch() && jako.first().kind == MdKind::number) {
            EXPECT_EQ(jako.first().rows, QList<QStringList>{{m.captured(1)}});
            EXPECT_EQ(jako.first().text, m.captured(2));
        }
        // With "x|y" above it, the line is the candidate separator row. A table must start exactly
        // when the line has a bar and matches the separator rule.
        const QList<MdBlock> podNaglowkiem = parseMarkdown(QStringLiteral("x|y\n") + l);
        const bool tabela = l.contains(u'|') && separator.match(t).hasMatch();
        EXPECT_EQ(podNaglowkiem.first().kind == MdKind::table, tabela) << l.toStdString();
        ++sprawdzonych;
    }
    // The lower bound catches a sweep that has quietly shrunk, through the generator or the skip
    // rule, so the test cannot pass by checking almost nothing.
    EXPECT_GT(sprawdzonych, 5000);
}

namespace {

// Encodes runs as B for bold, C for code and P for plain, each followed by its text in
// parentheses. For example, "a **b** c" gives P(a )B(b)P( c).
std::string ruchy(const QList<MdSpan>& r)
{
    std::string s;
    for (const MdSpan& x : r)
        s += std::string(x.rodzaj == MdRodzajRuchu::pogrubiony ? "B" : x.rodzaj == MdRodzajRuchu::kod ? "C" : "P") + "(" +
             x.tekst.toStdString() + ")";
    return s;
}

} // namespace

TEST(MdSpans, BoldCodeAndLiteralMarks)
{
    // In "***x**", the first two stars open bold and the nearest closing pair ends it, leaving
    // "*x" inside. In "**a**b**", the bold closes after "a", and the trailing "b**" has no
    // partner, so it stays plain.
    const std::vector<std::pair<QString, std::string>> przypadki = {
        {"a **b** c", "P(a )B(b)P( c)"},
        {"**a** **b**", "B(a)P( )B(b)"},
        {"**a**b**", "B(a)P(b**)"},
        {"****", "P(****)"},
        {"***x**", "B(*x)"},
        {"**nie zamknięte", "P(**nie zamknięte)"},
        {"`kod` i `` pusty", "C(kod)P( i `` pusty)"},
        {"`a**b**` potem", "C(a**b**)P( potem)"},
        {"**`x`**", "B(`x`)"},
        {"*jedna* _pod_ __dwa__ 2*3*4 [link](x)", "P(*jedna* _pod_ __dwa__ 2*3*4 [link](x))"},
        {"`", "P(`)"},
        {"", ""},
    };
    QTextCharFormat baza;
    for (const auto& [tekst, oczekiwane] : przypadki)
        EXPECT_EQ(ruchy(mdSpans(tekst, baza)), oczekiwane) << tekst.toStdString();
}

TEST(MdSpans, AgreesWithTheExpressionOnEveryShortText)
{
    // The reference rule: bold is the shortest text between two double stars, and code is a
    // non-empty run without backticks between single backticks. Matches are taken left to right
    // without overlap.
    const QRegularExpression wzor(QStringLiteral("\\*\\*(.+?)\\*\\*|`([^`]+)`"));
    // The newline lets spans be tested across line ends.
    const QString znaki = QStringLiteral("*`a\n");
    std::vector<QString> teksty = {QString()};
    // Each string shorter than 7 gets every character appended, giving all 21845 strings of length
    // 0 to 7. This stays under the 30000 cap.
    for (size_t i = 0; i < teksty.size() && teksty.size() < 30000; ++i)
        if (teksty[i].size() < 7)
            for (QChar c : znaki)
                teksty.push_back(teksty[i] + c);
    QTextCharFormat baza;
    for (const QString& t : teksty) {
        // Builds the expected runs from the expression: the gap before each match is plain, the
        // match is bold or code, and whatever follows the last match is plain.
        std::string oczekiwane;
        qsizetype po = 0;
        auto it = wzor.globalMatch(t);
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.capturedStart() > po)
                oczekiwane += "P(" + t.mid(po, m.capturedStart() - po).toStdString() + ")";
            // capturedStart(1) is -1 when the code alternative matched, so the first group shows
            // which rule fired.
            oczekiwane += m.capturedStart(1) >= 0 ? "B(" + m.captured(1).toStdString() + ")"
                                                                         : "C(" + m.captured(2).toStdString() + ")";
            po = m.capturedEnd();
        }
        if (po < t.size())
            oczekiwane += "P(" + t.mid(po).toStdString() + ")";
        // ASSERT stops at the first disagreement, so one fault does not print thousands of
        // failures.
        ASSERT_EQ(ruchy(mdSpans(t, baza)), oczekiwane) << t.toStdString();
    }
}

TEST(MdSpans, RunStyles)
{
    QTextCharFormat baza;
    baza.setForeground(QColor(200, 0, 0));
    baza.setFontPointSize(11);
    // The text splits into four runs: "a ", "b", " " and "c".
    const QList<MdSpan> r = mdSpans(QStringLiteral("a **b** `c`"), baza);
    ASSERT_EQ(r.size(), 4);
    // The plain run keeps the base format unchanged.
    EXPECT_EQ(r[0].styl, baza);
    // The bold run adds weight 700 and keeps the base point size.
    EXPECT_EQ(r[1].styl.fontWeight(), 700);
    EXPECT_EQ(r[1].styl.fontPointSize(), 11);
    EXPECT_TRUE(r[3].styl.fontFixedPitch());
    EXPECT_EQ(r[3].styl.fontFamilies().toStringList(), QStringList{"monospace"});
    // The code run's background is the base text colour at about 8% opacity. The code run does not
    // inherit bold.
    const QColor tlo = r[3].styl.background().color();
    EXPECT_EQ(tlo.rgb(), QColor(200, 0, 0).rgb());
    EXPECT_NEAR(tlo.alphaF(), 0.08, 0.005);
    EXPECT_EQ(r[3].styl.fontWeight(), baza.fontWeight());
}

TEST(Instrukcja, VersionLine)
{
    // The prefix is expected only for values made of digits and dots, such as "7". Any other text,
    // including a leading letter and the empty string, passes unchanged.
    const std::vector<std::pair<QString, QString>> przypadki = {
        {"2026.11.031", "Wersja: 2026.11.031"},
        {"7", "Wersja: 7"},
        {"wersja testowa", "wersja testowa"},
        {"v2026.12", "v2026.12"},
        {"", ""},
    };
    for (const auto& [wersja, linia] : przypadki)
        EXPECT_EQ(liniaWersjiInstrukcji(wersja), linia) << wersja.toStdString();
}

TEST(Instrukcja, FileBytesAsText)
{
    const QString polskie = QStringLiteral("Zażółć gęślą jaźń ŁŚŹŻ");
    // UTF-8 bytes decode to the same Polish text.
    EXPECT_EQ(tekstInstrukcji(polskie.toUtf8()), polskie);
    // The same words as an older Windows editor saves them.
    const QByteArray cp1250("Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1 \xa3\x8c\x8f\xaf");
    // The single-byte encoding must decode to the same text as the UTF-8 bytes.
    EXPECT_EQ(tekstInstrukcji(cp1250), polskie);
    // The bytes before the heading marker must be dropped, so the first line still parses as a
    // level-one heading.
    EXPECT_EQ(parseMarkdown(tekstInstrukcji("\xef\xbb\xbf# Tytu\xc5\x82")).value(0), (MdBlock{MdKind::h1, "Tytuł", {}}));
    // An embedded zero byte neither ends the text nor is dropped: three bytes give three
    // characters.
    EXPECT_EQ(tekstInstrukcji(QByteArray("a\0b", 3)).size(), 3);
}
