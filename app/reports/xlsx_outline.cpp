#include "app/reports/xlsx_outline.h"

#include "app/reports/xlsx_zip.h"

#include <QRegularExpression>

namespace {

const QString outlinePr = QStringLiteral("<outlinePr summaryBelow=\"0\" summaryRight=\"0\"/>");

} // namespace

QString pogrupujWierszeXml(const QString& xml, const std::set<int>& wiersze)
{
    static const QRegularExpression wiersz(QStringLiteral("<row\\b[^>]*>"));
    static const QRegularExpression numer(QStringLiteral("\\br=\"(\\d+)\""));
    static const QRegularExpression poziom(QStringLiteral("\\s*outlineLevel=\"\\d+\""));
    QString wynik;
    wynik.reserve(xml.size() + 64);
    qsizetype poprzedni = 0;
    for (auto it = wiersz.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const auto r = numer.match(m.capturedView(0));
        bool ok = false;
        const int n = r.hasMatch() ? r.captured(1).toInt(&ok) : 0;
        if (!ok || !wiersze.count(n))
            continue;
        QString tag = m.captured(0);
        tag.remove(poziom);
        const qsizetype koniec = tag.endsWith(QLatin1String("/>")) ? tag.size() - 2 : tag.size() - 1;
        tag.insert(koniec, QStringLiteral(" outlineLevel=\"1\""));
        wynik.append(QStringView(xml).mid(poprzedni, m.capturedStart(0) - poprzedni));
        wynik.append(tag);
        poprzedni = m.capturedEnd(0);
    }
    if (poprzedni == 0)
        return xml;
    wynik.append(QStringView(xml).mid(poprzedni));
    return wynik;
}

QString podsumowanieNadSzczegolami(const QString& xml)
{
    static const QRegularExpression worksheet(QStringLiteral("<worksheet\\b[^>]*>"));
    static const QRegularExpression sheetPr(QStringLiteral("<sheetPr\\b[^>]*(?:/>|>.*?</sheetPr>)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression outline(QStringLiteral("<outlinePr\\b[^>]*/>"));
    static const QRegularExpression startPr(QStringLiteral("<sheetPr\\b[^>]*>"));
    const auto w = worksheet.match(xml);
    if (!w.hasMatch())
        return xml;
    QString wynik = xml;
    const auto p = sheetPr.match(xml);
    if (!p.hasMatch()) {
        wynik.insert(w.capturedEnd(0), QStringLiteral("<sheetPr>") + outlinePr + QStringLiteral("</sheetPr>"));
        return wynik;
    }
    QString element = p.captured(0);
    if (outline.match(element).hasMatch()) {
        element.replace(outline, outlinePr);
    } else if (element.endsWith(QLatin1String("/>")) && startPr.match(element).capturedLength(0) == element.size()) {
        element = element.left(element.size() - 2) + u'>' + outlinePr + QStringLiteral("</sheetPr>");
    } else {
        const auto s = startPr.match(element);
        element.insert(s.capturedEnd(0), outlinePr);
    }
    wynik.replace(p.capturedStart(0), p.capturedLength(0), element);
    return wynik;
}

QByteArray pogrupujArkuszeXlsx(const QByteArray& xlsx, const GrupyWierszy& grupy)
{
    bool cos = false;
    for (const auto& g : grupy)
        cos = cos || !g.second.empty();
    if (!cos)
        return xlsx;
    const auto paczka = PaczkaZip::otworz(xlsx);
    if (!paczka)
        return xlsx;
    std::map<QString, QByteArray> zmiany;
    for (const auto& [nazwa, wiersze] : grupy) {
        if (wiersze.empty())
            continue;
        const QString czesc = sciezkaArkusza(*paczka, nazwa);
        const auto dane = czesc.isEmpty() ? std::nullopt : paczka->dane(czesc);
        if (!dane)
            continue;
        const QString xml = QString::fromUtf8(zmiany.count(czesc) ? zmiany[czesc] : *dane);
        const QString nowy = podsumowanieNadSzczegolami(pogrupujWierszeXml(xml, wiersze));
        if (nowy != xml)
            zmiany[czesc] = nowy.toUtf8();
    }
    return przebudujPaczke(*paczka, xlsx, zmiany);
}
