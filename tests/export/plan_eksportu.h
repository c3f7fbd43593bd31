#pragma once
// A plan folder for the export tests, and the independent readers the exports are checked with
// (qpdf, poppler's pdftotext/pdftoppm/pdfdetach, MuPDF's mutool, Qt PDF).

#include "app/plan/plan_json.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class FolderEksportu {
public:
    FolderEksportu();
    QString sciezka(const QString& wzgledna) const { return dir_.path() + u'/' + wzgledna; }
    QString pdf() const { return sciezka(QStringLiteral("plan.pdf")); }
    QString zalaczniki() const { return sciezka(QStringLiteral("zalaczniki")); }
    void zapisz(const QString& wzgledna, const QByteArray& tresc) const;
    QByteArray czytaj(const QString& wzgledna) const;
    // A JPEG of one colour in the attachments folder.
    void zdjecie(const QString& nazwa, int szer, int wys, QColor kolor) const;
    // SHA-256 of every file under the folder, by relative path.
    QMap<QString, QByteArray> sumy() const;

private:
    QTemporaryDir dir_;
};

struct WynikProgramu {
    int kod = -1;
    QByteArray wyjscie;
    QByteArray bledy;
};
WynikProgramu uruchom(const QString& program, const QStringList& argumenty, int limitMs = 60000);
bool jestProgram(const QString& program);

QString tekstZPdf(const QString& plik);                     // pdftotext
// What the independent readers say about the file beyond its content: qpdf's check (errors and
// warnings), and every message poppler's tools (pdfinfo, pdffonts, pdfimages, pdftotext,
// pdftoppm) and MuPDF (mutool draw) print while reading and drawing every page. One line per
// complaint, prefixed with the reader's name; empty for a file every reader opens clean.
QStringList uwagiCzytnikow(const QString& plik);
QImage stronaPoppler(const QString& plik, int strona);     // pdftoppm, 72 dpi
QImage stronaMupdf(const QString& plik, int strona);       // mutool draw, 72 dpi
QImage stronaQt(const QString& plik, int strona);          // Qt PDF with annotations, 72 dpi

// Share of pixels in `r` (image pixels) close to `kolor` (each channel within `tolerancja`).
double udzialKoloru(const QImage& obraz, const QRect& r, QColor kolor, int tolerancja = 60);
// Share of pixels clearly bluer than red and green (thin blue lines, anti-aliased or not).
double udzialNiebieskich(const QImage& obraz, const QRect& r);
// Share of dark pixels (text, lines) in `r`.
double udzialCiemnych(const QImage& obraz, const QRect& r);
