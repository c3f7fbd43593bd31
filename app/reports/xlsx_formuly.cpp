/*
 * Fills in cached values for EDATE formula cells in an XLSX package and makes the workbook
 * recalculate on load. uzupelnijWartosciFormulXlsx opens the zip and runs each worksheet
 * containing "<f>EDATE(" through uzupelnijFormulyXml and xl/workbook.xml through
 * wlaczPrzeliczanieXml. It then rebuilds the package from the changed parts. All edits work on the
 * XML text with regular expressions, and a part or cell that does not fit the expected shape is
 * left as it was.
 */
#include "app/reports/xlsx_formuly.h"

#include "app/reports/xlsx_zip.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <map>

// Adds months to the date of a serial and keeps the day where the target month allows. For
// 2023-01-31 plus 1 month, m = 1 gives February and the day is clamped to 28. For 2023-01-15 minus
// 1, m = -1 becomes month 11 of 2022, i.e. December.
std::optional<long long> serialPoMiesiacach(double serial, long long miesiace)
{
    // Serials beyond ten million days either way are refused before any date arithmetic.
    if (!std::isfinite(serial) || std::abs(serial) > 1e7)
        return std::nullopt;
    const QDate zero(1899, 12, 30);
    // The serial is rounded to a whole day, so 45000.6 counts as 45001.
    const QDate baza = zero.addDays(static_cast<qint64>(std::round(serial)));
    if (!baza.isValid() || baza.year() < 1900)
        return std::nullopt;
    const long long m = static_cast<long long>(baza.month() - 1) + miesiace;
    long long rok = baza.year() + m / 12;
    long long miesiac = m % 12;
    // C++ division and remainder truncate toward zero, so a negative m leaves a negative month
    // that is moved into 0…11 by borrowing a year.
    if (miesiac < 0) {
        miesiac += 12;
        --rok;
    }
    // Years outside 1…99999 are refused before a QDate is built.
    if (rok < 1 || rok > 99999)
        return std::nullopt;
    const QDate pierwszy(static_cast<int>(rok), static_cast<int>(miesiac) + 1, 1);
    // The day is clamped to the target month's length.
    const QDate wynik(pierwszy.year(), pierwszy.month(), std::min(baza.day(), pierwszy.daysInMonth()));
    return zero.daysTo(wynik);
}

