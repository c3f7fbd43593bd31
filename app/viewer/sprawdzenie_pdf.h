#pragma once
// The quick look at a plan PDF before it goes to the renderer: does it start like a PDF and
// end with an end-of-file marker. It only informs the log; the renderer has the last word.

#include <QString>

#include <optional>

struct KontrolaPdf {
    bool istnieje = false;
    qint64 rozmiar = -1;
    bool naglowek = false;        // the first bytes are "%PDF-"
    bool znacznikKonca = false;   // "%%EOF" within the last 2048 bytes (the whole file if shorter)
    std::optional<QString> bladOdczytu;

    bool wygladaDobrze() const { return naglowek && znacznikKonca; }
};

KontrolaPdf sprawdzPlikPdf(const QString& sciezka);
// Runs the check and writes its log lines.
KontrolaPdf sprawdzIZapiszWDzienniku(const QString& sciezka);
