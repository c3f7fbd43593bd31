#pragma once
// The lighting-measurement protocol sheets "OOG", "OAW" and "OOZ": the table of measured
// points in rows of ten, the formulas that evaluate each room, their computed results (so
// viewers that do not recalculate show the real verdicts), the legend and the closing rows.

#include "app/reports/xlsx_arkusz.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

struct PomiarProtokolu {
    QString numer;
    std::optional<double> wartosc;
    friend bool operator==(const PomiarProtokolu&, const PomiarProtokolu&) = default;
};

struct BlokProtokolu {
    QString etykieta; // room label
    std::vector<PomiarProtokolu> pomiary;
};

struct WierszPomiarow {
    long long klucz = 0;                                   // 0, 10, 20, …
    std::array<std::optional<PomiarProtokolu>, 10> kolumny; // +0 … +9
};

// The rule constants of one lighting type.
struct TypProtokolu {
    QString typ;
    QString tytul;
    double rzal;
    int miejscaE;   // decimals of Emax and Emin
    int miejscaJ;   // decimals of Emax/Emin
};
// "OOG", "OAW", "OOZ"; none for any other code.
std::optional<TypProtokolu> typProtokolu(const QString& typ);

std::vector<WierszPomiarow> tablicaPomiarow(const std::vector<PomiarProtokolu>& pomiary);
// A text as formula literal(s), each at most 200 characters, joined by "&".
QString literalExcela(const QString& tekst);
QString zdanieOceny(const QString& typ);
QString wynikOpis(const QString& typ);
QString rownomiernoscOpis(const QString& typ);
// The closing sentence the formula gives for the given verdicts of column K.
QString wynikZdaniaOceny(const QString& typ, int ileOk, int ileSpr);

// Spreadsheet ROUND: half away from zero on the decimal value.
double zaokraglijExcel(double x, int miejsca);
// Serial day number (day 0 = 1899-12-30) of a local date.
double serialDaty(const QDate& data);

// Fills `arkusz` and returns the 1-based rows to be grouped.
std::set<int> dopiszProtokol(Arkusz& arkusz, std::optional<QDateTime> czasPomiaru,
                             const std::map<QString, double>& wymagane, const QString& typ,
                             const QString& naglowek, const QString& nazwaPlanu,
                             const std::vector<BlokProtokolu>& bloki, const QString& miernik,
                             const QString& wykonawca);
