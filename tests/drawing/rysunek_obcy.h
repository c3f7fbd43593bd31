#pragma once
// A layered floor plan written by other writers than the reader was built against: QPdfWriter
// paints each layer on its own page, qpdf turns those pages into forms that open their layer,
// puts them on one page and writes the file (with or without object streams).

#include <QByteArray>
#include <QString>

#include <vector>

namespace kelvaro::drawing::testy {

struct PokojObcy {
    QString numer;
    QString nazwa;
    std::vector<double> metry; // outline corners x0, y0, x1, y1, ... in metres from the origin
    double poleM2 = 0;         // exact area of that outline
};

struct OpcjeRysunkuObcego {
    bool strumienieObiektow = false; // objects packed into object streams
    bool objBezOdstepu = false;      // "N 0 obj<<" without white space after the keyword
    bool podzialka = true;           // a 0–10 m scale bar on the frame layer besides the title block
    int mianownik = 50;              // the drawing's scale 1:N
};

// The rooms the drawing holds (three, one of them L-shaped).
const std::vector<PokojObcy>& pokojeObce();

// The PDF bytes. Needs a QGuiApplication (QPdfWriter's fonts).
QByteArray rysunekObcy(const OpcjeRysunkuObcego& opcje);

} // namespace kelvaro::drawing::testy
