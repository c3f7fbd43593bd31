#pragma once
// Attachment files of notes in the plan's attachments folder: sizes as text, copying a chosen
// file in under a fresh name, removing, and the one gate through which a file is opened.

#include "app/plan/plan_pliki.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <stdexcept>

// "512 B", "12 kB", "3,4 MB"; empty text for a size that cannot be read (negative).
QString rozmiarZalacznika(qint64 bajty);
// The size text of a file in the attachments folder; empty when it cannot be read.
QString rozmiarZalacznikaPliku(const QString& folder, const QString& nazwa);


// The extension a chosen file keeps: its own in lower case when it is 1-10 letters or digits,
// else `domyslne` (".jpg" for photos, ".mp4" for videos).
QString rozszerzenieWybranego(const QString& plik, const QString& domyslne);

class BladZalacznika : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies `zrodlo` into `folder` (created when missing) under a free time-stamp name; returns the
// new file name. On any failure (unreadable source, full disk) the partial copy is removed and
// BladZalacznika carries the reason.
QString skopiujZalacznik(const QString& zrodlo, const QString& folder, const QString& domyslneRozszerzenie,
                         const QDateTime& czas = QDateTime::currentDateTime());

// Deletes the attachment file when present; nothing for an empty name. Failures are only logged.
void usunZalacznik(const QString& folder, const QString& nazwa);

// Opens an attachment with the system's default application, but only a file that lies inside
// the attachments folder. The opener is replaceable for tests.
using OtwieraczPlikow = std::function<bool(const QUrl&)>;
struct WynikOtwarcia {
    enum class Stan { otwarty, brakPliku, odmowa, blad };
    Stan stan = Stan::blad;
    QString sciezka;
};
WynikOtwarcia otworzZalacznik(const QString& folder, const QString& nazwa, const OtwieraczPlikow& otwieracz);
