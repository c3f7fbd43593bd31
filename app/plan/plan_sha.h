#pragma once
// SHA-256 sums of plan PDFs and JSON texts, and how a stored sum is read, compared and shown.

#include "app/model/json_dom.h"

#include <QString>

#include <optional>

// Lower-case hex of the file's bytes; none when it does not exist or cannot be read.
std::optional<QString> sha256Pliku(const QString& plik);
// Lower-case hex of the UTF-8 bytes of the text.
QString sha256Tekstu(const QString& tekst);
QString sha256Bajtow(const QByteArray& bajty);
// Trimmed and lower-cased when it is then 64 hex digits; none otherwise.
std::optional<QString> sumaDoJson(const std::optional<QString>& wartosc);
// The "sha256_pdf" sum of a decoded plan JSON object.
std::optional<QString> sumaZJson(const Json& dokument);
// True only when both sums are present and differ (case ignored).
bool planPdfZmieniony(const std::optional<QString>& plikowa, const std::optional<QString>& zapisana);
// "—" for none or empty, else at most the first 8 characters.
QString krotkaSuma(const std::optional<QString>& suma);
