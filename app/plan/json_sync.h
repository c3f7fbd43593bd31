#pragma once
// Two copies of a plan JSON: which one to take, the merge that loses no note, and the marker
// of the text last known to be the same on both sides.

#include <QByteArray>
#include <QString>

#include <optional>

enum class WyborJson { zgodne, zChmury, lokalny, scal };

WyborJson wybierzJson(const std::optional<QString>& sumaChmury, const std::optional<QString>& sumaLokalna,
                      const std::optional<QString>& sumaZnacznika);

// Takes over from the other text the notes, strokes and rooms whose ids the local plan lacks and
// saves the result; returns how many notes and rooms were taken over. Other text not a JSON
// object: 0 and nothing changes. Throws when the local plan JSON is damaged (it stays as it is).
struct WynikScalenia {
    int notatek = 0;
    int pomieszczen = 0;
    int rysunkow = 0;
    int razem() const { return notatek + pomieszczen; }
};
WynikScalenia scalPlanJson(const QString& pdfPath, const QString& innyTekst);
int mergePlanJson(const QString& pdfPath, const QString& innyTekst);

// The marker "json_chmura.json" beside the plan.
QString plikZnacznikaJsonChmura(const QString& pdfPath);
void saveZnacznikJsonChmura(const QString& pdfPath, const QString& suma);
std::optional<QString> loadZnacznikJsonChmura(const QString& pdfPath);
// The "suma" of a marker file's bytes; none when it is not a JSON object or the sum is empty.
std::optional<QString> sumaZnacznika(const QByteArray& bajty);
