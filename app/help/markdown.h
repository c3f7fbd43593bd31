#pragma once
// The manual's own small Markdown subset: blocks by line rules, inline bold and code runs.
// Pure functions; the screen that draws them is in widok_instrukcji_ekran.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

enum class MdKind { h1, h2, h3, bullet, number, text, quote, divider, code, table };

struct MdBlock {
    MdKind kind = MdKind::text;
    // Empty for dividers and tables.
    QString text;
    // A numbered item: one row with its number as written; a table: its rows, header first.
    QList<QStringList> rows;

    bool operator==(const MdBlock&) const = default;
};

QList<MdBlock> parseMarkdown(const QString& tekst);

enum class MdRodzajRuchu { zwykly, pogrubiony, kod };

struct MdSpan {
    QString tekst;
    MdRodzajRuchu rodzaj = MdRodzajRuchu::zwykly;
    QTextCharFormat styl;
};

// Plain, bold (**…**, shortest) and code (`…`) runs of one block's text, left to right; every
// other mark stays literal. Bold runs weigh 700, code runs take a monospace family on the
// text colour at 8 % opacity.
QList<MdSpan> mdSpans(const QString& tekst, const QTextCharFormat& bazowy);

// The line under the manual: "Wersja: " before a version that starts with a digit, any other
// text as it is, nothing for no version.
QString liniaWersjiInstrukcji(const QString& wersja);

// The manual file's bytes as text: UTF-8, or Windows-1250 when the bytes are no valid UTF-8
// (a file saved by an older Windows editor), so Polish letters still show.
QString tekstInstrukcji(const QByteArray& bajty);
