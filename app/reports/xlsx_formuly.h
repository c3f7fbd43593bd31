#pragma once
// Cached results for date formulas and recalculation on load; text passes over the package.

#include <QByteArray>
#include <QString>

#include <optional>

QByteArray uzupelnijWartosciFormulXlsx(const QByteArray& xlsx);

// One worksheet: empty values of EDATE cells filled in; the text unchanged otherwise.
QString uzupelnijFormulyXml(const QString& xml);
// The workbook part with fullCalcOnLoad added to an existing calcPr element.
QString wlaczPrzeliczanieXml(const QString& xml);
// The spreadsheet's EDATE on serial day numbers (day 0 = 1899-12-30); none before 1900.
std::optional<long long> serialPoMiesiacach(double serial, long long miesiace);
