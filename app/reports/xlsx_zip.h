#pragma once
// The XLSX package as a list of entries, read from and written to bytes with libzip.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct WpisPaczki {
    QString nazwa;
    QByteArray dane; // decompressed
};

// None when the bytes are no readable archive.
std::optional<std::vector<WpisPaczki>> otworzPaczke(const QByteArray& bajty);
// Entries in the given order, UTF-8 names, deflated; empty bytes when encoding fails.
QByteArray zbudujPaczke(const std::vector<WpisPaczki>& wpisy);

// Finds an entry by name; nullptr when absent.
WpisPaczki* wpis(std::vector<WpisPaczki>& wpisy, const QString& nazwa);

// Part name of a worksheet found through the workbook and its relationships ("xl/worksheets/
// sheet2.xml"); empty when it cannot be found.
QString sciezkaArkusza(const std::vector<WpisPaczki>& wpisy, const QString& nazwaArkusza);
