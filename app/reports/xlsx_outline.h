#pragma once
// Outline grouping of rows, done on the encoded package as a text pass.

#include <QByteArray>
#include <QString>

#include <set>
#include <utility>
#include <vector>

using GrupyWierszy = std::vector<std::pair<QString, std::set<int>>>; // sheet name → 1-based rows

// Rows of each named sheet get outline level 1 and the sheet shows summaries above details;
// the input comes back unchanged when nothing changes or the package cannot be read.
QByteArray pogrupujArkuszeXlsx(const QByteArray& xlsx, const GrupyWierszy& grupy);

// The single-sheet steps, on XML text.
QString pogrupujWierszeXml(const QString& xml, const std::set<int>& wiersze);
QString podsumowanieNadSzczegolami(const QString& xml);
