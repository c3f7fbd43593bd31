#pragma once
// The repository's sample plan in a test's own folder: the ground-floor PDF and its notes file,
// writable, with the attachments folder made. Widget tests open it as a technician would.

#include "app/plan/plan_pliki.h"

#include <QDir>
#include <QFile>
#include <QString>

// The copied plan's PDF path, or an empty string when a file could not be copied.
inline QString kopiujPlanPrzykladowy(const QString& folder)
{
    const QString zrodlo = QStringLiteral(KELVARO_SOURCE_DIR "/samples/Biurowiec");
    const QString pdf = folder + QStringLiteral("/Rzut parteru.pdf");
    if (!QFile::copy(zrodlo + QStringLiteral("/Rzut parteru.pdf"), pdf) || !QDir().mkpath(fotoDir(pdf))
        || !QFile::copy(zrodlo + QStringLiteral("/zalaczniki/Rzut parteru.json"), notesJson(pdf)))
        return {};
    QFile::setPermissions(notesJson(pdf), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return pdf;
}
