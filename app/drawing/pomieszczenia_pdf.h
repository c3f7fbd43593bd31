#pragma once
// The drawing model read from a PDF for room import: per page its size, the painted paths
// and the shown texts, each tagged with the optional-content layer it was drawn in.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvaro::drawing {

struct PdfKsztalt {
    QString warstwa; // "" when drawn outside any layer
    // Subpaths: x0, y0, x1, y1, ... in page points. Single precision (a thousandth of a point
    // on the largest page) halves the memory of maps with millions of points.
    std::vector<std::vector<float>> sciezki;
    QString operatorMalowania; // "S", "s", "f", "F", "f*", "B", "B*", "b", "b*" or "n"
};

struct PdfTekst {
    QString warstwa;
    QString tekst;
    double x = 0;
    double y = 0;
    double wielkosc = 0; // font size in page units

    // "[layer] „text” @(x,y) sizept", for diagnostics.
    QString opis() const;
};

struct PdfStrona {
    int numer = 0; // 1-based position in page order
    double szerokosc = 0;
    double wysokosc = 0;
    std::vector<PdfKsztalt> ksztalty;
    std::vector<PdfTekst> teksty;

    // Sorted distinct non-empty layer names of the shapes and texts.
    QStringList warstwy() const;
    // Shapes and texts per non-empty layer, in order of first appearance.
    std::vector<std::pair<QString, int>> figurNaWarstwach() const;
    std::vector<std::pair<QString, int>> tekstowNaWarstwach() const;
};

struct PdfRysunek {
    std::vector<PdfStrona> strony;
};

struct WarstwaRysunku {
    QString nazwa;
    int figur = 0;
    int tekstow = 0;

    // "12 figur, 1 tekst", "pusta" ...
    QString opisZawartosci() const;
    // Name followed by the description in parentheses.
    QString opis() const;
};

// Each layer of a page with its number of shapes and texts, in the order of `warstwy`.
std::vector<WarstwaRysunku> warstwyStrony(const PdfStrona& strona);

// Reads the drawing of a PDF file (its first 60 pages); none when the data is not a PDF.
std::optional<PdfRysunek> wczytajRysunekPdf(std::string bajty);

} // namespace kelvaro::drawing
