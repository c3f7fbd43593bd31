#pragma once
// Interpreter of page content streams: keeps the geometry, the layer membership and the text.

#include "app/drawing/pdf_dokument.h"
#include "app/drawing/pdf_font.h"
#include "app/drawing/pomieszczenia_pdf.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <cstdint>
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
    // Interprets a page's content given stream by stream (none ends it), as if the streams were
    // one: only one decoded stream is held at a time.
    void strona(const std::function<std::optional<std::string>()>& nastepnaTresc, const Zasoby& zasoby);

    // Most bytes of form content one page may interpret in total (forms reused by many "Do").
    void ustawBudzetFormularzy(std::size_t bajty) { budzetFormularzy_ = bajty; }
    // Keep only what `zakres` asks for and count every shape and text per layer into `liczniki`.
    void ustawZakres(const ZakresRysunku* zakres, LicznikiWarstw* liczniki)
    {
        zakres_ = zakres;
        liczniki_ = liczniki;
    }

private:
    struct Stan;

    void przeczytaj(Stan& s, std::string_view tresc);
    void wykonaj(Stan& s, std::string_view op);
    void zakonczSciezke(Stan& s, bool maluj);
    void pokazTekst(Stan& s, const QString& tekst);
    // Appends a piece to the text its line continues; false when it starts a text of its own.
    bool dolacz(Stan& s, const QString& tekst);
    void formularz(Stan& s, const std::string& nazwa);
    const Font* font(long long numer);
    // Counts a shape or text of the layer; whether its kind is kept there.
    bool policzKsztalt(const QString& warstwa);
    bool policzTekst(const QString& warstwa);

    Dokument& dok_;
    std::vector<PdfKsztalt>& ksztalty_;
    std::vector<PdfTekst>& teksty_;
    std::unordered_map<long long, Font> fonty_;
    // Merged resources of a form under a given parent, built once per page.
    std::map<std::pair<long long, const Zasoby*>, std::unique_ptr<Zasoby>> zasobyFormularzy_;
    std::size_t budzetFormularzy_;
    const ZakresRysunku* zakres_ = nullptr;
    LicznikiWarstw* liczniki_ = nullptr;
    // Index of a layer in the counts and whether its shapes are kept, by name; the last one
    // looked up is remembered, as consecutive shapes mostly share their layer.
    struct Wpis {
        std::size_t figur = SIZE_MAX;
        std::size_t tekstow = SIZE_MAX;
        bool ksztalty = true;
    };
    std::unordered_map<QString, Wpis> wpisy_;
    QString ostatnia_;
    Wpis* ostatniWpis_ = nullptr;
    Wpis& wpis(const QString& warstwa);
};

} // namespace kelvaro::drawing
