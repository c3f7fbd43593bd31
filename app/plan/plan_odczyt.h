#pragma once
// Reading the text of a plan JSON file straight into the plan's records, without a tree of the
// whole document: the loaders and the opening of a plan go through here.

#include "app/plan/plan_json.h"

#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

struct OdczytanyPlan {
    PlanDokument dane;
    bool obiekt = false;                     // the top level is an object (not the oldest bare list)
    std::optional<std::string> bladNotatek;  // why the notes cannot be read: the plan must not open
    // Strokes and rooms that could not be read, each "nr N: reason"; the rest of the list stays,
    // and their texts are kept in dane.nieczytelne. Unreadable notes are kept there too (all of
    // the notes are read even then), for a reader of another copy that skips them.
    QStringList pominieteRysunki;
    QStringList pominietePomieszczenia;
    // With bladNotatek: the notes that could be read (dane.notes is then empty).
    QList<Note> notatkiMimoBledu;
};

enum class ZakresOdczytu {
    Wszystko,
    BezList,  // counters, codes, rotation, scale and checksum only; the record lists are skipped
};

// Throws BladJson when the text is not valid JSON (as parseJson refuses it).
OdczytanyPlan odczytajPlanJson(std::string_view tekst, ZakresOdczytu zakres = ZakresOdczytu::Wszystko);
