#pragma once
// Code entries in note texts ("#OOG_012=342lx"): parsing, normalising, counting, and the
// per-plan numbering state of codes.

#include "app/model/rekordy.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The entry syntax: code (upper-case letters, Polish ones too), number, value up to the line end.
extern const char* const kRegexWpisKodu;
const QRegularExpression& wzWpisKodu();

// The nine installation types in the order every list shows them.
const QStringList& typyInstalacji();

struct WpisKodu {
    QString kod;
    QString numer;
    QString wartosc;
    friend bool operator==(const WpisKodu&, const WpisKodu&) = default;
};

QList<WpisKodu> wpisyKodow(const Note& note);
QString kanonizujKody(const QString& text);
QString fmtKodNumer(qint64 n);
QString normNumerKodu(const QString& t);
std::optional<qint64> numerZPola(const QString& t);
QString fmtInstalacja(const QString& nazwa);
bool kodMaPomiarSwiatla(const QString& kod);
QString dopiszKod(const QString& text, const QString& kod, qint64 n,
                  const std::optional<QString>& wartosc = std::nullopt);
QString typNotatki(const Note& note);
bool notatkaWidoczna(const Note& note, const QSet<QString>& ukryteTypy);
// Ordered: the nine types in their order, other types alphabetically, "" (no entry) last.
QList<QPair<QString, int>> liczbaNotatekWgTypu(const QList<Note>& notes);
QString odmianaNotatek(qint64 n);
QString widokNotatki(const QString& text);

struct KodStan {
    QMap<QString, int> liczniki;
    QString ostatni;

    int nastepny(const QString& kod) const;
    void uzyj(const QString& kod, int n);
    void wybierz(const QString& kod);
    void scalNotatki(const QList<Note>& notes);
};
