#pragma once
// The annotated PDF: the plan with everything the technician added burned into it, built in
// memory from the clean copy of the plan; the plan's own files are only read.

#include "app/plan/plan_json.h"
#include "app/viewer/preferencje_planu.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>
#include <stdexcept>

class QPDF;

// The export could not be built (unreadable or unparseable source, save failure); the text says why.
class BladEksportu : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The viewer's settings that shape the export.
struct UstawieniaWypalania {
    bool pomieszczeniaWPdf = true;   // "pomieszczenia_w_pdf"
    bool photoInPdf = true;          // "photo_in_pdf"
    double photoThumbPt = 120;       // "photo_thumb_pt"
    QSet<QString> ukryteTypy;        // the installation-type filter of this plan

    static UstawieniaWypalania zPreferencji(const PreferencjePlanu& p);
};

// Everything the export reads, taken when it starts (a snapshot: it may run on a worker).
struct DaneWypalania {
    QString pdfPath;
    QList<Note> notes;
    QList<Stroke> strokes;
    QList<Pomieszczenie> pomieszczenia;
    ObrotStron obrot;
    std::optional<double> skalaPtNaMetr;
    UstawieniaWypalania ustawienia;
};
DaneWypalania daneWypalania(const QString& pdfPath, const PlanDokument& plan, const UstawieniaWypalania& u);

// A photo as the export places it: JPEG bytes standing upright on the page and its aspect.
struct ZdjeciePdf {
    QByteArray jpeg;
    double aspect = 1;
};

// Photos decoded and re-encoded once per file and page angle, for as long as the owner lives
// (the plan screen, or one command). Safe to use from several threads.
class PamiecZdjecPdf {
public:
    // The picture for a page turned by `kat` degrees; none when the photo cannot be read.
    std::optional<ZdjeciePdf> zdjecie(const QString& folder, const QString& nazwa, int kat);
    // Decodes the missing ones on worker threads, so that the export itself only reads the cache.
    void przygotuj(const QString& folder, const QList<QPair<QString, int>>& potrzebne);
    int rozmiar() const;

private:
    std::optional<ZdjeciePdf> baza(const QString& sciezka);
    mutable QMutex blokada_;
    QHash<QString, std::optional<ZdjeciePdf>> bazowe_;
    QHash<QPair<QString, int>, std::optional<ZdjeciePdf>> obrocone_;
};

// The file to start from: the clean base copy, else the untouched ".bak", else the plan itself.
QString baseForSave(const QString& pdfPath);

// The annotated PDF's bytes. Throws BladEksportu.
QByteArray bajtyPdfWypalonego(const DaneWypalania& dane, PamiecZdjecPdf& pamiec);

// The workbook icon with its link on the first page, for the cloud send; true when added
// (the plan's notes workbook exists and is not empty, and the document has a page).
bool dodajIkoneArkusza(QPDF& pdf, const QString& pdfPath);

// The annotation text of a note: "#nr text" with code entries shown as the notes list shows
// them, then the photo and voice recording lines.
QString tekstAdnotacji(const Note& n);
// The code fields' names of the notes in order: label, or label + "_p" + page when taken.
struct PoleKodu {
    QString nazwa;
    QString etykieta;
};
QList<QList<PoleKodu>> nazwyPolKodow(const QList<Note>& notes);
