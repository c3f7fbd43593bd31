#pragma once
// What opening a plan does to its files and data, without any screen: clean copy back, checksum,
// code counters, numbering, the save that numbering triggers, and the oldest photo folder.

#include "app/model/kody.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"

#include <QString>

#include <optional>
#include <vector>

struct OtwartyPlan {
    PlanDokument dane;              // lists numbered, counters as after numbering
    KodStan kody;                   // counters merged with older ones and raised from the notes
    int64_t zapisanyLicznikNotatek = 0;
    int64_t zapisanyLicznikRysunkow = 0;
    int64_t zapisanyLicznikPomieszczen = 0;
    std::optional<QString> sumaZapisana;   // after taking the file's when none was stored
    std::optional<QString> sumaPliku;
    bool sumaBrakowala = false;
    bool zapisano = false;                 // the opening saved the plan JSON
    int skopiowaneZdjecia = 0;             // files taken over from the oldest photo folder
    // The plan JSON file as this document last read or wrote it, with the ids it then held: a
    // save that finds the file changed by another writer merges that file in first.
    PodpisPliku podpis;
    struct Identyfikatory {
        std::vector<int64_t> notatki, rysunki, pomieszczenia;
    } zapisaneId;
};

// What a save of the opened document did besides writing.
struct ZapisOtwartegoPlanu {
    bool plikZmienionyObok = false;  // another writer had changed the file since the last read
    int przejete = 0;                // records taken over from that file
    int przywrocone = 0;             // records it had deleted that this document brings back
};

// Throws BladPlanu when the plan JSON is damaged; the file is then left untouched.
OtwartyPlan otworzDanePlanu(const QString& pdfPath);
// The plan's data numbered in memory and its code counters merged as opening does, with the
// file's state remembered for a later save; nothing is written and the PDF is not touched.
// Throws BladPlanu as otworzDanePlanu does.
OtwartyPlan odczytajDanePlanu(const QString& pdfPath);

// The save of the whole opened document, with every named value given, under the plan's file
// lock. When the file changed since this document last read or wrote it, its records are merged
// in first (taking what is new there, keeping this document's edits) and the log says so.
ZapisOtwartegoPlanu zapiszOtwartyPlan(const QString& pdfPath, OtwartyPlan& plan);
// Starts writing ahead, on a pool thread, what the plan's first save would write on the UI thread.
void przygotujZapisOtwartegoPlanu(const QString& pdfPath, const OtwartyPlan& plan);
// Drops what was kept for the plan's saves once it is closed.
void zamknijZapisPlanu(const QString& pdfPath);
