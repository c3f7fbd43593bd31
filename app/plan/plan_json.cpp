/*
 * Reads and writes the plan's notes JSON. Reading goes through czytajBajtyPliku, which caps the
 * size and detects a file that grows during the read, then through odczytajPlanJson. wczytajPlan
 * throws on broken notes, while wczytajPlanZNieczytelnymi keeps the notes that could be read; the
 * single-value loaders read leniently without the lists and fall back to default values. Writing
 * builds the text record by record rather than as a JSON tree, putting unreadable records kept
 * from the last read back at their places. savePlanJson streams that text in pieces of about 512
 * KiB into an atomic writer under the plan's file lock. The migrate functions number records
 * without an id and raise the counters to match.
 */
#include "app/plan/plan_json.h"

#include "app/diag/dziennik.h"
#include "app/model/kody.h"
#include "app/plan/blokada_pliku.h"
#include "app/plan/plan_odczyt.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plan_sha.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <future>
#include <cmath>
#include <limits>

namespace {

// Strokes and rooms left out of a list: the rest of the list is kept and the log says which.
void zglosPominiete(const QStringList& pominiete, const char* jeden, const char* wiele, const QString& plik)
{
    // At most five entries are logged one by one; with eight, five lines are followed by one line
    // saying "jeszcze 3".
    constexpr qsizetype kNajwyzej = 5;
    for (qsizetype i = 0; i < pominiete.size() && i < kNajwyzej; ++i)
        Dziennik::ostrzezenie(QStringLiteral("PLAN pominięto ") + QString::fromUtf8(jeden) + u' ' + pominiete[i] +
                              QStringLiteral(" (") + plik + u')');
    if (pominiete.size() > kNajwyzej)
        Dziennik::ostrzezenie(QStringLiteral("PLAN pominięto jeszcze ") + QString::number(pominiete.size() - kNajwyzej) +
                              u' ' + QString::fromUtf8(wiele) + QStringLiteral(" (") + plik + u')');
}

void zglosRysunki(const OdczytanyPlan& o, const QString& plik)
{
    zglosPominiete(o.pominieteRysunki, "uszkodzony rysunek", "uszkodzonych rysunków", plik);
}

void zglosPomieszczenia(const OdczytanyPlan& o, const QString& plik)
{
    zglosPominiete(o.pominietePomieszczenia, "uszkodzone pomieszczenie", "uszkodzonych pomieszczeń", plik);
    // Counts the unreadable strokes and rooms kept as raw text; unreadable notes are not counted
    // here.
    const size_t ile = o.dane.nieczytelne.rysunki.size() + o.dane.nieczytelne.pomieszczenia.size();
    if (ile > 0)
        Dziennik::ostrzezenie(QStringLiteral("PLAN pominięte rekordy: ") + QString::number(ile) +
                              QStringLiteral(", zachowane w pliku bez zmian (") + plik + u')');
}

// The plan file read; throws BladPlanu (with the file name) when it cannot be read or is no JSON.
OdczytanyPlan odczytajPlik(const QString& plik, ZakresOdczytu zakres = ZakresOdczytu::Wszystko)
{
    const BuforPliku bajty = czytajBajtyPliku(plik, kMaksRozmiarPlanuJson);
    try {
        return odczytajPlanJson(bajty.widok(), zakres);
    } catch (const BladJson& b) {
        // A parse error is rethrown as BladPlanu with the file path, so callers handle one error
        // type for unreadable and malformed files.
        throw BladPlanu(std::string(b.what()) + " (" + QDir::toNativeSeparators(plik).toStdString() + ")");
    }
}

// The plan as read, or none when it cannot be read or is the bare list of the oldest form.
std::optional<OdczytanyPlan> odczytajLagodnie(const QString& plik, ZakresOdczytu zakres)
{
    try {
        OdczytanyPlan o = odczytajPlik(plik, zakres);
        // obiekt false means the top level is not an object (the bare list of the oldest form); it
        // is treated like an unreadable file.
        if (!o.obiekt)
            return std::nullopt;
        return o;
    } catch (const BladPlanu&) {
        return std::nullopt;
    }
}

// Reads without the lists and returns a value-initialized result when there is no file or it
// cannot be read, so loadPlanSeq gives {0, 0} and the optional loaders give nullopt.
template <typename F>
auto zPliku(const QString& pdfPath, F f) -> decltype(f(std::declval<OdczytanyPlan&>()))
{
    const auto plik = planJsonFile(pdfPath);
    const auto o = plik ? odczytajLagodnie(*plik, ZakresOdczytu::BezList) : std::nullopt;
    if (!o)
        return {};
    return f(*o);
}

} // namespace

