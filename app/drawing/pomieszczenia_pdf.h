#pragma once
// The drawing model read from a PDF for room import: per page its size, the painted paths
// and the shown texts, each tagged with the optional-content layer it was drawn in.

#include <QString>
#include <QStringList>

#include <functional>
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

// Shapes and texts per non-empty layer, in order of first appearance.
struct LicznikiWarstw {
    std::vector<std::pair<QString, int>> figur;
    std::vector<std::pair<QString, int>> tekstow;
    long long wszystkichFigur = 0; // on any layer or none
    long long wszystkichTekstow = 0;
};

struct PdfStrona {
    int numer = 0; // 1-based position in page order
    double szerokosc = 0;
    double wysokosc = 0;
    std::vector<PdfKsztalt> ksztalty;
    std::vector<PdfTekst> teksty;

    // Every shape and text the reader met, counted per layer, also those it did not keep; none
    // for a page built in memory, whose lists are then counted.
    std::optional<LicznikiWarstw> policzone;

    // Sorted distinct non-empty layer names of the shapes and texts.
    QStringList warstwy() const;
    // Shapes and texts per non-empty layer, in order of first appearance.
    std::vector<std::pair<QString, int>> figurNaWarstwach() const;
    std::vector<std::pair<QString, int>> tekstowNaWarstwach() const;
    // All shapes and texts, layered or not.
    long long liczbaFigur() const;
    long long liczbaTekstow() const;
};

// What the reader keeps of a drawing. A big map's geometry takes many times its file's size,
// so a caller keeps only what it uses; every shape and text is counted per layer either way.
struct ZakresRysunku {
    // Shapes of a layer are kept when this answers true; without it every shape is kept.
    std::function<bool(const QString& warstwa)> ksztaltyWarstwy;
    bool teksty = true;

    // Only the per-layer counts (the layer list of `Kelvaro layers`).
    static ZakresRysunku tylkoLiczniki();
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
std::optional<PdfRysunek> wczytajRysunekPdf(std::string bajty, const ZakresRysunku& zakres = {});

} // namespace kelvaro::drawing
