#pragma once
// The plan document: its values, the loaders that read them from the plan JSON file, the
// numbering of objects when a plan is opened, and the save of the whole document.

#include "app/plan/bajty_pliku.h"
#include "app/model/json_dom.h"
#include "app/model/pomieszczenie.h"
#include "app/model/rekordy.h"
#include "app/plan/teksty_rysunkow.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <string>
#include <vector>
#include <stdexcept>
#include <utility>

// A plan JSON file that exists but cannot be read as a plan; the plan must not be opened empty.
class BladPlanu : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Larger files are refused before reading: a real plan stays far below this.
constexpr qint64 kMaksRozmiarPlanuJson = 256LL * 1024 * 1024;

using LicznikiKodow = QMap<QString, int>;
using ObrotStron = QMap<int, int>;

// A record of the file that could not be read: its text as it stood in the file, written back
// unchanged at its place, so that no save loses what this version cannot read.
struct NieczytelnyRekord {
    qsizetype miejsce = 0;  // how many readable records of its list stood before it
    std::string tekst;
    QString powod;
    friend bool operator==(const NieczytelnyRekord&, const NieczytelnyRekord&) = default;
};

struct NieczytelneRekordy {
    std::vector<NieczytelnyRekord> notatki;
    std::vector<NieczytelnyRekord> rysunki;
    std::vector<NieczytelnyRekord> pomieszczenia;
    size_t ile() const { return notatki.size() + rysunki.size() + pomieszczenia.size(); }
    bool puste() const { return ile() == 0; }
};

// Every value of a plan JSON file, decoded once.
struct PlanDokument {
    QList<Note> notes;
    QList<Stroke> strokes;
    QList<Pomieszczenie> pomieszczenia;
    int64_t licznikNotatek = 0;
    int64_t licznikRysunkow = 0;
    int64_t licznikPomieszczen = 0;
    LicznikiKodow kody;
    std::optional<QString> kodOstatni;
    LicznikiKodow instalacje;
    ObrotStron obrot;
    std::optional<QString> sha256Pdf;
    std::optional<double> skalaPtNaMetr;
    NieczytelneRekordy nieczytelne;
};

// Throws BladPlanu when the file exists but is not JSON or holds a bad note; no file: empty.
// A stroke or room that cannot be read is left out (and logged); the rest of its list stays.
QList<Note> loadPlanNotes(const QString& pdfPath);
QList<Stroke> loadPlanStrokes(const QString& pdfPath);
QList<Pomieszczenie> loadPlanPomieszczenia(const QString& pdfPath);
std::pair<int64_t, int64_t> loadPlanSeq(const QString& pdfPath);
int64_t loadPlanPomieszczenieSeq(const QString& pdfPath);
LicznikiKodow loadPlanKody(const QString& pdfPath);
std::optional<QString> loadPlanKodOstatni(const QString& pdfPath);
LicznikiKodow loadPlanInstalacje(const QString& pdfPath);
ObrotStron loadPlanObrot(const QString& pdfPath);
std::optional<QString> loadPlanShaPdf(const QString& pdfPath);
std::optional<double> loadPlanSkalaPtNaMetr(const QString& pdfPath);

// All of the above from one reading of the file; throws as loadPlanNotes does.
PlanDokument wczytajPlan(const QString& pdfPath);
// The same with unreadable notes kept apart in `nieczytelne` instead of failing (a merge of a
// file another writer changed); throws BladPlanu only when the file is no JSON.
PlanDokument wczytajPlanZNieczytelnymi(const QString& pdfPath);
// The same from decoded JSON (top level object, bare note list of the oldest form, or other).
PlanDokument planZJson(const Json& dokument);

// Numbers notes without a number (by creation time) and strokes without an id; returns the
// new (note counter, stroke counter).
std::pair<int64_t, int64_t> migratePlanSeq(QList<Note>& notes, QList<Stroke>& strokes, std::pair<int64_t, int64_t> liczniki);
int64_t migratePlanPomieszczenia(QList<Pomieszczenie>& pomieszczenia, int64_t licznik);
// Older installation counters merged under their normalised code names, the larger value kept.
void scalInstalacje(LicznikiKodow& kody, const LicznikiKodow& instalacje);

struct OpcjeZapisuPlanu {
    std::optional<ObrotStron> obrot;
    std::optional<QString> sha256Pdf;
    std::optional<double> skalaPtNaMetr;
    // Records read from the file that could not be understood: written back at their places.
    const NieczytelneRekordy* nieczytelne = nullptr;
};

// Writes the whole plan document (through a temporary file, so a crash never truncates it).
// Values not given in `opcje` are kept from the existing file. Throws on a write failure.
void savePlanJson(const QString& pdfPath, const QList<Note>& notes, const QList<Stroke>& strokes,
                  int64_t licznikNotatek, int64_t licznikRysunkow, const std::optional<QString>& kodOstatni,
                  const LicznikiKodow& kody, const QList<Pomieszczenie>& pomieszczenia,
                  int64_t licznikPomieszczen, const OpcjeZapisuPlanu& opcje = {});
// The compact text savePlanJson writes, given the values kept from the existing file. With
// `teksty`, unchanged strokes are copied from the previous save's text (and the memory ends
// this save: the caller holds its lock).
std::string tekstPlanuJson(const QList<Note>& notes, const QList<Stroke>& strokes, int64_t licznikNotatek,
                           int64_t licznikRysunkow, const std::optional<QString>& kod, const LicznikiKodow& kody,
                           const QList<Pomieszczenie>& pomieszczenia, int64_t licznikPomieszczen,
                           const ObrotStron& obrot, const std::optional<QString>& sha256Pdf,
                           const std::optional<double>& skalaPtNaMetr, TekstyRysunkow* teksty = nullptr,
                           const NieczytelneRekordy* nieczytelne = nullptr);

// Reads and decodes a JSON file with the size cap; throws BladPlanu (with the reason).
Json czytajPlikJson(const QString& plik, qint64 maksRozmiar = kMaksRozmiarPlanuJson);
// The bytes of a file with the same checks (a file, not above the cap, not growing meanwhile).
BuforPliku czytajBajtyPliku(const QString& plik, qint64 maksRozmiar);
