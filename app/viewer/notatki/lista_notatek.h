#pragma once
// What the notes list shows: the visible notes in number order, the content chips, the search,
// and the texts of the PDF photo options.

#include "app/model/rekordy.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

enum class FiltrTresci { wszystkie, zdjecie, nagranie, bezPlikow };

bool maZdjecie(const Note& n);
bool maNagranie(const Note& n);
bool maFilm(const Note& n);

// A video does not count: "Bez plików" means no photo and no voice note.
bool pasujeDoFiltra(const Note& n, FiltrTresci filtr);
// Empty search (trimmed, lower-cased) matches all; else "#nr" containing it, the number or the
// page equal to it, or the lower-cased text containing it.
bool pasujeDoSzukania(const Note& n, const QString& szukaj);

struct StanListy {
    QList<Note> pokazane;   // the visible notes sorted by number
    int wszystkich = 0;
    int ukrytych = 0;
};
StanListy stanListy(const QList<Note>& notatki, const QSet<QString>& ukryteTypy);
// The indices into `pokazane` matching the chip and the search.
QList<int> pasujace(const QList<Note>& pokazane, FiltrTresci filtr, const QString& szukaj);
QString tytulListy(const StanListy& s);

// "12.3 s" with a decimal point, as the lists write a voice note's length.
QString sekundyNagrania(int ms);

// Thumbnail sizes in points with their labels, in dialog order.
struct RozmiarMiniatury {
    double pt;
    QString etykieta;
};
const QList<RozmiarMiniatury>& rozmiaryMiniatur();
// Exact comparison with 30, 60, 90 and 120; anything else is the largest size's label.
QString etykietaRozmiaruMiniatury(double pt);

// The message after removing the thumbnails; sizes in bytes when both were measured.
QString komunikatUsunieciaMiniatur(int zeZdjeciem, std::optional<qint64> przed, std::optional<qint64> po);
