#pragma once
// Rooms from a CAD drawing's layers: the closed figures of the outline layer become rooms, the
// label blocks of the description layers give their numbers, names and parameters, and the
// scale bar or the title block gives the scale. Pure logic over the drawing model.

#include "app/drawing/pomieszczenia_pdf.h"
#include "app/model/pomieszczenie.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvaro::drawing {

// Points of paper in one metre (72 / 0.0254).
constexpr double kPunktowNaMetr = 2834.645;

// Layer names as CAD exports write them: "_", "-" or nothing between the parts, any case.
const QRegularExpression& kWzWarstwaObszar(); // room outlines
const QRegularExpression& kWzWarstwaDane();   // labels; group 1 is the kind
const QRegularExpression& kWzWarstwaXref();   // frame with scale bar and title block
const QRegularExpression& rePowierzchnia();
const QRegularExpression& reNatezenie();

// Scale denominators a drawing is plotted at.
const std::vector<int>& standardoweMianowniki();

struct SkalaRysunku {
    double ptNaMetr = 0; // points of the drawing per metre of reality
    QString zrodlo;      // where it was found
    // N of 1:N.
    long long mianownik() const;
};

struct PomieszczenieImportowane {
    Pomieszczenie pomieszczenie;
    std::optional<double> poleM2;
};

struct ImportPomieszczen {
    std::vector<PomieszczenieImportowane> pomieszczenia;
    std::optional<SkalaRysunku> skala;
    QStringList komunikaty;
    std::optional<QString> warstwaObrysu;
    std::optional<QString> warstwaOpisu;

    bool pusty() const { return pomieszczenia.empty(); }
};

struct Blok {
    std::vector<PdfTekst> teksty;
};

struct Etykieta {
    QString numer;
    QString nazwa;
    QString rodzaj; // "numer", "nazwa" or "parametry"
    Blok blok;
    ParametryPomieszczenia parametry;
};

// Rooms of a drawing; new ids are licznik + 1, + 2, ...; an absent layer is recognised by name.
ImportPomieszczen zRysunku(const PdfRysunek& rysunek, int kolorDomyslny, int64_t licznik,
                           const std::optional<QString>& warstwaObrysu = std::nullopt,
                           const std::optional<QString>& warstwaOpisu = std::nullopt);
// Reads the drawing from the file's bytes and recognises the layers by name.
ImportPomieszczen importujPomieszczenia(std::string bajty);
// What the import reads of a drawing: every text, and the shapes of the outline layer (the
// chosen one, else those named as outline layers) and of the frame layers.
ZakresRysunku zakresImportu(const std::optional<QString>& warstwaObrysu = std::nullopt);

// Every layer with its shapes and texts, in order of first appearance.
std::vector<WarstwaRysunku> warstwyRysunkuZKategoria(const PdfRysunek& rysunek);
std::optional<QString> domyslnaWarstwaObrysu(const QStringList& warstwy);
std::optional<QString> domyslnaWarstwaOpisu(const QStringList& warstwy);
bool pdfMaWarstwePomieszczen(const QStringList& warstwy);

// The page's scale: the scale bar first, then the title block.
std::optional<SkalaRysunku> znajdzSkale(const PdfStrona& strona);
std::optional<SkalaRysunku> skalaZPodzialki(const PdfStrona& strona);
std::optional<SkalaRysunku> skalaZTabelki(const PdfStrona& strona);
// Points per metre of the standard scale that two neighbouring positions of a bar labelled
// `wartosc` metres fit within 4 %.
std::optional<double> najlepszyPodzial(std::vector<double> pozycje, double wartosc);

// Points without repeats closer than 0.01 pt, and without a closing point equal to the first.
Wspolrzedne oczyscWielokat(const std::vector<float>& sciezka);
// Digit runs compare as numbers, other runs as lower-case text; negative, 0 or positive.
int porownajNaturalnie(const QString& a, const QString& b);

// Whether a text on `warstwa` belongs to the labels for the chosen label layer (or by name).
bool opisPasuje(const QString& warstwa, const std::optional<QString>& wybrana);
std::vector<Blok> grupujBloki(std::vector<PdfTekst> teksty);
std::vector<Etykieta> blokiEtykiet(const PdfStrona& strona, const std::optional<QString>& warstwaOpisu);
std::optional<Etykieta> etykietaZBloku(const Blok& blok);
ParametryPomieszczenia parametryZBloku(const Blok& blok);
// The label whose texts lie inside the outline, else the nearest within 40 pt; its index.
std::optional<std::size_t> etykietaDla(const Wspolrzedne& wielokat, const std::vector<Etykieta>& etykiety);

// The same answer for many outlines: text origins in a grid, so a drawing with tens of
// thousands of outlines and texts looks only at the texts near each outline.
class IndeksEtykiet {
public:
    explicit IndeksEtykiet(const std::vector<Etykieta>& etykiety);
    std::optional<std::size_t> dla(const Wspolrzedne& wielokat) const;

private:
    struct Punkt {
        double x, y;
        std::size_t etykieta;
    };
    std::vector<std::size_t> wKomorkach(double x0, double y0, double x1, double y1) const;

    std::size_t liczbaEtykiet_;
    std::vector<Punkt> punkty_;
    // Cell (column, row) -> indices into punkty_, in label order.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> komorki_;
};

// ---- taking the result into a plan ----

// The plan scale differs from the drawing's by more than 0.5 pt/m (both present).
bool skalaRozna(std::optional<double> skalaPlanu, const std::optional<SkalaRysunku>& skalaRysunku);
// The plan's scale after an import: a plan without scale takes the drawing's; a scale the plan
// has is replaced only when asked (a scale set by hand is never replaced unasked).
std::optional<double> skalaPoImporcie(std::optional<double> skalaPlanu, const std::optional<SkalaRysunku>& skalaRysunku,
                                      bool uzyjSkaliRysunku);
// "Użyj skali rysunku (1:N) zamiast obecnej (1:M)".
QString tekstZamianySkali(double skalaPlanu, const SkalaRysunku& skalaRysunku);

// The rooms as they enter the plan: ids licznik + 1, + 2, ... in the listed order, one ts.
std::vector<Pomieszczenie> pomieszczeniaDoPlanu(const ImportPomieszczen& wynik, int64_t licznik, int64_t ts);
// Rooms the plan already has on the pages the import covers.
int pomieszczenNaStronachImportu(const QList<Pomieszczenie>& planu, const ImportPomieszczen& wynik);

// The summary of an import as the summary dialog and the command line show it.
struct PodsumowanieImportu {
    QString skala;
    QString warstwy;
    QString obrysy;
    QStringList lista;       // one line per room
    QStringList ostrzezenia; // every warning
    QString przycisk;        // "Importuj N"
};
PodsumowanieImportu podsumowanieImportu(const ImportPomieszczen& wynik, int juzNaStronach);
// "Zaimportowano N obrysy z „file”" (with the note when there is no scale).
QString komunikatPoImporcie(const ImportPomieszczen& wynik, const QString& nazwaPliku);

} // namespace kelvaro::drawing
