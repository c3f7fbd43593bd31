#pragma once
// Interpreter of page content streams: keeps the geometry, the layer membership and the text.

#include "app/drawing/pdf_dokument.h"
#include "app/drawing/pdf_font.h"
#include "app/drawing/pomieszczenia_pdf.h"

#include <array>
#include <map>
#include <memory>
#include <unordered_map>

namespace kelvaro::drawing {

using Macierz = std::array<double, 6>; // a b c d e f

constexpr Macierz kJednostkowa{1, 0, 0, 1, 0, 0};

// The matrix that applies n first and then m.
Macierz mnoz(const Macierz& m, const Macierz& n);

// One page's run: the font cache and the output lists are shared by nested form runs.
class Tlumacz {
public:
    Tlumacz(Dokument& dok, std::vector<PdfKsztalt>& ksztalty, std::vector<PdfTekst>& teksty);

    // Interprets one content stream; depth above 8 does nothing.
    void strumien(std::string_view tresc, const Zasoby& zasoby, const Macierz& ctm, int glebokosc = 0);

    // Most bytes of form content one page may interpret in total (forms reused by many "Do").
    void ustawBudzetFormularzy(std::size_t bajty) { budzetFormularzy_ = bajty; }

private:
    struct Stan;

    void wykonaj(Stan& s, std::string_view op);
    void zakonczSciezke(Stan& s, bool maluj);
    void pokazTekst(Stan& s, const QString& tekst);
    // Appends a piece to the text its line continues; false when it starts a text of its own.
    bool dolacz(Stan& s, const QString& tekst);
    void formularz(Stan& s, const std::string& nazwa);
    const Font* font(long long numer);

    Dokument& dok_;
    std::vector<PdfKsztalt>& ksztalty_;
    std::vector<PdfTekst>& teksty_;
    std::unordered_map<long long, Font> fonty_;
    // Merged resources of a form under a given parent, built once per page.
    std::map<std::pair<long long, const Zasoby*>, std::unique_ptr<Zasoby>> zasobyFormularzy_;
    std::size_t budzetFormularzy_;
};

} // namespace kelvaro::drawing
