#pragma once
// The XLSX package as a list of entries, read from and written to bytes with libzip.

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <memory>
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

// An archive opened over its bytes; entries are decompressed only when asked for, so a pass
// that has nothing to change reads no more than it has to look at.
class PaczkaZip {
public:
    // Null when the bytes are no readable archive.
    static std::unique_ptr<PaczkaZip> otworz(const QByteArray& bajty);
    ~PaczkaZip();
    PaczkaZip(const PaczkaZip&) = delete;
    PaczkaZip& operator=(const PaczkaZip&) = delete;

    const std::vector<QString>& nazwy() const { return nazwy_; }
    bool ma(const QString& nazwa) const;
    // Decompressed content; none when absent or unreadable.
    std::optional<QByteArray> dane(const QString& nazwa);
    // Every entry in order; none when one cannot be read.
    std::optional<std::vector<WpisPaczki>> wszystkie();

private:
    PaczkaZip() = default;
    QByteArray bajty_;
    struct zip* archiwum_ = nullptr;
    std::vector<QString> nazwy_;
};

// The archive again with `zmiany` replacing entries and `usun` left out; `wejscie` when there
// is nothing to change or the rebuild fails.
QByteArray przebudujPaczke(PaczkaZip& paczka, const QByteArray& wejscie, const std::map<QString, QByteArray>& zmiany,
                           const std::set<QString>& usun = {});

// Finds an entry by name; nullptr when absent.
WpisPaczki* wpis(std::vector<WpisPaczki>& wpisy, const QString& nazwa);

// Part name of a worksheet found through the workbook and its relationships ("xl/worksheets/
// sheet2.xml"); empty when it cannot be found.
QString sciezkaArkusza(const std::vector<WpisPaczki>& wpisy, const QString& nazwaArkusza);
QString sciezkaArkusza(PaczkaZip& paczka, const QString& nazwaArkusza);