// For each EDATE(ref, factors) inside a cell whose value is empty, reads the referenced cell's
// number and writes the shifted serial into the empty value. The output is built by copying the
// text between replacements.
QString uzupelnijFormulyXml(const QString& xml)
{
    if (!xml.contains(QLatin1String("<f>EDATE(")))
        return xml;
    // The first argument must be a plain A1 reference with no "$" or sheet name; the second is
    // anything up to the first ")".
    static const QRegularExpression edate(QStringLiteral("<f>EDATE\\(\\s*([A-Z]+[0-9]+)\\s*,\\s*([^)]*)\\)</f>"));
    static const QRegularExpression startKomorki(QStringLiteral("<c\\b([^>]*[^/>])>"));
    static const QRegularExpression adres(QStringLiteral("\\br=\"([A-Z]+[0-9]+)\""));
    static const QRegularExpression wartosc(QStringLiteral("<v>([-+0-9.eE]+)</v>"));
    static const QRegularExpression pusta(QStringLiteral("<v\\s*/>|<v></v>"));
    // The content of the cell whose start tag is at `start`, or none.
    const auto tresc = [&](qsizetype start) -> std::optional<std::pair<qsizetype, qsizetype>> {
        // The match is anchored, so the start tag must begin exactly at start; the [^/>] before
        // ">" rules out self-closing cells, which have no content.
        const auto m = startKomorki.match(xml, start, QRegularExpression::NormalMatch,
                                          QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            return std::nullopt;
        const qsizetype koniec = xml.indexOf(QLatin1String("</c>"), m.capturedEnd(0));
        if (koniec < 0)
            return std::nullopt;
        return std::make_pair(m.capturedEnd(0), koniec);
    };
    // Value of a formula-less cell by reference (only the referenced ones are looked up).
    std::map<QString, std::optional<double>> wartosci;
    // Results are memoised per reference, including misses, so a date cell shared by many formulas
    // is searched once.
    const auto wartoscKomorki = [&](const QString& ref) -> std::optional<double> {
        if (const auto it = wartosci.find(ref); it != wartosci.end())
            return it->second;
        std::optional<double> v;
        // ref matches [A-Z]+[0-9]+, so it needs no escaping inside the pattern.
        const QRegularExpression tag(QStringLiteral("<c\\b[^>]*\\br=\"") + ref + QStringLiteral("\"[^>]*[^/>]>"));
        for (auto it = tag.globalMatch(xml); it.hasNext() && !v;) {
            const auto t = tresc(it.next().capturedStart(0));
            if (!t)
                continue;
            const QStringView c = QStringView(xml).mid(t->first, t->second - t->first);
            // Cells holding a formula are not used as a source, so an EDATE pointing at another
            // EDATE cell gets no value.
            if (c.contains(QLatin1String("<f>")))
                continue;
            const auto w = wartosc.match(c);
            bool ok = false;
            // Only a <v> made of number characters counts, and it must parse as a double.
            const double d = w.hasMatch() ? w.captured(1).toDouble(&ok) : 0;
            if (ok)
                v = d;
        }
        wartosci[ref] = v;
        return v;
    };
    QString wynik;
    qsizetype poprzedni = 0;
    for (auto it = edate.globalMatch(xml); it.hasNext();) {
        const auto f = it.next();
        // Takes the nearest "<c" before the formula; if it is another tag such as "<col", or the
        // formula lies outside that cell's content, the formula is skipped.
        const qsizetype start = xml.lastIndexOf(QLatin1String("<c"), f.capturedStart(0));
        const auto t = start >= 0 ? tresc(start) : std::nullopt;
        if (!t || t->first > f.capturedStart(0) || t->second < f.capturedEnd(0))
            continue;
        long long miesiace = 1;
        bool ok = true;
        // Spaces are removed and the factors multiplied, e.g. "12 * 3" gives 36; a factor that is
        // not an integer below 10^6, such as a reference, skips the formula.
        for (const QString& czynnik : f.captured(2).remove(u' ').split(u'*')) {
            bool jeden = false;
            const long long n = czynnik.toLongLong(&jeden);
            ok = ok && jeden && std::abs(n) < 1000000;
            if (ok)
                miesiace *= n;
        }
        if (!ok || std::abs(miesiace) > 1000000)
            continue;
        // A cell that already has its value is left alone before its date cell is looked up.
        const auto v = pusta.match(QStringView(xml).mid(t->first, t->second - t->first));
        if (!v.hasMatch())
            continue;
        const auto baza = wartoscKomorki(f.captured(1));
        if (!baza)
            continue;
        const auto serial = serialPoMiesiacach(*baza, miesiace);
        if (!serial)
            continue;
        // Copies the text since the last edit up to the empty value, then the new value, and
        // resumes after it.
        wynik.append(QStringView(xml).mid(poprzedni, t->first + v.capturedStart(0) - poprzedni));
        wynik.append(QStringLiteral("<v>%1</v>").arg(*serial));
        poprzedni = t->first + v.capturedEnd(0);
    }
    // With no replacement made, the input is returned as it came.
    if (poprzedni == 0)
        return xml;
    wynik.append(QStringView(xml).mid(poprzedni));
    return wynik;
}

// Acts only on a self-closing calcPr without fullCalcOnLoad: <calcPr x="1"/> becomes <calcPr x="1"
// fullCalcOnLoad="1"/>.
QString wlaczPrzeliczanieXml(const QString& xml)
{
    if (!xml.contains(QLatin1String("<calcPr")) || xml.contains(QLatin1String("fullCalcOnLoad")))
        return xml;
    static const QRegularExpression calcPr(QStringLiteral("<calcPr\\b([^>]*)/>"));
    const auto m = calcPr.match(xml);
    if (!m.hasMatch())
        return xml;
    QString wynik = xml;
    wynik.replace(m.capturedStart(0), m.capturedLength(0),
                  QStringLiteral("<calcPr") + m.captured(1) + QStringLiteral(" fullCalcOnLoad=\"1\"/>"));
    return wynik;
}

QByteArray uzupelnijWartosciFormulXlsx(const QByteArray& xlsx)
{
    // A package that does not open comes back unchanged.
    const auto paczka = PaczkaZip::otworz(xlsx);
    if (!paczka)
        return xlsx;
    std::map<QString, QByteArray> zmiany;
    for (const QString& nazwa : paczka->nazwy()) {
        const bool arkusz = nazwa.startsWith(QLatin1String("xl/worksheets/")) && nazwa.endsWith(QLatin1String(".xml"));
        const bool skoroszyt = nazwa == QLatin1String("xl/workbook.xml");
        if (!arkusz && !skoroszyt)
            continue;
        const auto dane = paczka->dane(nazwa);
        // Sheets without a date formula are left alone before any decoding.
        if (!dane || (arkusz && !dane->contains("<f>EDATE(")))
            continue;
        const QString xml = QString::fromUtf8(*dane);
        // The workbook part is passed whether or not any sheet has an EDATE, so any package with a
        // self-closing calcPr gets the recalculation flag.
        const QString nowy = arkusz ? uzupelnijFormulyXml(xml) : wlaczPrzeliczanieXml(xml);
        if (nowy != xml)
            zmiany[nazwa] = nowy.toUtf8();
    }
    return przebudujPaczke(*paczka, xlsx, zmiany);
}
