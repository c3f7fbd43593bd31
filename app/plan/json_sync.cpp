/*
 * Decides which of two copies of a plan JSON to keep from three trimmed sums, merges another
 * copy's records into the local plan, and reads and writes the marker file beside the PDF.
 * scalPlanJson parses the other text and reports an unusable text in `blad` instead of throwing.
 * It then takes the plan's file lock, opens a SesjaPlanu for reading and passes the parsed
 * document to it; scalDokumenty does the record-level merge through przejmij and
 * przejmijNieczytelne. All marker functions share the path from plikZnacznikaJsonChmura and a 64
 * KiB read cap, and a held-back marker carries an empty sum, which sumaZnacznika reads as none.
 */
#include "app/plan/json_sync.h"

#include "app/model/kody.h"
#include "app/plan/blokada_pliku.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_odczyt.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/sesja_planu.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>

// Missing and blank sums count the same. No cloud sum means keep the local copy, and no local sum
// means take the cloud. Otherwise the marker tells which side moved since the last agreement.
// Example: cloud "a", local "b", marker "b" gives zChmury, because only the cloud changed; marker
// "a" gives lokalny; no marker, or a marker matching neither side, gives scal.
WyborJson wybierzJson(const std::optional<QString>& sumaChmury, const std::optional<QString>& sumaLokalna,
                      const std::optional<QString>& sumaZnacznika)
{
    const QString c = sumaChmury.value_or(QString()).trimmed();
    const QString l = sumaLokalna.value_or(QString()).trimmed();
    const QString z = sumaZnacznika.value_or(QString()).trimmed();
    if (c.isEmpty())
        return WyborJson::lokalny;
    if (l.isEmpty())
        return WyborJson::zChmury;
    if (l == c)
        return WyborJson::zgodne;
    if (z.isEmpty())
        return WyborJson::scal;
    if (l == z)
        return WyborJson::zChmury;
    if (c == z)
        return WyborJson::lokalny;
    return WyborJson::scal;
}

namespace {

// Records of `inny` whose ids `nasz` lacks are appended. Ids are matched one to one: a side that
// holds an id twice keeps both, and the other side's second record of an id the first holds once
// is taken over as well.
template <typename T>
int przejmij(QList<T>& nasz, const QList<T>& inny)
{
    // Counts how often each id occurs on our side; each matching record of `inny` uses up one
    // count. Example: ours {1,1}, theirs {1,1,1}: two are matched, the third is appended, and 1 is
    // returned.
    QHash<int64_t, int> wolne;
    wolne.reserve(nasz.size());
    for (const T& r : nasz)
        ++wolne[r.id];
    int ile = 0;
    for (const T& r : inny) {
        const auto it = wolne.find(r.id);
        if (it != wolne.end() && *it > 0) {
            --*it;
            continue;
        }
        nasz.append(r);
        ++ile;
    }
    return ile;
}

} // namespace

// Matching is by text alone. Two entries of `inne` with the same text add only one, because the
// first is already in `nasze` when the second is checked. Each appended entry gets the largest
// qsizetype as its first field.
void przejmijNieczytelne(std::vector<NieczytelnyRekord>& nasze, const std::vector<NieczytelnyRekord>& inne)
{
    for (const NieczytelnyRekord& r : inne) {
        const bool jest = std::any_of(nasze.begin(), nasze.end(),
                                      [&](const NieczytelnyRekord& n) { return n.tekst == r.tekst; });
        if (!jest)
            nasze.push_back({std::numeric_limits<qsizetype>::max(), r.tekst, r.powod});
    }
}

void ponumerujJakPrzyOtwarciu(PlanDokument& d)
{
    // Renumbers notes and strokes from the current counters and stores the two counters it
    // returns.
    const auto [ln, lr] = migratePlanSeq(d.notes, d.strokes, {d.licznikNotatek, d.licznikRysunkow});
    d.licznikNotatek = ln;
    d.licznikRysunkow = lr;
    d.licznikPomieszczen = migratePlanPomieszczenia(d.pomieszczenia, d.licznikPomieszczen);
    // Folds the installation counters into the code counters, then empties the installation list
    // so the document no longer carries them.
    scalInstalacje(d.kody, d.instalacje);
    d.instalacje.clear();
}

