#pragma once
// The attachments PDF: the annotated plan with the plan's photos, recordings, videos and
// workbook embedded as file attachments; the links to them become paperclips. Also which files
// of the plan's folder belong to the plan (the ZIP package takes the same choice).

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPDF;

struct WynikPdfZalaczniki {
    bool ok = false;
    qint64 plikow = 0;
    qint64 bajtow = 0;
    QString komunikat;
    std::optional<QString> sciezka;
    qint64 spinaczy = 0;
    qint64 pominietych = 0;
    QStringList brakujace;
    QStringList osadzone;

    // "512 B", "12.3 kB", "4.5 MB"
    QString rozmiar() const;
    // The embedded photos, recordings and videos.
    QStringList media() const;
};

// Embedded bytes never go above this together (a later, smaller file may still fit).
inline constexpr qint64 kSufitOsadzania = 536870912;

QString mime(const QString& nazwa);

// Lower-cased file names the page links point to (http and https left out).
QSet<QString> nazwyZOdnosnikow(QPDF& pdf);
// Lower-cased media file names named anywhere in the JSON files of the attachments folder.
QSet<QString> nazwyZNotatek(const QString& folderZalacznikow);
// The plan's workbook in the attachments folder: the one named after the plan, else the newest.
std::optional<QString> arkuszPlanu(const QString& folderZalacznikow, const QString& nazwaPlanu);
// The files of the attachments folder (and of the former "foto" folder) the plan refers to,
// sorted by path.
QStringList plikiDoOsadzenia(const QString& folderZalacznikow, const QString& nazwaPlanu, const QSet<QString>& nazwy);

struct Dogrywka {
    QStringList znalezione;   // paths, in the order of the names
    QStringList brakujace;    // names found nowhere, sorted
};
// Looks for the referenced names that are not among `osadzane` in the plan's own folder tree
// (recursively, links not followed, the attachments folder itself already seen); the first
// file found for each name is taken.
Dogrywka dograjBrakujace(const QString& folderZalacznikow, const QSet<QString>& nazwy, const QStringList& osadzane);

using OperacjaNaDokumencie = std::function<void(QPDF&)>;

struct OpcjeZalacznikow {
    QString folderWyjscia;            // required: the export's own folder
    QDateTime czas = QDateTime::currentDateTime();
};

// Builds the attachments PDF from `zrodloPdf` (the annotated copy) into the output folder, whose
// earlier files are removed first. Never throws: every failure is a result with `ok` false.
WynikPdfZalaczniki zbudujPdfZZalacznikami(const QString& folderZalacznikow, const QString& nazwaPlanu,
                                          const QString& zrodloPdf, const OperacjaNaDokumencie& operacja,
                                          const OpcjeZalacznikow& opcje = {});

// The plan's files as the build would embed them, then the missing ones found elsewhere.
QStringList plikiPlanu(const QString& folderZalacznikow, const QString& nazwaPlanu, const QString& pdfZLinkami);