BuforPliku czytajBajtyPliku(const QString& plik, qint64 maksRozmiar)
{
    const std::string nazwa = QDir::toNativeSeparators(plik).toStdString();
    if (!QFileInfo(plik).isFile())
        throw BladPlanu("to nie jest plik: " + nazwa);
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        throw BladPlanu("nie mogę odczytać " + nazwa + ": " + f.errorString().toStdString());
    // The size of the file opened, not of whatever the name points to a moment later (writers
    // rename new files over it).
    const qint64 rozmiar = f.size();
    // The cap is checked on the opened handle; a file over maksRozmiar is refused before anything
    // is read.
    if (rozmiar > maksRozmiar)
        throw BladPlanu("plik jest za duży (" + std::to_string(rozmiar) + " B): " + nazwa);
    // One byte past the known size tells a file that grew since the size check.
    const auto oczekiwany = static_cast<size_t>(std::min(rozmiar, maksRozmiar));
    BuforPliku bufor(oczekiwany + 1);
    size_t przeczytano = 0;
    while (przeczytano < bufor.pojemnosc()) {
        const qint64 n = f.read(bufor.dane() + przeczytano, static_cast<qint64>(bufor.pojemnosc() - przeczytano));
        if (n < 0)
            throw BladPlanu("nie mogę odczytać " + nazwa + ": " + f.errorString().toStdString());
        // Zero bytes read is end of file; the loop stops short of capacity.
        if (n == 0)
            break;
        przeczytano += static_cast<size_t>(n);
    }
    if (przeczytano > oczekiwany)
        throw BladPlanu("plik zmienił się w trakcie czytania: " + nazwa);
    bufor.ustawRozmiar(przeczytano);
    return bufor;
}

Json czytajPlikJson(const QString& plik, qint64 maksRozmiar)
{
    const BuforPliku bajty = czytajBajtyPliku(plik, maksRozmiar);
    try {
        return parseJson(bajty.widok());
    } catch (const BladJson& b) {
        throw BladPlanu(std::string(b.what()) + " (" + QDir::toNativeSeparators(plik).toStdString() + ")");
    }
}

// No JSON file gives an empty document. Broken notes throw, while damaged strokes and rooms are
// only logged and left out.
PlanDokument wczytajPlan(const QString& pdfPath)
{
    const auto plik = planJsonFile(pdfPath);
    if (!plik)
        return {};
    OdczytanyPlan o = odczytajPlik(*plik);
    if (o.bladNotatek)
        throw BladPlanu(*o.bladNotatek);
    zglosRysunki(o, *plik);
    zglosPomieszczenia(o, *plik);
    return std::move(o.dane);
}

PlanDokument wczytajPlanZNieczytelnymi(const QString& pdfPath)
{
    const auto plik = planJsonFile(pdfPath);
    if (!plik)
        return {};
    OdczytanyPlan o = odczytajPlik(*plik);
    // Notes that could be read replace the throw, so a save can still merge a file whose notes are
    // partly broken.
    if (o.bladNotatek)
        o.dane.notes = std::move(o.notatkiMimoBledu);
    zglosRysunki(o, *plik);
    zglosPomieszczenia(o, *plik);
    return std::move(o.dane);
}

QList<Note> loadPlanNotes(const QString& pdfPath)
{
    const auto plik = planJsonFile(pdfPath);
    if (!plik)
        return {};
    // Throws on broken notes just as wczytajPlan does, so the notes are never silently emptied.
    OdczytanyPlan o = odczytajPlik(*plik);
    if (o.bladNotatek)
        throw BladPlanu(*o.bladNotatek);
    return std::move(o.dane.notes);
}

QList<Stroke> loadPlanStrokes(const QString& pdfPath)
{
    const auto plik = planJsonFile(pdfPath);
    // Lenient: an unreadable file gives an empty list rather than an exception.
    auto o = plik ? odczytajLagodnie(*plik, ZakresOdczytu::Wszystko) : std::nullopt;
    if (!o)
        return {};
    zglosRysunki(*o, *plik);
    return std::move(o->dane.strokes);
}

