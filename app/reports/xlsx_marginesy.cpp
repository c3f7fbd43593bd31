/*
 * Puts fixed page margins and horizontal centring on each worksheet of an XLSX package, and drops
 * drawing relationships that no sheet draws. Each pass opens the zip and edits the selected parts
 * as text with regular expressions. It then hands the changed parts to przebudujPaczke, along with
 * the parts to delete in the drawing pass. A package that does not open is returned as given.
 */
#include "app/reports/xlsx_marginesy.h"

#include "app/reports/xlsx_zip.h"

#include <QRegularExpression>

#include <set>

namespace {

// Inches with 2 decimals, trailing zeros (and a bare point) stripped.
QString liczba(double cm)
{
    // 1.9 cm is 0.748 in, giving "0.75"; 2.54 cm gives "1.00", stripped to "1".
    static const QRegularExpression zera(QStringLiteral("\\.?0+$"));
    QString s = QString::number(cm / 2.54, 'f', 2);
    s.remove(zera);
    return s;
}

const QRegularExpression& marginesy()
{
    // Only a self-closing pageMargins element matches, and callers use the first match.
    static const QRegularExpression re(QStringLiteral("<pageMargins\\b[^>]*/>"));
    return re;
}

} // namespace

QString elementMarginesow()
{
    // Left 2, right 1, top and bottom 1.9, header and footer 0.8 cm, giving left="0.79"
    // right="0.39" top="0.75" bottom="0.75" header="0.31" footer="0.31".
    return QStringLiteral("<pageMargins left=\"%1\" right=\"%2\" top=\"%3\" bottom=\"%4\" header=\"%5\" footer=\"%6\"/>")
        .arg(liczba(2), liczba(1), liczba(1.9), liczba(1.9), liczba(0.8), liczba(0.8));
}

// Only printOptions elements before the first pageMargins are looked at, and the last of them is
// edited. With none, a new one goes directly before pageMargins; with no pageMargins, the text is
// unchanged.
QString wysrodkujXlsx(const QString& xml)
{
    const auto m = marginesy().match(xml);
    if (!m.hasMatch())
        return xml;
    static const QRegularExpression opcje(QStringLiteral("<printOptions\\b[^>]*/>"));
    QRegularExpressionMatch ostatnia;
    for (auto it = opcje.globalMatch(QStringView(xml).left(m.capturedStart(0))); it.hasNext();)
        ostatnia = it.next();
    QString wynik = xml;
    if (!ostatnia.hasMatch()) {
        wynik.insert(m.capturedStart(0), QStringLiteral("<printOptions horizontalCentered=\"1\"/>"));
        return wynik;
    }
    QString tag = ostatnia.captured(0);
    static const QRegularExpression juz(QStringLiteral("horizontalCentered=\"(?:1|true)\""));
    static const QRegularExpression inna(QStringLiteral("horizontalCentered=\"[^\"]*\""));
    // Already centred with "1" or "true": the text is returned unchanged.
    if (juz.match(tag).hasMatch())
        return xml;
    // Another value, e.g. "0", is replaced by "1"; otherwise the attribute goes just before the
    // closing "/>" that the pattern guarantees.
    if (inna.match(tag).hasMatch())
        tag.replace(inna, QStringLiteral("horizontalCentered=\"1\""));
    else
        tag.insert(tag.size() - 2, QStringLiteral(" horizontalCentered=\"1\""));
    wynik.replace(ostatnia.capturedStart(0), ostatnia.capturedLength(0), tag);
    return wynik;
}