WynikScalenia scalDokumenty(PlanDokument& nasz, const PlanDokument& inny)
{
    WynikScalenia w;
    w.notatek = przejmij(nasz.notes, inny.notes);
    w.rysunkow = przejmij(nasz.strokes, inny.strokes);
    w.pomieszczen = przejmij(nasz.pomieszczenia, inny.pomieszczenia);
    // Unreadable notes are only counted; only unreadable strokes and rooms are copied over below.
    w.nieczytelneNotatki = static_cast<int>(inny.nieczytelne.notatki.size());
    w.nieczytelne = static_cast<int>(inny.nieczytelne.ile());
    przejmijNieczytelne(nasz.nieczytelne.rysunki, inny.nieczytelne.rysunki);
    przejmijNieczytelne(nasz.nieczytelne.pomieszczenia, inny.nieczytelne.pomieszczenia);

    // Each counter ends at least at the larger of both counters and at every nr or id now held.
    // Example: our note counter 5, theirs 7, a merged note nr 9 gives 9.
    nasz.licznikNotatek = std::max(nasz.licznikNotatek, inny.licznikNotatek);
    nasz.licznikRysunkow = std::max(nasz.licznikRysunkow, inny.licznikRysunkow);
    nasz.licznikPomieszczen = std::max(nasz.licznikPomieszczen, inny.licznikPomieszczen);
    for (const Note& n : nasz.notes)
        nasz.licznikNotatek = std::max(nasz.licznikNotatek, n.nr);
    for (const Stroke& s : nasz.strokes)
        nasz.licznikRysunkow = std::max(nasz.licznikRysunkow, s.id);
    for (const Pomieszczenie& p : nasz.pomieszczenia)
        nasz.licznikPomieszczen = std::max(nasz.licznikPomieszczen, p.id);
    // Per code the larger counter wins. A code missing on our side counts as 0, so it is added
    // only when the other side's value is above 0.
    for (auto it = inny.kody.cbegin(); it != inny.kody.cend(); ++it)
        if (nasz.kody.value(it.key(), 0) < it.value())
            nasz.kody[it.key()] = it.value();
    // The other side's last code is used only when ours is absent or empty.
    if (!nasz.kodOstatni || nasz.kodOstatni->isEmpty())
        nasz.kodOstatni = inny.kodOstatni;
    return w;
}

WynikScalenia scalPlanJson(const QString& pdfPath, std::string_view innyTekst)
{
    WynikScalenia w;
    OdczytanyPlan inny;
    try {
        inny = odczytajPlanJson(innyTekst);
    } catch (const BladJson& b) {
        // Whitespace-only text gets its own "empty" message; any other parse failure quotes the
        // parser's text.
        w.blad = innyTekst.find_first_not_of(" \t\r\n") == std::string_view::npos
                     ? QStringLiteral("plik do scalenia jest pusty")
                     : QStringLiteral("plik do scalenia nie jest poprawnym plikiem JSON (") + QString::fromUtf8(b.what()) +
                           u')';
        return w;
    }
    if (!inny.obiekt) {
        w.blad = QStringLiteral("plik do scalenia nie jest plikiem notatek planu (brak obiektu JSON)");
        return w;
    }
    // When the notes failed to parse, the notes recovered despite the error replace the note list.
    if (inny.bladNotatek)
        inny.dane.notes = std::move(inny.notatkiMimoBledu);
    // The lock spans the read and the rename: no other writer's change falls in between.
    const BlokadaPlikuPlanu blokada(pdfPath);
    // Opening or merging may throw when the local plan is damaged; that propagates to the caller,
    // and `blad` is reserved for the other text.
    SesjaPlanu sesja(pdfPath);
    sesja.otworzDoOdczytu();
    const WynikScalenia s = sesja.scal(std::move(inny.dane));
    // Only the counts are copied, so `blad` stays empty on success.
    w.notatek = s.notatek;
    w.rysunkow = s.rysunkow;
    w.pomieszczen = s.pomieszczen;
    w.nieczytelneNotatki = s.nieczytelneNotatki;
    w.nieczytelne = s.nieczytelne;
    return w;
}