QList<Pomieszczenie> loadPlanPomieszczenia(const QString& pdfPath)
{
    const auto plik = planJsonFile(pdfPath);
    auto o = plik ? odczytajLagodnie(*plik, ZakresOdczytu::Wszystko) : std::nullopt;
    if (!o)
        return {};
    zglosPomieszczenia(*o, *plik);
    return std::move(o->dane.pomieszczenia);
}

std::pair<int64_t, int64_t> loadPlanSeq(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const OdczytanyPlan& o) {
        return std::pair<int64_t, int64_t>(o.dane.licznikNotatek, o.dane.licznikRysunkow);
    });
}

int64_t loadPlanPomieszczenieSeq(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const OdczytanyPlan& o) { return o.dane.licznikPomieszczen; });
}

LicznikiKodow loadPlanKody(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const OdczytanyPlan& o) { return o.dane.kody; });
}

std::optional<QString> loadPlanKodOstatni(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const OdczytanyPlan& o) { return o.dane.kodOstatni; });
}

LicznikiKodow loadPlanInstalacje(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const OdczytanyPlan& o) { return o.dane.instalacje; });
}

ObrotStron loadPlanObrot(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const OdczytanyPlan& o) { return o.dane.obrot; });
}

std::optional<QString> loadPlanShaPdf(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const OdczytanyPlan& o) { return o.dane.sha256Pdf; });
}

std::optional<double> loadPlanSkalaPtNaMetr(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const OdczytanyPlan& o) { return o.dane.skalaPtNaMetr; });
}

// Notes with nr below 1 get numbers after ln in order of ts, stable for equal ts; then ln is
// raised to the highest nr. With ln 5 and notes {3, 0 at ts 20, 0 at ts 10}, ts 10 gets 6, ts 20
// gets 7, and ln becomes 7.
std::pair<int64_t, int64_t> migratePlanSeq(QList<Note>& notes, QList<Stroke>& strokes,
                                           std::pair<int64_t, int64_t> liczniki)
{
    auto [ln, lr] = liczniki;
    std::vector<qsizetype> bezNumeru;
    for (qsizetype i = 0; i < notes.size(); ++i)
        if (notes[i].nr < 1)
            bezNumeru.push_back(i);
    std::stable_sort(bezNumeru.begin(), bezNumeru.end(),
                     [&](qsizetype a, qsizetype b) { return notes[a].ts < notes[b].ts; });
    for (qsizetype i : bezNumeru)
        notes[i].nr = ++ln;
    for (const Note& n : notes)
        ln = std::max(ln, n.nr);
    // Strokes are numbered in list order, and lr follows the highest id seen so far: lr 0 and ids
    // {0, 7, 0} give 1, 7, 8.
    for (Stroke& s : strokes) {
        if (s.id < 1)
            s.id = ++lr;
        lr = std::max(lr, s.id);
    }
    return {ln, lr};
}

// Same rule as the strokes: lr 0 and ids {0, 4, 0} give 1, 4, 5, and 5 is returned.
int64_t migratePlanPomieszczenia(QList<Pomieszczenie>& pomieszczenia, int64_t licznik)
{
    for (Pomieszczenie& p : pomieszczenia) {
        if (p.id < 1)
            p.id = ++licznik;
        licznik = std::max(licznik, p.id);
    }
    return licznik;
}

void scalInstalacje(LicznikiKodow& kody, const LicznikiKodow& instalacje)
{
    for (auto it = instalacje.cbegin(); it != instalacje.cend(); ++it) {
        // Keys are formatted by fmtInstalacja; an empty result is skipped, and of two counters for
        // one code the higher wins.
        const QString kod = fmtInstalacja(it.key());
        if (kod.isEmpty())
            continue;
        if (kody.value(kod, 0) < it.value())
            kody[kod] = it.value();
    }
}

