#pragma once
// Reads cells back from a written XLSX package: per sheet, reference → formula, value, type.

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

struct KomorkaXlsx {
    QString formula; // empty when none
    QString wartosc; // cached value, shared strings resolved
    QString typ;     // t attribute ("s", "str", "n" or empty)
    int styl = 0;
};

struct ArkuszXlsx {
    std::map<QString, KomorkaXlsx> komorki; // "A1" → cell
    std::map<int, QString> wiersze;         // row number → its start tag
    QString xml;
};

// Sheets by name in workbook order; none when the package cannot be read.
std::optional<std::map<QString, ArkuszXlsx>> czytajXlsx(const QByteArray& xlsx);
std::optional<std::map<QString, ArkuszXlsx>> czytajPlikXlsx(const QString& plik);
