#pragma once
// What opening a plan does to its files and data, without any screen: clean copy back, checksum,
// code counters, numbering, the save that numbering triggers, and the oldest photo folder.

#include "app/model/kody.h"
#include "app/plan/plan_json.h"

#include <QString>

#include <optional>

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
};

// Throws BladPlanu when the plan JSON is damaged; the file is then left untouched.
OtwartyPlan otworzDanePlanu(const QString& pdfPath);

// The save of the whole opened document, with every named value given.
void zapiszOtwartyPlan(const QString& pdfPath, const OtwartyPlan& plan);
// Starts writing ahead, on a pool thread, what the plan's first save would write on the UI thread.
void przygotujZapisOtwartegoPlanu(const QString& pdfPath, const OtwartyPlan& plan);
// Drops what was kept for the plan's saves once it is closed.
void zamknijZapisPlanu(const QString& pdfPath);
