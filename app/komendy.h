#pragma once
// Headless commands of the program: `Kelvaro <command> ...` runs the same functions as the
// screens, prints Polish messages (or JSON with --json) and exits 0 on success.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

struct Komenda {
    QString nazwa;      // "check"
    QString skladnia;   // "check PLAN.pdf [--json]"
    QString opis;       // one line for --help
    std::function<int(const QStringList& argumenty, QTextStream& wyjscie, QTextStream& bledy)> uruchom;
};

// Every command the program knows, in the order --help lists them.
const QList<Komenda>& komendy();

// Runs one command line (without the program's path); returns the exit code.
int uruchomKomende(const QStringList& argumenty, QTextStream& wyjscie, QTextStream& bledy);
