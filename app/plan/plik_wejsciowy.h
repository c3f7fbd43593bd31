#pragma once
// Files handed to a command from outside are judged before anything is read or written: only an
// existing, readable, regular file of a sane size is taken, a PDF must start like one, and every
// refusal says in Polish what is wrong (never a bare system text).

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

// Most bytes a PDF given to a command may have; its whole content is read into memory.
inline constexpr qint64 kMaksRozmiarPdf = qint64(1) << 30;

// The Polish reason why `sciezka` is not a regular, readable, non-empty file of at most `maks`
// bytes; none when it is one. Never opens the file, so a pipe or a device cannot hold it up.
std::optional<QString> powodOdrzuceniaPliku(const QString& sciezka, qint64 maks);

// The same, and the file must carry "%PDF-" within its first 1024 bytes.
std::optional<QString> powodOdrzuceniaPdf(const QString& sciezka);

// True when the bytes name an encryption dictionary ("/Encrypt" as a whole PDF name).
bool pdfMaSzyfrowanie(std::string_view bajty);
// Scans the whole file for an encryption dictionary, in pieces; false when it cannot be read.
bool plikPdfZaszyfrowany(const QString& sciezka);
inline const char* const kPowodSzyfrowania =
    "Plik PDF jest zaszyfrowany — zapisz go bez hasła i zabezpieczeń, potem spróbuj ponownie";

// The whole content of a file judged by powodOdrzuceniaPliku, never more than the size it had
// then (a file that grows meanwhile is cut there). None with the Polish reason in `blad`.
std::optional<QByteArray> czytajPlikWejsciowy(const QString& sciezka, qint64 maks, QString* blad = nullptr);