namespace {

// A save hands its text to the file in pieces of about this size.
constexpr size_t kKawalekZapisu = 512 * 1024;

// The records of one list written with the kept unreadable ones at their places, commas between.
class Przeplot {
public:
    // Holds references to the kept records and to out, so it must not outlive either. A kept
    // record with miejsce ≤ i goes before readable record i: places {0, 2} with three readable
    // records give raw0, r0, r1, raw2, r2.
    Przeplot(const std::vector<NieczytelnyRekord>& surowe, std::string& out) : surowe_(surowe), out_(out) {}
    // Before the readable record at index i.
    void przed(qsizetype i)
    {
        while (nastepny_ < surowe_.size() && surowe_[nastepny_].miejsce <= i)
            wpisz(surowe_[nastepny_++].tekst);
        przecinek();
    }
    // After the last readable record: the unreadable ones whose place lies beyond it.
    void reszta()
    {
        while (nastepny_ < surowe_.size())
            wpisz(surowe_[nastepny_++].tekst);
    }

private:
    // Puts a comma before every item but the first, whether raw or readable, so the array stays
    // valid JSON.
    void przecinek()
    {
        if (pierwszy_)
            pierwszy_ = false;
        else
            out_ += ',';
    }
    void wpisz(const std::string& t)
    {
        przecinek();
        out_ += t;
    }
    const std::vector<NieczytelnyRekord>& surowe_;
    std::string& out_;
    size_t nastepny_ = 0;
    bool pierwszy_ = true;
};

// Strokes' texts made away from the writing thread: the text and where each record ends in it.
struct TekstKawalka {
    std::string tekst;
    std::vector<size_t> konce;
};

// Runs on the helper thread and only reads strokes[od, doI); konce[k] is the end offset of record
// od+k in tekst.
TekstKawalka tekstKawalka(const QList<Stroke>& strokes, qsizetype od, qsizetype doI)
{
    TekstKawalka t;
    t.konce.reserve(static_cast<size_t>(doI - od));
    for (qsizetype i = od; i < doI; ++i) {
        strokes[i].dopiszJson(t.tekst);
        t.konce.push_back(t.tekst.size());
    }
    return t;
}

// Stroke indices that cut the list into pieces of about kKawalekZapisu of text each (a number
// takes about 19 characters); one piece, the whole list, for a plan too small to share out.
std::vector<qsizetype> kawalkiRysunkow(const QList<Stroke>& strokes)
{
    // 524288 / 19 = 27594 points per piece. Three strokes of 20000 points each give {0, 2, 3},
    // because the count reaches 40000 at the second stroke. The i + 1 < size test keeps the last
    // piece from being empty.
    constexpr size_t kLiczbWKawalku = kKawalekZapisu / 19;
    std::vector<qsizetype> granice{0};
    size_t liczby = 0;
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        liczby += strokes[i].pts.size();
        if (liczby >= kLiczbWKawalku && i + 1 < strokes.size()) {
            granice.push_back(i + 1);
            liczby = 0;
        }
    }
    granice.push_back(strokes.size());
    return granice;
}

