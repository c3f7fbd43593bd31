// Plan JSON files as the loaders read them: decode, read every value, write back, read again.
#include "app/plan/plan_json.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json dokument;
    try {
        dokument = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const BladJson&) {
        return 0;
    }
    PlanDokument p;
    try {
        p = planZJson(dokument);
    } catch (const BladPlanu&) {
        return 0;
    }
    // Whatever was read must be written and read again to the same values.
    const std::string tekst = tekstPlanuJson(p.notes, p.strokes, p.licznikNotatek, p.licznikRysunkow, p.kodOstatni,
                                             p.kody, p.pomieszczenia, p.licznikPomieszczen, p.obrot, p.sha256Pdf,
                                             p.skalaPtNaMetr);
    const PlanDokument znowu = planZJson(parseJson(tekst));
    if (!(znowu.notes == p.notes) || !(znowu.strokes == p.strokes) || znowu.obrot != p.obrot ||
        znowu.kody != p.kody || znowu.sha256Pdf != p.sha256Pdf)
        std::abort();
    return 0;
}