// Returns none for text that is not a worksheet. Otherwise it replaces the first pageMargins, or
// inserts one where the schema wants it, then applies the centring.
std::optional<QString> podmienMarginesyXml(const QString& xml)
{
    if (!xml.contains(QLatin1String("<worksheet")))
        return std::nullopt;
    QString wynik = xml;
    const QString element = elementMarginesow();
    const auto m = marginesy().match(xml);
    if (m.hasMatch()) {
        wynik.replace(m.capturedStart(0), m.capturedLength(0), element);
    } else {
        // Elements that may follow pageMargins in a worksheet, in schema order; the first one
        // found marks where pageMargins goes.
        static const char* const nastepne[] = {
            "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches",
            "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture",
            "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};
        qsizetype gdzie = -1;
        for (const char* n : nastepne) {
            const QRegularExpression re(QStringLiteral("<%1\\b").arg(QLatin1String(n)));
            const auto t = re.match(xml);
            if (t.hasMatch()) {
                gdzie = t.capturedStart(0);
                break;
            }
        }
        if (gdzie < 0)
            gdzie = xml.lastIndexOf(QLatin1String("</worksheet>"));
        if (gdzie < 0)
            return std::nullopt;
        wynik.insert(gdzie, element);
    }
    // Centring runs on the edited text, so the new pageMargins position decides where printOptions
    // is looked for.
    return wysrodkujXlsx(wynik);
}

QByteArray ustawMarginesyXlsx(const QByteArray& xlsx)
{
    const auto paczka = PaczkaZip::otworz(xlsx);
    if (!paczka)
        return xlsx;
    std::map<QString, QByteArray> zmiany;
    for (const QString& nazwa : paczka->nazwy()) {
        if (!nazwa.startsWith(QLatin1String("xl/worksheets/")) || !nazwa.endsWith(QLatin1String(".xml")))
            continue;
        const auto dane = paczka->dane(nazwa);
        if (!dane)
            continue;
        // Already centred with these margins (as the writer leaves it): nothing to decode.
        static const QByteArray gotowe = (QStringLiteral("<printOptions horizontalCentered=\"1\"/>") + elementMarginesow()).toUtf8();
        const qsizetype pierwszy = dane->indexOf("<pageMargins");
        const qsizetype centrowane = dane->indexOf(gotowe);
        if (dane->contains("<worksheet") && centrowane >= 0 &&
            centrowane == pierwszy - (gotowe.size() - elementMarginesow().toUtf8().size()))
            continue;
        const QString xml = QString::fromUtf8(*dane);
        const auto nowy = podmienMarginesyXml(xml);
        // Only sheets whose text changed are written back.
        if (nowy && *nowy != xml)
            zmiany[nazwa] = nowy->toUtf8();
    }
    return przebudujPaczke(*paczka, xlsx, zmiany);
}

// For each worksheet rels part with drawing relationships, checks whether the sheet itself has a
// drawing element. If it does, the targets are kept. If not, the targets and their own rels parts
// are marked for deletion and the relationships are removed. Content-type overrides of deleted
// parts are dropped before the package is rebuilt.
QByteArray usunOsieroconeRysunkiXlsx(const QByteArray& xlsx)
{
    const auto paczka = PaczkaZip::otworz(xlsx);
    if (!paczka)
        return xlsx;
    static const QRegularExpression relsArkusza(QStringLiteral("^xl/worksheets/_rels/(.+\\.xml)\\.rels$"));
    static const QRegularExpression rysunek(QStringLiteral("<Relationship\\b[^>]*Type=\"[^\"]*/drawing\"[^>]*/>"));
    static const QRegularExpression cel(QStringLiteral("Target=\"([^\"]+)\""));
    static const QRegularExpression znacznikRysunku(QStringLiteral("<drawing\\b"));
    static const QRegularExpression relacja(QStringLiteral("<Relationship\\b"));
    std::set<QString> usun, zachowaj;
    std::map<QString, QByteArray> zmiany;
    for (const QString& nazwa : paczka->nazwy()) {
        const auto m = relsArkusza.match(nazwa);
        if (!m.hasMatch())
            continue;
        const auto dane = paczka->dane(nazwa);
        if (!dane)
            continue;
        const QString rels = QString::fromUtf8(*dane);
        std::vector<QRegularExpressionMatch> relacje;
        for (auto it = rysunek.globalMatch(rels); it.hasNext();)
            relacje.push_back(it.next());
        if (relacje.empty())
            continue;
        const auto arkusz = paczka->dane(QStringLiteral("xl/worksheets/") + m.captured(1));
        const bool maRysunek = arkusz && QString::fromUtf8(*arkusz).contains(znacznikRysunku);
        for (const auto& r : relacje) {
            const auto t = cel.match(r.capturedView(0));
            if (!t.hasMatch())
                continue;
            QString docel = t.captured(1);
            // A relative target such as "../drawings/drawing1.xml" becomes the package path
            // "xl/drawings/drawing1.xml".
            const auto i = docel.indexOf(QLatin1String("../"));
            if (i >= 0)
                docel.replace(i, 3, QStringLiteral("xl/"));
            if (maRysunek) {
                zachowaj.insert(docel);
            } else {
                usun.insert(docel);
                // The drawing's own relationships part, e.g.
                // "xl/drawings/_rels/drawing1.xml.rels", goes with it.
                usun.insert(QStringLiteral("xl/drawings/_rels/") + docel.section(u'/', -1) + QStringLiteral(".rels"));
            }
        }
        if (!maRysunek) {
            QString nowy = rels;
            nowy.remove(rysunek);
            // A rels part left with no relationship is deleted whole instead of being rewritten.
            if (!nowy.contains(relacja))
                usun.insert(nazwa);
            else
                zmiany[nazwa] = nowy.toUtf8();
        }
    }
    // A drawing still drawn by some sheet survives even when another sheet's link to it was
    // dropped.
    for (const auto& z : zachowaj)
        usun.erase(z);
    // Nothing to delete or rewrite: the package is returned unchanged.
    if (usun.empty() && zmiany.empty())
        return xlsx;
    const QString typy = QStringLiteral("[Content_Types].xml");
    if (const auto dane = paczka->dane(typy)) {
        QString tekst = QString::fromUtf8(*dane);
        for (const auto& u : usun) {
            // Part names contain dots, so they are escaped before going into the pattern; only
            // Override entries are removed.
            const QRegularExpression override_(QStringLiteral("<Override\\b[^>]*PartName=\"/") +
                                               QRegularExpression::escape(u) + QStringLiteral("\"[^>]*/>"));
            tekst.remove(override_);
        }
        zmiany[typy] = tekst.toUtf8();
    }
    // The deleted parts are passed as their own argument, next to the rewritten ones.
    return przebudujPaczke(*paczka, xlsx, zmiany, usun);
}