// The plan text appended to `out`. With `oddaj`, `out` is handed on and emptied whenever it
// passes kKawalekZapisu at the end of a record, so a big plan's text is never held whole.
void piszPlanJson(const QList<Note>& notes, const QList<Stroke>& strokes, int64_t licznikNotatek,
                  int64_t licznikRysunkow, const std::optional<QString>& kod, const LicznikiKodow& kody,
                  const QList<Pomieszczenie>& pomieszczenia, int64_t licznikPomieszczen, const ObrotStron& obrot,
                  const std::optional<QString>& sha256Pdf, const std::optional<double>& skalaPtNaMetr,
                  TekstyRysunkow* teksty, const NieczytelneRekordy* nieczytelne, std::string& out,
                  const std::function<void(std::string&)>& oddaj)
{
    // Text is handed on only after whole records and only when oddaj is set; with no oddaj
    // everything stays in out.
    const auto poRekordzie = [&] {
        if (oddaj && out.size() >= kKawalekZapisu) {
            oddaj(out);
            out.clear();
        }
    };
    Json::Obiekt l;
    l.emplace_back("notatka", Json(licznikNotatek));
    l.emplace_back("rysunek", Json(licznikRysunkow));
    Json::Obiekt k;
    for (auto it = kody.cbegin(); it != kody.cend(); ++it)
        k.emplace_back(it.key().toStdString(), Json(it.value()));
    l.emplace_back("kody", Json(std::move(k)));
    // The last code is written trimmed and is left out when blank.
    if (kod && !kod->trimmed().isEmpty())
        l.emplace_back("kod", Json(kod->trimmed()));
    // The room counter written is the higher of the given counter and the highest room id, and it
    // is left out when that is 0.
    int64_t pom = licznikPomieszczen;
    for (const Pomieszczenie& p : pomieszczenia)
        pom = std::max(pom, p.id);
    if (pom > 0)
        l.emplace_back("pomieszczenie", Json(pom));

    out += "{\"licznik\":";
    zapiszJson(Json(std::move(l)), out);
    // Records are written one by one, so no tree of the whole document is built.
    out += ",\"notatki\":[";
    // Without kept records, an empty set is used so each Przeplot writes only the readable ones.
    const NieczytelneRekordy brak;
    const NieczytelneRekordy& surowe = nieczytelne ? *nieczytelne : brak;
    {
        Przeplot p(surowe.notatki, out);
        for (qsizetype i = 0; i < notes.size(); ++i) {
            p.przed(i);
            notes[i].dopiszJson(out);
            poRekordzie();
        }
        p.reszta();
    }
    out += "],\"rysunki\":[";
    // Kept texts come from earlier saves and are written through teksty->dopisz instead of being
    // made again.
    if (teksty)
        teksty->rezerwuj(static_cast<size_t>(strokes.size()));
    {
        Przeplot p(surowe.rysunki, out);
        if (teksty) {
            for (qsizetype i = 0; i < strokes.size(); ++i) {
                p.przed(i);
                teksty->dopisz(strokes[i], out);
                poRekordzie();
            }
        } else {
            // No texts kept from earlier saves: a big plan's strokes are written in pieces, every
            // other piece made on a second thread while this one makes the piece before it.
            const std::vector<qsizetype> granice = kawalkiRysunkow(strokes);
            // Pieces come in pairs. An even piece is written here while std::async makes the
            // following odd one; with {0, 2, 3}, strokes 0 and 1 are written here and stroke 2 on
            // the other thread. A single piece {0, n} starts no thread.
            for (size_t c = 0; c + 1 < granice.size(); c += 2) {
                std::future<TekstKawalka> nastepny;
                if (c + 2 < granice.size())
                    nastepny = std::async(std::launch::async, [&strokes, od = granice[c + 1], doI = granice[c + 2]] {
                        return tekstKawalka(strokes, od, doI);
                    });
                for (qsizetype i = granice[c]; i < granice[c + 1]; ++i) {
                    p.przed(i);
                    strokes[i].dopiszJson(out);
                    poRekordzie();
                }
                if (nastepny.valid()) {
                    const TekstKawalka t = nastepny.get();
                    size_t poczatek = 0;
                    for (qsizetype i = granice[c + 1]; i < granice[c + 2]; ++i) {
                        // Cutting at each record's end lets Przeplot put kept records and commas
                        // between the records made on the other thread.
                        const size_t koniec = t.konce[static_cast<size_t>(i - granice[c + 1])];
                        p.przed(i);
                        out.append(t.tekst, poczatek, koniec - poczatek);
                        poczatek = koniec;
                        poRekordzie();
                    }
                }
            }
        }
        p.reszta();
    }
    if (teksty)
        teksty->koniecZapisu();
    out += "],\"pomieszczenia\":[";
    {
        Przeplot p(surowe.pomieszczenia, out);
        for (qsizetype i = 0; i < pomieszczenia.size(); ++i) {
            p.przed(i);
            pomieszczenia[i].dopiszJson(out);
            poRekordzie();
        }
        p.reszta();
    }
    out += ']';
    // The scale is written only when it is positive.
    if (skalaPtNaMetr && *skalaPtNaMetr > 0) {
        out += ",\"skala_pt_na_metr\":";
        dopiszDouble(*skalaPtNaMetr, out);
    }
    // Page numbers become decimal string keys, since JSON object keys are strings.
    if (!obrot.isEmpty()) {
        Json::Obiekt o;
        for (auto it = obrot.cbegin(); it != obrot.cend(); ++it)
            o.emplace_back(std::to_string(it.key()), Json(it.value()));
        out += ",\"obrot\":";
        zapiszJson(Json(std::move(o)), out);
    }
    if (sha256Pdf) {
        out += ",\"sha256_pdf\":";
        zapiszJson(Json(*sha256Pdf), out);
    }
    out += '}';
}

} // namespace

