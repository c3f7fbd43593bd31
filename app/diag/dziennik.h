#pragma once
// The program's diagnostic log: one file of timestamped lines per user, rotated at 2 MiB, the
// last 600 lines in memory, and a session marker that tells an unclean end at the next start.
// A static facility; no function here ever throws.

#include <QString>
#include <QStringList>

class Dziennik {
public:
    // Chooses the folder, rotates, checks the marker and writes the start lines. Runs once.
    static void start(const QString& wersja, const QString& platforma);

    static void info(const QString& tekst);
    static void ostrzezenie(const QString& tekst);
    // One line "tekst: blad", then at most 30 lines of the stack, indented.
    static void blad(const QString& tekst, const QString& blad, const QString& stos = {});

    // The last 400 lines: from the file when there is one, else from memory.
    static QStringList ostatnie();
    // The last `ile` non-empty lines of a log file's bytes (invalid UTF-8 replaced, never throws).
    static QStringList ostatnieLinie(const QByteArray& bajty, int ile);
    // The log file's path, empty when the log lives in memory only.
    static QString sciezka();
    static QString folder();

    static void instalujPrzechwytywanie();
    static void zainstalujZamykanie();
    static void czystyKoniec();

    // The previous run did not end cleanly; its start time as read from the marker ("" unknown).
    static bool nieczystyKoniec();
    static QString poprzedniStart();

    // Folder candidates in the order they are tried.
    static QStringList kandydaci();

    // Limits, public for the tests and the log screen.
    static constexpr qint64 kMaksRozmiar = 2 * 1024 * 1024;
    static constexpr int kLiniiWPamieci = 600;
    static constexpr int kLiniiNaEkranie = 400;
    static constexpr int kLiniiStosu = 30;
    // Most bytes read from the end of a log file for the screen: a file grown far past the
    // rotation by another writer is never read whole.
    static constexpr qint64 kMaksOdczytu = 4 * kMaksRozmiar;

    // Forgets all state; for tests that start the log more than once in one process.
    static void resetDlaTestow();
    // Replaces the folder candidates (empty list: back to the real ones); for tests.
    static void ustawKandydatowDlaTestow(const QStringList& kandydaci);
};
