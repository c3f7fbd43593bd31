#pragma once
// The shared corpus of real PDF files (KELVARO_CORPUS/pdf), for tests that run over all of it.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

// Full paths of the corpus PDF files by name; empty when the corpus is not there.
inline QStringList plikiKorpusuPdf()
{
    const QByteArray korpus = qgetenv("KELVARO_CORPUS");
    const QDir dir(QString::fromLocal8Bit(korpus) + QStringLiteral("/pdf"));
    QStringList pliki;
    if (korpus.isEmpty() || !dir.exists())
        return pliki;
    for (const QString& nazwa : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        pliki << dir.filePath(nazwa);
    return pliki;
}
