#pragma once
// PDF objects the exports add to a plan with qpdf: annotations with their own appearance
// streams (readers that build none still show them), link annotations, text fields, pictures,
// and the marks of earlier exports that have to go before new ones are drawn.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>

#include <string>

// Marks of this program in a PDF: annotation subjects and the author of its links.
inline constexpr const char* kZnakNotatki = "kelvaro_";
inline constexpr const char* kZnakLinku = "kelvaro_link_";
inline constexpr const char* kZnakStary = "volnarek_";
inline constexpr const char* kAutorLinku = "Kelvaro";

// Subjects that an export wrote ("kelvaro_…", also the former "volnarek_…").
bool czyZnakEksportu(const QString& temat);
// Names of code fields: upper-case code (Polish letters too), "_", digits, optional "_p" + page.
bool czyNazwaPolaKodu(const QString& nazwa);

// Removes every annotation with an export's subject (and pop-ups that belonged to one) from
// every page; returns how many went.
int usunStareZnaki(QPDF& pdf);
// Removes every form field whose full name is a code field's, with its widgets; returns how many.
int usunStarePolaKodow(QPDF& pdf);

// A text string object (PDFDocEncoding or UTF-16 as the text needs).
QPDFObjectHandle tekstPdf(const QString& t);
QPDFObjectHandle prostokatPdf(const QRectF& r);  // user space, llx lly urx ury
QPDFObjectHandle kolorPdf(const QColor& c);

// Appends an (indirect) annotation to the page, giving the page its own annotation list first.
void dodajAdnotacje(QPDFPageObjectHelper& strona, QPDFObjectHandle adnotacja);

// A form XObject of the given size that draws `tresc` (content stream operators).
QPDFObjectHandle formaPdf(QPDF& pdf, double w, double h, const std::string& tresc,
                          QPDFObjectHandle zasoby = QPDFObjectHandle::newNull());

// A URI link over `r` (user space) without border, with the program's subject and author; its
// appearance is empty so it never hides what is under it.
QPDFObjectHandle linkUri(QPDF& pdf, const QRectF& r, const QString& uri, const QString& temat);

// A text (pop-up) annotation: the note's mark as its appearance (disc in the colour, number in
// white), the text as its contents, the icon name for readers that draw their own. `zasoby` are
// the appearance's resources shared by the document's marks (zasobyZnakuNotatki); made anew when
// none are given.
QPDFObjectHandle adnotacjaNotatki(QPDF& pdf, const QRectF& r, const QString& tekst, const QColor& kolor,
                                  const QString& ikona, const QString& temat, qint64 numer,
                                  QPDFObjectHandle zasoby = QPDFObjectHandle::newNull());
// The resources of the marks' appearances: the bold Helvetica of the numbers, as indirect objects.
QPDFObjectHandle zasobyZnakuNotatki(QPDF& pdf);

// A JPEG as an image XObject; none when the bytes are not a baseline or progressive JPEG.
QPDFObjectHandle obrazJpeg(QPDF& pdf, const QByteArray& jpeg);
// Width, height and colour components read from a JPEG's frame header; false when not found.
bool naglowekJpeg(const QByteArray& jpeg, int& szer, int& wys, int& skladowe);

// Adds a resource under a fresh name of the page (e.g. "/Fx3") and returns the name.
std::string dodajZasobStrony(QPDFPageObjectHelper& strona, const char* rodzaj, const char* przedrostek,
                             QPDFObjectHandle obiekt);
// Appends drawing operators after the page's content, the original wrapped in q … Q first.
void dopiszTrescStrony(QPDF& pdf, QPDFPageObjectHelper& strona, const std::string& tresc);

// The document's form dictionary, made when missing (Helvetica as its default resource).
QPDFObjectHandle formularz(QPDF& pdf);

// A number as PDF content text (no exponent, at most 4 decimals).
std::string liczbaPdf(double v);