// Builds the whole text in one string with no handing on. The size estimate allows per stroke or
// room a fixed overhead plus the widest double per point.
std::string tekstPlanuJson(const QList<Note>& notes, const QList<Stroke>& strokes, int64_t licznikNotatek,
                           int64_t licznikRysunkow, const std::optional<QString>& kod, const LicznikiKodow& kody,
                           const QList<Pomieszczenie>& pomieszczenia, int64_t licznikPomieszczen,
                           const ObrotStron& obrot, const std::optional<QString>& sha256Pdf,
                           const std::optional<double>& skalaPtNaMetr, TekstyRysunkow* teksty,
                           const NieczytelneRekordy* nieczytelne)
{
    // The whole text in one buffer sized up front: no regrowth copies of a big plan's text.
    size_t rozmiar = 1024 + static_cast<size_t>(notes.size()) * 320 + static_cast<size_t>(kody.size()) * 32;
    for (const Stroke& st : strokes)
        rozmiar += 96 + static_cast<size_t>(st.nazwa.size()) * 3 + st.pts.size() * (kMaksZnakowDouble + 1);
    for (const Pomieszczenie& p : pomieszczenia)
        rozmiar += 256 + p.pts.size() * (kMaksZnakowDouble + 1);
    std::string out;
    out.reserve(rozmiar);
    piszPlanJson(notes, strokes, licznikNotatek, licznikRysunkow, kod, kody, pomieszczenia, licznikPomieszczen, obrot,
                 sha256Pdf, skalaPtNaMetr, teksty, nieczytelne, out, {});
    return out;
}

void savePlanJson(const QString& pdfPath, const QList<Note>& notes, const QList<Stroke>& strokes,
                  int64_t licznikNotatek, int64_t licznikRysunkow, const std::optional<QString>& kodOstatni,
                  const LicznikiKodow& kody, const QList<Pomieszczenie>& pomieszczenia,
                  int64_t licznikPomieszczen, const OpcjeZapisuPlanu& opcje)
{
    const QString cel = notesJson(pdfPath);
    const QString folder = QFileInfo(cel).absolutePath();
    // A folder that cannot be made throws before the lock is taken or anything is written.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Nie mogę utworzyć folderu " + QDir::toNativeSeparators(folder).toStdString());
    // Values kept from the file are read and the new text renamed over it under one lock.
    const BlokadaPlikuPlanu blokadaPliku(pdfPath);

    // Values the caller leaves out are kept from the file as it is now.
    const bool potrzebnyStary = !kodOstatni || !opcje.obrot || !opcje.skalaPtNaMetr || !sumaDoJson(opcje.sha256Pdf);
    const auto plik = potrzebnyStary ? planJsonFile(pdfPath) : std::nullopt;
    // Lenient read without the lists: an unreadable old file gives the empty document's values for
    // what was left out.
    const auto stary = plik ? odczytajLagodnie(*plik, ZakresOdczytu::BezList) : std::nullopt;
    const PlanDokument s = stary ? stary->dane : PlanDokument{};

    const std::optional<QString> kod = kodOstatni ? kodOstatni : s.kodOstatni;
    const ObrotStron obrot = opcje.obrot ? *opcje.obrot : s.obrot;
    const std::optional<double> skala = opcje.skalaPtNaMetr ? opcje.skalaPtNaMetr : s.skalaPtNaMetr;
    std::optional<QString> suma = sumaDoJson(opcje.sha256Pdf);
    if (!suma)
        suma = s.sha256Pdf;

    // The kept stroke texts are locked for the whole write, so no other user of them changes them
    // while they are written.
    const auto teksty = tekstyRysunkowPlanu(cel);
    std::unique_lock<std::mutex> blokada;
    if (teksty)
        blokada = std::unique_lock(teksty->zamek());
    ZapisAtomowy zapis(cel);
    std::string kawalek;
    // 64 KiB extra, because a piece is handed on only once it has passed kKawalekZapisu at the end
    // of a record, so it may overshoot by one record.
    kawalek.reserve(kKawalekZapisu + 64 * 1024);
    piszPlanJson(notes, strokes, licznikNotatek, licznikRysunkow, kod, kody, pomieszczenia, licznikPomieszczen, obrot,
                 suma, skala, teksty.get(), opcje.nieczytelne, kawalek, [&zapis](std::string& t) { zapis.dopisz(t); });
    // The last piece, below the threshold, is written after the text is done; zakoncz is reached
    // only when writing threw nothing.
    zapis.dopisz(kawalek);
    zapis.zakoncz();
}
