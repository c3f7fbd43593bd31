/*
 * Reads an XLSX package back into per-sheet cell maps for tests. It opens the package into its
 * entries, collects the shared-string table, then finds each sheet the workbook lists. For each
 * sheet it copies the row start tags verbatim from the raw XML and parses the cells with a stream
 * reader. Shared strings are gathered first because cells of type "s" hold only an index into
 * them. czytajPlikXlsx reads a file's bytes and hands them to czytajXlsx.
 */
#include "tests/reports/xlsx_czytnik.h"

#include "app/reports/xlsx_zip.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <vector>

std::optional<std::map<QString, ArkuszXlsx>> czytajXlsx(const QByteArray& xlsx)
{
    auto wpisy = otworzPaczke(xlsx);
    if (!wpisy)
        return std::nullopt;
    std::vector<QString> wspolne;
    // The shared-string part is optional; without it every "s" cell resolves to an empty string.
    if (const WpisPaczki* s = wpis(*wpisy, QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader r(s->dane);
        QString biezacy;
        bool wSi = false;
        while (!r.atEnd()) {
            r.readNext();
            // Each si entry joins the text of all its t elements and is stored at its end tag, so
            // entry i of wspolne is the i-th si.
            if (r.isStartElement() && r.name() == QLatin1String("si")) {
                wSi = true;
                biezacy.clear();
            } else if (r.isStartElement() && r.name() == QLatin1String("t") && wSi) {
                biezacy += r.readElementText();
            } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
                wspolne.push_back(biezacy);
                wSi = false;
            }
        }
    }
    const WpisPaczki* wb = wpis(*wpisy, QStringLiteral("xl/workbook.xml"));
    if (!wb)
        return std::nullopt;
    std::map<QString, ArkuszXlsx> wynik;
    QXmlStreamReader r(wb->dane);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != QLatin1String("sheet"))
            continue;
        const QString nazwa = r.attributes().value(QLatin1String("name")).toString();
        const QString czesc = sciezkaArkusza(*wpisy, nazwa);
        const WpisPaczki* p = wpis(*wpisy, czesc);
        // A sheet whose part is not in the package is left out rather than failing the whole read.
        if (!p)
            continue;
        ArkuszXlsx a;
        a.xml = QString::fromUtf8(p->dane);
        // Row tags come from the raw text by regex, so attributes such as outlineLevel can be
        // checked exactly as written; a tag without r is stored under row 0.
        static const QRegularExpression wiersz(QStringLiteral("<row\\b[^>]*>"));
        static const QRegularExpression numer(QStringLiteral("\\br=\"(\\d+)\""));
        for (auto it = wiersz.globalMatch(a.xml); it.hasNext();) {
            const QString tag = it.next().captured(0);
            a.wiersze[numer.match(tag).captured(1).toInt()] = tag;
        }
        QXmlStreamReader s(p->dane);
        while (!s.atEnd()) {
            s.readNext();
            if (!s.isStartElement() || s.name() != QLatin1String("c"))
                continue;
            const QString ref = s.attributes().value(QLatin1String("r")).toString();
            KomorkaXlsx k;
            k.typ = s.attributes().value(QLatin1String("t")).toString();
            k.styl = s.attributes().value(QLatin1String("s")).toInt();
            QString inline_;
            // Reads up to this cell's own end tag; the t elements of an inline string are joined.
            while (!(s.isEndElement() && s.name() == QLatin1String("c")) && !s.atEnd()) {
                s.readNext();
                if (s.isStartElement() && s.name() == QLatin1String("f"))
                    k.formula = s.readElementText();
                else if (s.isStartElement() && s.name() == QLatin1String("v"))
                    k.wartosc = s.readElementText();
                else if (s.isStartElement() && s.name() == QLatin1String("t"))
                    inline_ += s.readElementText();
            }
            if (k.typ == QLatin1String("s")) {
                // "3" picks wspolne[3]; an index past the table, or a negative one that wraps to a
                // huge size_t, gives an empty string.
                const auto i = static_cast<size_t>(k.wartosc.toLongLong());
                k.wartosc = i < wspolne.size() ? wspolne[i] : QString();
            } else if (k.typ == QLatin1String("inlineStr")) {
                k.wartosc = inline_;
            }
            a.komorki[ref] = k;
        }
        wynik[nazwa] = std::move(a);
    }
    return wynik;
}

std::optional<std::map<QString, ArkuszXlsx>> czytajPlikXlsx(const QString& plik)
{
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return czytajXlsx(f.readAll());
}
