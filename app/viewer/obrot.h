#pragma once
// Page rotation of a plan: the stored map page -> degrees, the command that turns pages by 90°,
// and the display copy of the PDF with those rotations applied (the file itself never changes).

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

using MapaObrotu = QMap<int, int>;  // page (1-based) -> 90, 180 or 270

// "0° (jak w oryginale)" for 0, else "<n>°".
QString opisObrotu(int stopnie);
// Any /Rotate value of a page as 0, 90, 180 or 270 (clockwise, normalised).
int stopnieObrotu(int wartoscPdf);

struct WynikObrotu {
    bool zmieniono = false;
    MapaObrotu mapa;     // the new map (the old one when nothing changed)
    QString komunikat;   // what the user is told either way
    int strona = 0;      // the page to show after the reload; 0 for all pages
};

// The rotation command: `strona` none turns every page; `innyUrzadzenie` is the name of the
// device that holds the plan's lock when that is not us.
WynikObrotu obrocPdf(const MapaObrotu& mapa, std::optional<int> strona, int liczbaStron,
                     const std::optional<QString>& innyUrzadzenie);

// Page count of PDF bytes; 1 when they cannot be parsed.
int liczbaStronPdf(const QByteArray& pdf);

// True when the file's structure can be read but its trailer names no document catalog: such a
// file has nothing to show, and some of them bring the page renderer down, so it never gets them.
bool bezKataloguDokumentu(const QByteArray& pdf);

// The bytes handed to the page view: the file's bytes untouched for an empty map, else a new
// copy with each mapped page's rotation replaced. Throws std::exception when the PDF cannot be
// read or written.
QByteArray bajtyPodgladu(const QByteArray& plik, const MapaObrotu& obrot);
