#include "app/reports/xlsx_formuly.h"

#include "app/reports/xlsx_zip.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <map>

std::optional<long long> serialPoMiesiacach(double serial, long long miesiace)
{
    if (!std::isfinite(serial) || std::abs(serial) > 1e7)
        return std::nullopt;
    const QDate zero(1899, 12, 30);
    const QDate baza = zero.addDays(static_cast<qint64>(std::round(serial)));
    if (!baza.isValid() || baza.year() < 1900)
        return std::nullopt;
    const long long m = static_cast<long long>(baza.month() - 1) + miesiace;
    long long rok = baza.year() + m / 12;
    long long miesiac = m % 12;
    if (miesiac < 0) {
        miesiac += 12;
        --rok;
    }
    if (rok < 1 || rok > 99999)
        return std::nullopt;
    const QDate pierwszy(static_cast<int>(rok), static_cast<int>(miesiac) + 1, 1);
    const QDate wynik(pierwszy.year(), pierwszy.month(), std::min(baza.day(), pierwszy.daysInMonth()));
    return zero.daysTo(wynik);
}

QString uzupelnijFormulyXml(const QString& xml)
{
    if (!xml.contains(QLatin1String("<f>EDATE(")))
        return xml;
    static const QRegularExpression komorka(QStringLiteral("<c\\b([^>]*[^/>])>(.*?)</c>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression adres(QStringLiteral("\\br=\"([A-Z]+[0-9]+)\""));
    static const QRegularExpression wartosc(QStringLiteral("<v>([-+0-9.eE]+)</v>"));
    static const QRegularExpression edate(QStringLiteral("<f>EDATE\\(\\s*([A-Z]+[0-9]+)\\s*,\\s*([^)]*)\\)</f>"));
    static const QRegularExpression pusta(QStringLiteral("<v\\s*/>|<v></v>"));
    std::map<QString, double> wartosci;
    for (auto it = komorka.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const QString tresc = m.captured(2);
        if (tresc.contains(QLatin1String("<f>")))
            continue;
        const auto a = adres.match(m.capturedView(1));
        const auto v = wartosc.match(tresc);
        bool ok = false;
        const double d = v.hasMatch() ? v.captured(1).toDouble(&ok) : 0;
        if (a.hasMatch() && ok)
            wartosci[a.captured(1)] = d;
    }
    QString wynik;
    qsizetype poprzedni = 0;
    for (auto it = komorka.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        QString tresc = m.captured(2);
        const auto f = edate.match(tresc);
        if (!f.hasMatch())
            continue;
        const auto baza = wartosci.find(f.captured(1));
        if (baza == wartosci.end())
            continue;
        long long miesiace = 1;
        bool ok = true;
        for (const QString& czynnik : f.captured(2).remove(u' ').split(u'*')) {
            bool jeden = false;
            const long long n = czynnik.toLongLong(&jeden);
            ok = ok && jeden && std::abs(n) < 1000000;
            if (ok)
                miesiace *= n;
        }
        if (!ok || std::abs(miesiace) > 1000000)
            continue;
        const auto serial = serialPoMiesiacach(baza->second, miesiace);
        if (!serial)
            continue;
        const auto v = pusta.match(tresc);
        if (!v.hasMatch())
            continue;
        tresc.replace(v.capturedStart(0), v.capturedLength(0), QStringLiteral("<v>%1</v>").arg(*serial));
        wynik.append(QStringView(xml).mid(poprzedni, m.capturedStart(2) - poprzedni));
        wynik.append(tresc);
        poprzedni = m.capturedEnd(2);
    }
    if (poprzedni == 0)
        return xml;
    wynik.append(QStringView(xml).mid(poprzedni));
    return wynik;
}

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
    auto wpisy = otworzPaczke(xlsx);
    if (!wpisy)
        return xlsx;
    bool zmiana = false;
    for (auto& w : *wpisy) {
        QString nowy;
        const QString xml = QString::fromUtf8(w.dane);
        if (w.nazwa.startsWith(QLatin1String("xl/worksheets/")) && w.nazwa.endsWith(QLatin1String(".xml")))
            nowy = uzupelnijFormulyXml(xml);
        else if (w.nazwa == QLatin1String("xl/workbook.xml"))
            nowy = wlaczPrzeliczanieXml(xml);
        else
            continue;
        if (nowy != xml) {
            w.dane = nowy.toUtf8();
            zmiana = true;
        }
    }
    if (!zmiana)
        return xlsx;
    const QByteArray wynik = zbudujPaczke(*wpisy);
    return wynik.isEmpty() ? xlsx : wynik;
}
