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
#include <QSize>
#include <QSizeF>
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

// Photos decoded and re-encoded once per file, page angle and size, for as long as the owner
// lives (the plan screen, or one command). Safe to use from several threads.
class PamiecZdjecPdf {
public:
    // One picture a page needs: the photo's file, the page's rotation and the longest side in
    // pixels it is decoded to (bokZdjeciaPdf).
    struct Potrzeba {
        QString sciezka;
        int kat = 0;
        int bok = 0;
    };

    // The photo's size as shown (its EXIF orientation applied), from its header alone; none when
    // it is not a readable image. Kept.
    std::optional<QSize> rozmiar(const QString& sciezka);
    // The picture, decoded now unless kept; none when the photo cannot be decoded.
    std::optional<ZdjeciePdf> zdjecie(const Potrzeba& p);
    int liczba() const;

private:
    mutable QMutex blokada_;
    QHash<QString, std::optional<QSize>> rozmiary_;
    QHash<QString, std::optional<ZdjeciePdf>> zdjecia_;
};

// Pixels per point a photo gets on the page: 300 dots per inch.
inline constexpr double kPikseliNaPunktZdjecia = 300.0 / 72.0;
// The longest side in pixels the picture is decoded to when it fills `obraz` (points): enough for
// 300 dpi there, at most the photo's own and at most kBokMiniatury. The decoder scales by
// 1/2, 1/4 or 1/8 on the way, so a small thumbnail of a large photo decodes far less.
int bokZdjeciaPdf(const QSizeF& obraz, const QSize& zdjecie);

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
