// Plan JSON files as the loaders read them: decode, read every value, write back, read again.
#include "app/plan/plan_json.h"
#include "app/plan/plan_odczyt.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view tekst(reinterpret_cast<const char*>(data), size);
    // The record reader refuses exactly the texts the tree reader refuses.
    bool drzewo = true;
    bool wprost = true;
    Json dokument;
    try {
        dokument = parseJson(tekst);
    } catch (const BladJson&) {
        drzewo = false;
    }
    OdczytanyPlan odczytany;
    try {
        odczytany = odczytajPlanJson(tekst);
    } catch (const BladJson&) {
        wprost = false;
    }
    if (drzewo != wprost)
        std::abort();
    if (!drzewo)
        return 0;
    PlanDokument p;
    try {
        p = planZJson(dokument);
    } catch (const BladPlanu&) {
        return 0;
    }
    // ...and reads the same records from it.
    if (!odczytany.bladNotatek && (!(odczytany.dane.notes == p.notes) || !(odczytany.dane.strokes == p.strokes) ||
                                   !(odczytany.dane.pomieszczenia == p.pomieszczenia)))
        std::abort();
    // Whatever was read must be written and read again to the same values.
    const std::string zapis = tekstPlanuJson(p.notes, p.strokes, p.licznikNotatek, p.licznikRysunkow, p.kodOstatni,
                                             p.kody, p.pomieszczenia, p.licznikPomieszczen, p.obrot, p.sha256Pdf,
                                             p.skalaPtNaMetr);
    const PlanDokument znowu = planZJson(parseJson(zapis));
    if (!(znowu.notes == p.notes) || !(znowu.strokes == p.strokes) || !(znowu.pomieszczenia == p.pomieszczenia) ||
        znowu.obrot != p.obrot || znowu.kody != p.kody || znowu.sha256Pdf != p.sha256Pdf)
        std::abort();
    return 0;
}