WynikScalenia scalPlanJson(const QString& pdfPath, const QString& innyTekst)
{
    // `utf8` outlives the view because the call finishes inside this scope.
    const QByteArray utf8 = innyTekst.toUtf8();
    return scalPlanJson(pdfPath, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// Strokes are not counted; on an error all counts are 0, so this returns 0.
int mergePlanJson(const QString& pdfPath, const QString& innyTekst)
{
    return scalPlanJson(pdfPath, innyTekst).razem();
}

QString plikZnacznikaJsonChmura(const QString& pdfPath)
{
    // The name is fixed, so every plan in the same directory shares one marker file.
    return QFileInfo(pdfPath).path() + QStringLiteral("/json_chmura.json");
}

void saveZnacznikJsonChmura(const QString& pdfPath, const QString& suma)
{
    const QString plik = plikZnacznikaJsonChmura(pdfPath);
    const QString s = suma.trimmed();
    // A blank sum deletes the marker instead of writing an empty one.
    if (s.isEmpty()) {
        QFile::remove(plik);
        return;
    }
    Json::Obiekt o;
    o.emplace_back("suma", Json(s));
    o.emplace_back("kiedy", Json(QDateTime::currentDateTime().toString(Qt::ISODateWithMs)));
    try {
        zapiszJsonAtomowo(plik, QByteArray::fromStdString(zapiszJson(Json(std::move(o)))));
    } catch (const std::exception&) {
        // The marker only saves a merge later; without it the next opening merges.
    }
}

// The sum is empty, so loadZnacznikJsonChmura reads none and wybierzJson is left without a marker
// sum.
void wstrzymajWysylkeJsonu(const QString& pdfPath, const QString& powod)
{
    Json::Obiekt o;
    o.emplace_back("suma", Json(""));
    o.emplace_back("kiedy", Json(QDateTime::currentDateTime().toString(Qt::ISODateWithMs)));
    o.emplace_back("wstrzymane", Json(powod));
    try {
        zapiszJsonAtomowo(plikZnacznikaJsonChmura(pdfPath), QByteArray::fromStdString(zapiszJson(Json(std::move(o)))));
    } catch (const std::exception&) {
        // If writing fails, the marker is removed so that no older sum is left to be read.
        QFile::remove(plikZnacznikaJsonChmura(pdfPath));
    }
}

std::optional<QString> wysylkaJsonuWstrzymana(const QString& pdfPath)
{
    QFile f(plikZnacznikaJsonChmura(pdfPath));
    if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 64 KiB; a longer file is cut short and then normally fails to parse, giving
    // none.
    const QByteArray bajty = f.read(64 * 1024);
    try {
        const Json j = parseJson(std::string_view(bajty.constData(), static_cast<size_t>(bajty.size())));
        const Json* w = j.find("wstrzymane");
        // Only a non-empty string under "wstrzymane" counts as held back.
        if (w && w->isString() && !w->str().empty())
            return w->qstr();
    } catch (const BladJson&) {
    }
    return std::nullopt;
}

std::optional<QString> sumaZnacznika(const QByteArray& bajty)
{
    try {
        const Json j = parseJson(std::string_view(bajty.constData(), static_cast<size_t>(bajty.size())));
        const Json* s = j.find("suma");
        if (!s || !s->isString())
            return std::nullopt;
        // A sum made only of whitespace yields none.
        const QString t = s->qstr().trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    } catch (const BladJson&) {
        return std::nullopt;
    }
}

std::optional<QString> loadZnacznikJsonChmura(const QString& pdfPath)
{
    const QString plik = plikZnacznikaJsonChmura(pdfPath);
    const QFileInfo info(plik);
    // An oversized marker is refused outright rather than read in part.
    if (!info.isFile() || info.size() > 64 * 1024)
        return std::nullopt;
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return sumaZnacznika(f.read(64 * 1024));
}
