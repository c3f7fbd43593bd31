/*
 * Marks chosen rows of worksheet XML with outlineLevel="1" and makes the sheet show outline
 * summaries above and to the left, working on the XML text of sheets inside the zip package.
 * pogrupujArkuszeXlsx finds each named sheet's part, runs pogrupujWierszeXml and then
 * podsumowanieNadSzczegolami on its text, and rebuilds the package from the changed parts. The row
 * pass scans tags with small hand-written matchers that mirror simple pattern classes on ASCII.
 * Each pass returns its input string when it changes nothing.
 */
#include "app/reports/xlsx_outline.h"

#include "app/reports/xlsx_zip.h"

#include <QRegularExpression>

#include <optional>

namespace {

// summaryBelow and summaryRight of 0 put each group's summary row above and its summary column
// left of the details.
const QString outlinePr = QStringLiteral("<outlinePr summaryBelow=\"0\" summaryRight=\"0\"/>");

} // namespace

namespace {

// \w and \s as the tag patterns understand them (ASCII).
bool znakSlowa(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}
bool bialy(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f' || u == u'\v';
}
bool cyfra(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// First `<name\b[^>]*>` start tag at or after `od`: its start and one past its end.
std::optional<std::pair<qsizetype, qsizetype>> znacznikStartowy(QStringView t, QStringView nazwa, qsizetype od = 0)
{
    for (qsizetype i = t.indexOf(nazwa, od); i >= 0; i = t.indexOf(nazwa, i + 1)) {
        const qsizetype po = i + nazwa.size();
        // The name must end at a non-word character, so "<row" does not stop at "<rowBreaks".
        if (po < t.size() && znakSlowa(t[po]))
            continue;
        const qsizetype g = t.indexOf(u'>', po);
        // A start with no closing '>' after it ends the search instead of trying later matches.
        if (g < 0)
            return std::nullopt;
        return std::make_pair(i, g + 1);
    }
    return std::nullopt;
}

// End of the digits run starting at `i` followed by a quote: the index of the quote, or -1.
qsizetype cyfryICudzyslow(QStringView t, qsizetype i)
{
    const qsizetype od = i;
    while (i < t.size() && cyfra(t[i]))
        ++i;
    // At least one digit is required: r="" gives -1.
    return i > od && i < t.size() && t[i] == u'"' ? i : -1;
}

// The number of the first r="digits" attribute in a row tag (`\br="(\d+)"`).
std::optional<int> numerWiersza(QStringView tag)
{
    for (qsizetype i = tag.indexOf(u"r=\""); i >= 0; i = tag.indexOf(u"r=\"", i + 1)) {
        // A word character before r= means another attribute's name ends in r, so that match is
        // skipped.
        if (i > 0 && znakSlowa(tag[i - 1]))
            continue;
        const qsizetype koniec = cyfryICudzyslow(tag, i + 3);
        if (koniec < 0)
            continue;
        bool ok = false;
        const int n = tag.mid(i + 3, koniec - i - 3).toInt(&ok);
        // A digit run too long for int ends the search with none rather than trying later r=
        // attributes.
        return ok ? std::optional<int>(n) : std::nullopt;
    }
    return std::nullopt;
}

// The tag without any outlineLevel="digits" attribute and the white space before it.
QString bezPoziomu(QStringView tag)
{
    QString wynik;
    qsizetype poprzedni = 0;
    for (qsizetype i = tag.indexOf(u"outlineLevel=\""); i >= 0; i = tag.indexOf(u"outlineLevel=\"", i + 1)) {
        const qsizetype koniec = cyfryICudzyslow(tag, i + 14);
        if (koniec < 0)
            continue;
        qsizetype od = i;
        // The white space before the attribute goes too, but never text before the previous cut:
        // `<row r="3" outlineLevel="2">` becomes `<row r="3">`.
        while (od > poprzedni && bialy(tag[od - 1]))
            --od;
        wynik.append(tag.mid(poprzedni, od - poprzedni));
        poprzedni = koniec + 1;
        i = koniec;
    }
    wynik.append(tag.mid(poprzedni));
    return wynik;
}

// A tag that already ends in its only outlineLevel="1" (after exactly one blank) would be rebuilt
// as it is.
bool juzNaPoziomieJeden(QStringView tag)
{
    // True only when the last attribute is ` outlineLevel="1"` after a single blank and no other
    // outlineLevel appears, e.g. `<row r="2" outlineLevel="1">`; stripping and re-adding would
    // give the same text.
    const QStringView koniec = tag.endsWith(u"/>") ? tag.chopped(2) : tag.chopped(1);
    const QStringView atrybut = u" outlineLevel=\"1\"";
    if (!koniec.endsWith(atrybut) || koniec.size() <= atrybut.size() || bialy(koniec[koniec.size() - atrybut.size() - 1]))
        return false;
    return tag.indexOf(u"outlineLevel=\"") == koniec.size() - atrybut.size() + 1 &&
           tag.indexOf(u"outlineLevel=\"", koniec.size() - atrybut.size() + 2) < 0;
}

} // namespace

QString pogrupujWierszeXml(const QString& xml, const std::set<int>& wiersze)
{
    // Row start tags found by hand, not by pattern: this runs on every commit.
    const QStringView t(xml);
    QString wynik;
    qsizetype poprzedni = 0;
    // Each search resumes after the previous tag's '>', and untouched text between replaced tags
    // is copied in slices.
    for (auto z = znacznikStartowy(t, u"<row"); z; z = znacznikStartowy(t, u"<row", z->second)) {
        const qsizetype i = z->first, zamkniecie = z->second - 1;
        const QStringView stary = t.mid(i, zamkniecie + 1 - i);
        const auto n = numerWiersza(stary);
        if (!n || !wiersze.count(*n))
            continue;
        if (juzNaPoziomieJeden(stary))
            continue;
        // Any existing level is stripped and level 1 goes at the end, before "/>" or ">": `<row
        // r="5" spans="1:3">` gets ` outlineLevel="1"` after `spans="1:3"`.
        QString tag = bezPoziomu(stary);
        const qsizetype koniec = tag.endsWith(QLatin1String("/>")) ? tag.size() - 2 : tag.size() - 1;
        tag.insert(koniec, QStringLiteral(" outlineLevel=\"1\""));
        // A tag whose rebuild comes out identical stays in place and is not copied.
        if (tag == stary)
            continue;
        // The output buffer is allocated only at the first change.
        if (wynik.isEmpty())
            wynik.reserve(xml.size() + 64);
        wynik.append(t.mid(poprzedni, i - poprzedni));
        wynik.append(tag);
        poprzedni = zamkniecie + 1;
    }
    // poprzedni stays 0 only when no tag was replaced, and then the input string itself is
    // returned.
    if (poprzedni == 0)
        return xml;
    wynik.append(t.mid(poprzedni));
    return wynik;
}

namespace {

// First sheetPr element (`<sheetPr\b[^>]*(?:/>|>.*?</sheetPr>)`, across lines).
std::optional<std::pair<qsizetype, qsizetype>> elementSheetPr(QStringView t)
{
    for (auto z = znacznikStartowy(t, u"<sheetPr"); z; z = znacznikStartowy(t, u"<sheetPr", z->first + 1)) {
        const qsizetype g = z->second - 1;
        // g > first + 8 keeps the '/' from being part of "<sheetPr" itself; in `<sheetPr/>` the
        // '>' is at first + 9.
        if (g > z->first + 8 && t[g - 1] == u'/')
            return z;
        // An open tag without a closing tag is passed over and the search moves to the next
        // sheetPr.
        const qsizetype e = t.indexOf(u"</sheetPr>", g + 1);
        // 10 is the length of "</sheetPr>".
        if (e >= 0)
            return std::make_pair(z->first, e + 10);
    }
    return std::nullopt;
}

} // namespace

QString podsumowanieNadSzczegolami(const QString& xml)
{
    // The two searches over the whole sheet are done by hand; this runs on every commit.
    static const QRegularExpression outline(QStringLiteral("<outlinePr\\b[^>]*/>"));
    static const QRegularExpression startPr(QStringLiteral("<sheetPr\\b[^>]*>"));
    const auto w = znacznikStartowy(xml, u"<worksheet");
    if (!w)
        return xml;
    const auto p = elementSheetPr(xml);
    if (!p) {
        QString wynik = xml;
        // Without sheetPr, a new one goes right after the worksheet start tag, in the first child
        // position.
        wynik.insert(w->second, QStringLiteral("<sheetPr>") + outlinePr + QStringLiteral("</sheetPr>"));
        return wynik;
    }
    const QStringView stary = QStringView(xml).mid(p->first, p->second - p->first);
    QString element = stary.toString();
    // Existing outlinePr elements are replaced whole, dropping any other attributes they had.
    if (outline.match(element).hasMatch()) {
        element.replace(outline, outlinePr);
    } else if (element.endsWith(QLatin1String("/>")) && startPr.match(element).capturedLength(0) == element.size()) {
        element = element.left(element.size() - 2) + u'>' + outlinePr + QStringLiteral("</sheetPr>");
    } else {
        const auto s = startPr.match(element);
        element.insert(s.capturedEnd(0), outlinePr);
    }
    // An element already as wanted leaves the sheet string untouched.
    if (element == stary)
        return xml;
    QString wynik = xml;
    wynik.replace(p->first, stary.size(), element);
    return wynik;
}

QByteArray pogrupujArkuszeXlsx(const QByteArray& xlsx, const GrupyWierszy& grupy)
{
    // Nothing to group: the package is returned without being opened.
    bool cos = false;
    for (const auto& g : grupy)
        cos = cos || !g.second.empty();
    if (!cos)
        return xlsx;
    const auto paczka = PaczkaZip::otworz(xlsx);
    // An unreadable package comes back as given.
    if (!paczka)
        return xlsx;
    std::map<QString, QByteArray> zmiany;
    for (const auto& [nazwa, wiersze] : grupy) {
        if (wiersze.empty())
            continue;
        // Sheets with no matching name or no readable part are skipped.
        const QString czesc = sciezkaArkusza(*paczka, nazwa);
        const auto dane = czesc.isEmpty() ? std::nullopt : paczka->dane(czesc);
        if (!dane)
            continue;
        // A sheet named twice builds on its already changed text, so both row sets apply.
        const QString xml = QString::fromUtf8(zmiany.count(czesc) ? zmiany[czesc] : *dane);
        const QString nowy = podsumowanieNadSzczegolami(pogrupujWierszeXml(xml, wiersze));
        if (nowy != xml)
            zmiany[czesc] = nowy.toUtf8();
    }
    return przebudujPaczke(*paczka, xlsx, zmiany);
}
