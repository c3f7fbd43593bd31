#pragma once
// Page margins with horizontal centring, and the removal of drawing relationships left on
// sheets without a drawing; both text passes over the encoded package.

#include <QByteArray>
#include <QString>

#include <optional>

QByteArray ustawMarginesyXlsx(const QByteArray& xlsx);
QByteArray usunOsieroconeRysunkiXlsx(const QByteArray& xlsx);

// The margins element of 2, 1, 1.9, 1.9, 0.8 and 0.8 cm.
QString elementMarginesow();
// One worksheet: margins replaced or inserted in schema order, then centred; none when the
// part is no worksheet or has no place for the element.
std::optional<QString> podmienMarginesyXml(const QString& xml);
// Adds or fixes horizontalCentered on the print options before pageMargins.
QString wysrodkujXlsx(const QString& xml);
