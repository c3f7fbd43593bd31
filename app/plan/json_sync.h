#pragma once
// Two copies of a plan JSON: which one to take, the merge that loses no note, and the marker
// of the text last known to be the same on both sides.

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

enum class WyborJson { zgodne, zChmury, lokalny, scal };

WyborJson wybierzJson(const std::optional<QString>& sumaChmury, const std::optional<QString>& sumaLokalna,
                      const std::optional<QString>& sumaZnacznika);

struct PlanDokument;

// Takes over from the other text the notes, strokes and rooms the local plan lacks and saves the
// result. Both sides are numbered first as opening a plan does; a record is matched by its id,
// each record of one side at most once, and no local record is ever dropped. Other text not a
// JSON object of a plan: `blad` says why and nothing changes. Throws when the local plan JSON is
// damaged (it stays as it is). Holds the plan's file lock from the read to the rename.
struct WynikScalenia {
    int notatek = 0;
    int pomieszczen = 0;
    int rysunkow = 0;
    // Records of the other text that could not be read, so were not taken over.
    int nieczytelneNotatki = 0;
    int nieczytelne = 0;
    std::optional<QString> blad;
    int razem() const { return notatek + pomieszczen; }
};
WynikScalenia scalPlanJson(const QString& pdfPath, std::string_view innyTekst);
WynikScalenia scalPlanJson(const QString& pdfPath, const QString& innyTekst);
int mergePlanJson(const QString& pdfPath, const QString& innyTekst);

// Numbers a document's records as opening a plan does, and takes its older installation
// counters into its code counters.
void ponumerujJakPrzyOtwarciu(PlanDokument& d);
// Takes into `nasz` the records of `inny` it lacks (both numbered), raises the counters and code
// counters, and keeps the other's unreadable strokes and rooms it does not hold yet. The count
// of unreadable records of `inny` is reported, not taken (notes), or kept (strokes and rooms).
WynikScalenia scalDokumenty(PlanDokument& nasz, const PlanDokument& inny);
// Unreadable records of the other side that this side does not hold yet (same text), kept at
// the end of the list.
struct NieczytelnyRekord;
void przejmijNieczytelne(std::vector<NieczytelnyRekord>& nasze, const std::vector<NieczytelnyRekord>& inne);

// The marker "json_chmura.json" beside the plan.
QString plikZnacznikaJsonChmura(const QString& pdfPath);
void saveZnacznikJsonChmura(const QString& pdfPath, const QString& suma);
std::optional<QString> loadZnacznikJsonChmura(const QString& pdfPath);
// Uploads of the local JSON held back (the cloud copy holds what this version cannot read): the
// marker then names the reason and no sum, so the next opening merges again. A marker written
// with a sum ends the hold.
void wstrzymajWysylkeJsonu(const QString& pdfPath, const QString& powod);
std::optional<QString> wysylkaJsonuWstrzymana(const QString& pdfPath);
// The "suma" of a marker file's bytes; none when it is not a JSON object or the sum is empty.
std::optional<QString> sumaZnacznika(const QByteArray& bajty);
