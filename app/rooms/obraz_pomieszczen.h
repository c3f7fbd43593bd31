#pragma once
// Everything the room layer draws, taken at once from the plan and the editing state: the
// layer keeps nothing between frames and paints from this alone.

#include "app/rooms/edycja_pomieszczen.h"

#include <QList>

#include <optional>
#include <vector>

struct ObrazPomieszczen {
    QList<Pomieszczenie> pomieszczenia;   // shared with the plan, not copied
    bool widoczne = true;
    std::vector<PunktPdf> obrys;           // the outline in progress
    int stronaObrysu = 0;
    int kolorNowego = kKolorPomieszczeniaDomyslny;
    std::optional<int64_t> podswietlone;
    std::optional<double> skalaPtNaMetr;
    std::vector<PunktPdf> punktySkali;     // the segment that measures the scale
    int stronaSkali = 0;
    std::optional<int64_t> edytowane;
    std::optional<Wspolrzedne> obrysEdytowanego;  // the dragged outline while a corner moves
    int aktywnyWierzcholek = -1;
    std::optional<PunktZPokojem> znacznik;
    std::optional<PunktZPokojem> hover;
    bool dodawanie = false;
    std::optional<PunktPdf> podgladDodania;

    // Whether a page gets the layer at all: rooms, an outline in progress or scale points.
    bool potrzebny() const { return !pomieszczenia.isEmpty() || !obrys.empty() || !punktySkali.empty(); }
};

ObrazPomieszczen obrazPomieszczen(const EdycjaPomieszczen& edycja, const QList<Pomieszczenie>& pomieszczenia);
