/*
 * Builds the plan's notes workbook in memory and writes it to disk. przygotuj reads the notes and
 * rooms once into a Kontekst holding note numbers, containing rooms, the room order and parsed
 * code entries; every sheet writer only reads it. zbudujSkoroszytNotatek fills "Notatki", and when
 * there are rooms also "Pomieszczenia", "Grupy" and one protocol sheet per measurement code with
 * readings. It then fits column widths and marks the collected row groups on each sheet.
 * zapiszSkoroszytDanych and writePdfXlsx wrap the build with the output folder and an atomic
 * write.
 */
#include "app/reports/xlsx_notatki.h"

#include "app/measure/lux_obliczenia.h"
#include "app/model/kody.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/pliki_robocze.h"
#include "app/reports/xlsx_autofit.h"
#include "app/reports/xlsx_protokoly.h"
#include "app/model/pomieszczenia_w_punkcie.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>

namespace {

// `v` as its text with one decimal reads back: rounded half away from zero, on the exact binary
// value. Computed in integers below 10^14 (the tenths then fit a double's 53 bits), formatted
// and read back above.
double jednoMiejsce(double v)
{
    const double a = std::abs(v);
    // NaN fails every comparison, so it takes this text route along with infinities and huge
    // magnitudes.
    if (!(a < 1e14))
        return QString::number(v, 'f', 1).toDouble();
    if (a == 0)
        return 0.0; // "0.0", also for -0
    int e = 0;
    // frexp gives m in [0.5, 1) with a = m·2^e; since a < 10^14 < 2^47, e is at most 47 and k
    // below is at least 6.
    const double m = std::frexp(a, &e);
    const auto calk = static_cast<uint64_t>(std::ldexp(m, 53)); // a = calk * 2^(e - 53) exactly
    const uint64_t dziesiate = calk * 10;                         // below 2^57
    const int k = 53 - e;                                         // a * 10 = dziesiate / 2^k, k > 5
    // With k ≥ 64, a·10 < 2^57 / 2^64 = 2^-7, so the tenths round to zero; the shift below also
    // needs k < 64.
    if (k >= 64)
        return std::copysign(0.0, v); // below a twentieth
    // Floor of the tenths; the dropped low k bits decide the rounding. Example: 2.25 = 0.5625·2^2
    // gives e = 2, k = 51 and dziesiate = 22.5·2^51, so n = 22, the remainder is exactly 2^50 (the
    // half), n becomes 23 and the result is 2.3.
    uint64_t n = dziesiate >> k;
    if ((dziesiate & ((uint64_t{1} << k) - 1)) >= uint64_t{1} << (k - 1))
        ++n;
    // Rounding works on the magnitude and the sign is put back afterwards, so ties go away from
    // zero: -2.25 gives -2.3.
    return std::copysign(static_cast<double>(n) / 10.0, v);
}

// Points to millimetres by 25.4/72, then one decimal: 72 pt gives 25.4.
double naMm(double pt) { return jednoMiejsce(pt * 0.35277777777777775); }

// A scale counts only when present, finite and positive; otherwise areas stay in pt².
bool skalaPoprawna(std::optional<double> s) { return s && std::isfinite(*s) && *s > 0; }

QString kropka(double v, int miejsca) { return QString::number(v, 'f', miejsca); }

// Holds a reference to the input and pointers into its room list, so it is usable only while that
// DaneSkoroszytu lives unchanged.
struct Kontekst {
    const DaneSkoroszytu& d;
    // Workbook numbers by note index, and the containing room of each note.
    std::vector<int64_t> numery;
    // Null where a note lies in no room.
    std::vector<const Pomieszczenie*> pokoje;
    // Every room once, sorted by page and then by lowercase description.
    std::vector<const Pomieszczenie*> kolejnoscPokoi;
    // Code entries of each note, and each room's notes in workbook-number order.
    std::vector<QList<WpisKodu>> wpisy;
    // The number of each code entry (liczbaWpisu), read once.
    std::vector<std::vector<std::optional<double>>> liczby;
    // Only rooms with at least one note have a key; notatkiPokoju supplies the empty case.
    std::map<const Pomieszczenie*, std::vector<int>> notatkiWPokoju;
};

Kontekst przygotuj(const DaneSkoroszytu& d)
{
    // Every vector starts empty and is filled for all n notes, index i standing for d.notes[i].
    Kontekst k{d, {}, {}, {}, {}, {}, {}};
    const int n = static_cast<int>(d.notes.size());
    std::vector<int> wgCzasu(n);
    for (int i = 0; i < n; ++i)
        wgCzasu[i] = i;
    // The stable sort keeps list order among equal timestamps, so the numbering does not depend on
    // sort internals.
    std::stable_sort(wgCzasu.begin(), wgCzasu.end(), [&](int a, int b) { return d.notes[a].ts < d.notes[b].ts; });
    k.numery.assign(n, 0);
    for (int pos = 0; pos < n; ++pos) {
        const Note& note = d.notes[wgCzasu[pos]];
        // A note's own nr of 1 or more is kept; otherwise it gets its position in time order.
        // Example: unnumbered notes with ts 30, 10, 20 get 3, 1, 2.
        k.numery[wgCzasu[pos]] = note.nr >= 1 ? note.nr : pos + 1;
    }
    k.pokoje.reserve(n);
    const IndeksPomieszczen indeks(d.pomieszczenia);
    // Looked up in list order, so pokoje lines up index by index with d.notes.
    for (const Note& note : d.notes)
        k.pokoje.push_back(indeks.wPunkcie(note.page, note.x, note.y));
    for (const Pomieszczenie& p : d.pomieszczenia)
        k.kolejnoscPokoi.push_back(&p);
    k.wpisy.reserve(n);
    k.liczby.reserve(n);
    for (const Note& note : d.notes) {
        k.wpisy.push_back(wpisyKodow(note));
        auto& liczby = k.liczby.emplace_back();
        liczby.reserve(static_cast<size_t>(k.wpisy.back().size()));
        for (const WpisKodu& w : k.wpisy.back())
            liczby.push_back(w.wartosc.isEmpty() ? std::nullopt : liczbaWpisu(w.wartosc));
    }
    for (int i = 0; i < n; ++i)
        if (k.pokoje[i])
            k.notatkiWPokoju[k.pokoje[i]].push_back(i);
    for (auto& [p, w] : k.notatkiWPokoju)
        std::stable_sort(w.begin(), w.end(), [&](int a, int b) { return k.numery[a] < k.numery[b]; });
    // Lowercase descriptions are built once here rather than inside the comparator, where they
    // would be rebuilt on every comparison.
    std::map<const Pomieszczenie*, QString> klucze;
    for (const Pomieszczenie* p : k.kolejnoscPokoi)
        klucze[p] = p->opis().toLower();
    std::stable_sort(k.kolejnoscPokoi.begin(), k.kolejnoscPokoi.end(), [&](const Pomieszczenie* a, const Pomieszczenie* b) {
        if (a->page != b->page)
            return a->page < b->page;
        return klucze[a] < klucze[b];
    });
    return k;
}

// One row per text, photo and audio of each note, sorted by time, under a header row; a note with
// all three gives three rows sharing its ID, page, room and position.
void arkuszNotatki(Arkusz& a, const Kontekst& k)
{
    const QString naglowki[] = {"ID", "Strona", "Pomieszczenie", "LokalizacjaX (mm)", "LokalizacjaY (mm)",
                                "Komentarz lub nazwa zdjęcia", "Timestamp"};
    for (int c = 0; c < 7; ++c)
        a.tekst(0, c, naglowki[c]);
    struct Wpis {
        int notatka;
        QString tekst;
        int64_t czas;
    };
    std::vector<Wpis> wpisy;
    const auto czasPliku = [&](const QString& nazwa) -> std::optional<int64_t> {
        return k.d.czasZalacznika ? k.d.czasZalacznika(nazwa) : std::nullopt;
    };
    for (int i = 0; i < static_cast<int>(k.d.notes.size()); ++i) {
        const Note& n = k.d.notes[i];
        if (!n.text.isEmpty())
            wpisy.push_back({i, n.text, n.ts});
        if (n.photo)
            wpisy.push_back({i, *n.photo, n.photoTs ? *n.photoTs : czasPliku(*n.photo).value_or(n.ts)});
        if (n.audio) {
            // Seconds rounded half away from zero, 0 when the length is unknown: 1499 ms shows 1
            // s, 1500 ms shows 2 s.
            const long long s = n.audioMs ? std::llround(*n.audioMs / 1000.0) : 0;
            wpisy.push_back({i, *n.audio + QStringLiteral(" (%1 s)").arg(s), czasPliku(*n.audio).value_or(n.ts)});
        }
    }
    // Stable, so entries of equal time keep note order and, within one note, text before photo
    // before audio.
    std::stable_sort(wpisy.begin(), wpisy.end(), [](const Wpis& x, const Wpis& y) { return x.czas < y.czas; });
    int r = 1;
    for (const Wpis& w : wpisy) {
        const Note& n = k.d.notes[w.notatka];
        // The ID is the note's own nr when positive, else this row's number, not the number
        // przygotuj assigned.
        a.liczba(r, 0, static_cast<double>(n.nr > 0 ? n.nr : r));
        a.liczba(r, 1, n.page);
        a.tekst(r, 2, opisPomieszczenia(k.pokoje[w.notatka]));
        // Positions are stored in points and shown in millimetres with one decimal.
        a.liczba(r, 3, naMm(n.x));
        a.liczba(r, 4, naMm(n.y));
        a.tekst(r, 5, w.tekst);
        a.tekst(r, 6, fmt(w.czas));
        ++r;
    }
}

// One row per room in kolejnoscPokoi order with its vertex count, area and how many notes lie
// inside.
void arkuszPomieszczenia(Arkusz& a, const Kontekst& k)
{
    const bool metry = skalaPoprawna(k.d.skalaPtNaMetr);
    a.tekst(0, 0, "Oznaczenie");
    a.tekst(0, 1, "Strona");
    a.tekst(0, 2, "Wierzchołków");
    a.tekst(0, 3, metry ? "Pole (m²)" : "Pole (pt²)");
    a.tekst(0, 4, "Notatek w środku");
    // Notes per room; operator[] below yields 0 for a room no note falls in.
    std::map<const Pomieszczenie*, int> ile;
    for (const Pomieszczenie* p : k.pokoje)
        if (p)
            ++ile[p];
    int r = 1;
    for (const Pomieszczenie* p : k.kolejnoscPokoi) {
        const double pole = polePomieszczenia(*p);
        const auto m2 = poleWMetryKwadratowe(k.d.skalaPtNaMetr, pole);
        a.tekst(r, 0, p->opis());
        a.liczba(r, 1, p->page);
        a.liczba(r, 2, p->liczbaWierzcholkow());
        // With a valid scale the area is m² rounded to two decimals, or 0 when
        // poleWMetryKwadratowe gives none; otherwise pt² with one decimal.
        a.liczba(r, 3, metry ? (m2 ? kropka(*m2, 2).toDouble() : 0.0) : kropka(pole, 1).toDouble());
        a.liczba(r, 4, ile[p]);
        ++r;
    }
}

// Returns a reference, to a function-static empty vector when the room has no notes, so callers
// can loop without copying or checking.
const std::vector<int>& notatkiPokoju(const Kontekst& k, const Pomieszczenie* p)
{
    static const std::vector<int> brak;
    const auto it = k.notatkiWPokoju.find(p);
    return it == k.notatkiWPokoju.end() ? brak : it->second;
}

// Lays out each room as a bold title row followed by its detail rows, and returns the 1-based
// numbers of the detail rows so they can be folded under the title.
std::set<int> arkuszGrupy(Arkusz& a, const Kontekst& k)
{
    std::set<int> grupy;
    const bool metry = skalaPoprawna(k.d.skalaPtNaMetr);
    StylKomorki tytul;
    tytul.pogrubienie = true;
    tytul.wysrodkuj = false;
    int r = 0;
    for (const Pomieszczenie* p : k.kolejnoscPokoi) {
        const double pole = polePomieszczenia(*p);
        const auto m2 = poleWMetryKwadratowe(k.d.skalaPtNaMetr, pole);
        a.tekst(r, 0, QStringLiteral("ID ") + QString::number(p->id));
        a.tekst(r, 1, p->opis());
        a.tekst(r, 2, metry ? QStringLiteral("Pole ") + kropka(m2.value_or(0), 2) + QStringLiteral(" m²")
                            : QStringLiteral("Pole ") + kropka(pole, 1) + QStringLiteral(" pt²"));
        for (int c = 0; c < 3; ++c)
            a.styl(r, c, tytul);
        ++r;
        const auto& notatki = notatkiPokoju(k, p);
        if (notatki.empty()) {
            a.tekst(r, 0, QStringLiteral("—"));
            a.tekst(r, 1, QStringLiteral("brak notatek w pomieszczeniu"));
            // ++r turns the 0-based index of the row just written into its 1-based number: the
            // first room's title sits at index 0 and its first detail at index 1, recorded as row
            // 2.
            grupy.insert(++r);
            continue;
        }
        for (int i : notatki) {
            const Note& n = k.d.notes[i];
            QString komentarz = n.text.trimmed();
            if (komentarz.isEmpty())
                komentarz = n.photo ? *n.photo : n.audio ? *n.audio : QString();
            bool byl = false;
            // One detail row per non-empty code entry, its value stored as a number when
            // liczbaWpisu parsed it and as the raw text otherwise.
            for (qsizetype j = 0; j < k.wpisy[i].size(); ++j) {
                const WpisKodu& w = k.wpisy[i][j];
                if (w.wartosc.isEmpty())
                    continue;
                a.liczba(r, 0, static_cast<double>(k.numery[i]));
                a.tekst(r, 1, komentarz);
                if (const auto v = k.liczby[i][static_cast<size_t>(j)])
                    a.liczba(r, 2, *v);
                else
                    a.tekst(r, 2, w.wartosc);
                grupy.insert(++r);
                byl = true;
            }
            // A note without any filled entry still gets one row with its number and comment.
            if (!byl) {
                a.liczba(r, 0, static_cast<double>(k.numery[i]));
                a.tekst(r, 1, komentarz);
                grupy.insert(++r);
            }
        }
    }
    return grupy;
}

// Adds a sheet for each of OOG, OAW and OOZ that has readings in some room, and records that
// sheet's rows to fold.
void protokoly(Skoroszyt& s, GrupyWierszy& grupy, const Kontekst& k)
{
    const QString nazwaPlanu = QFileInfo(k.d.pdfPath).completeBaseName();
    std::optional<QDateTime> czas;
    if (!k.d.notes.isEmpty()) {
        // The protocol date is the latest note timestamp; with no notes it stays empty.
        int64_t ostatni = k.d.notes.front().ts;
        for (const Note& n : k.d.notes)
            ostatni = std::max(ostatni, n.ts);
        czas = QDateTime::fromMSecsSinceEpoch(ostatni);
    }
    const auto& u = k.d.ustawienia;
    // Header, meter name and contractor fall back when settings are absent or blank: to the plan's
    // base name, a fixed meter name and empty text.
    const QString naglowek = u && !u->naglowek().isEmpty() ? u->naglowek() : nazwaPlanu;
    const QString miernik = u && !u->miernikLux.trimmed().isEmpty() ? u->miernikLux.trimmed()
                                                                    : QStringLiteral("SONEL LXP-II BL1726/CC2375");
    const QString wykonawca = u ? u->wykonawca : QString();
    // Each room's label and required illuminances, read once for the three protocols.
    struct Pokoj {
        QString etykieta;
        std::optional<double> wymagane, awaryjne;
    };
    std::vector<Pokoj> pokoje;
    pokoje.reserve(k.kolejnoscPokoi.size());
    for (const Pomieszczenie* p : k.kolejnoscPokoi)
        pokoje.push_back({p->opis(), natezenieWymagane(p->parametry), natezenieAwaryjne(p->parametry)});
    for (const QString& typ : {QStringLiteral("OOG"), QStringLiteral("OAW"), QStringLiteral("OOZ")}) {
        std::map<QString, double> wymagane;
        std::vector<BlokProtokolu> bloki;
        for (size_t nr = 0; nr < k.kolejnoscPokoi.size(); ++nr) {
            const QString& etykieta = pokoje[nr].etykieta;
            // OAW takes the emergency illuminance, the other two codes the regular one.
            const auto w = typ == QLatin1String("OAW") ? pokoje[nr].awaryjne : pokoje[nr].wymagane;
            // Only positive requirements are listed, keyed by label, so rooms sharing a label
            // share one entry and the later room's value stays.
            if (w && *w > 0)
                wymagane[etykieta] = *w;
            BlokProtokolu blok{etykieta, {}};
            for (int i : notatkiPokoju(k, k.kolejnoscPokoi[nr]))
                for (qsizetype j = 0; j < k.wpisy[i].size(); ++j)
                    if (k.wpisy[i][j].kod == typ)
                        blok.pomiary.push_back({k.wpisy[i][j].numer, k.liczby[i][static_cast<size_t>(j)]});
            // Rooms without a reading of this code get no block.
            if (!blok.pomiary.empty())
                bloki.push_back(std::move(blok));
        }
        // No reading of this code anywhere means no sheet for it.
        if (bloki.empty())
            continue;
        Arkusz& a = s.dodaj(typ);
        grupy.emplace_back(typ, dopiszProtokol(a, czas, wymagane, typ, naglowek, nazwaPlanu, bloki, miernik, wykonawca));
    }
}

} // namespace

// Formats through a per-thread cache of the current hour's UTC offset and integer date arithmetic,
// instead of a full QDateTime conversion per call.
QString fmt(int64_t ms)
{
    // Local-time conversion is the costly part; within one hour there is at most one change of
    // the offset, so an hour whose ends agree on it shares that offset.
    struct Godzina {
        int64_t numer = std::numeric_limits<int64_t>::min();
        int przesuniecie = 0;
        bool stale = false;
    };
    // thread_local gives each thread its own cache, so concurrent calls share no state.
    static thread_local Godzina ostatnia;
    constexpr int64_t kGodzina = 3600000;
    constexpr int64_t kZakres = int64_t{1} << 52; // far beyond any date, far from overflow
    // Beyond 2^52 ms (about 142,000 years) the arithmetic is skipped and QDateTime formats
    // directly.
    if (ms <= -kZakres || ms >= kZakres) {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // Floor division, so negatives land in the hour below: -1 ms is hour -1, not 0.
    const int64_t numer = ms >= 0 ? ms / kGodzina : (ms - kGodzina + 1) / kGodzina;
    if (numer != ostatnia.numer) {
        ostatnia.numer = numer;
        // The offset is read at the first and last millisecond of the hour; equal ends mark the
        // whole hour as having one offset.
        const int a = QDateTime::fromMSecsSinceEpoch(numer * kGodzina).offsetFromUtc();
        const int b = QDateTime::fromMSecsSinceEpoch(numer * kGodzina + kGodzina - 1).offsetFromUtc();
        ostatnia.przesuniecie = a;
        ostatnia.stale = a == b;
    }
    // In an hour where the offset changes, each call converts its own ms.
    const int przesuniecie =
        ostatnia.stale ? ostatnia.przesuniecie : QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
    // The local wall time split into days since 1970-01-01 and the time of day.
    constexpr int64_t kDzien = 24 * kGodzina;
    const int64_t lokalny = ms + int64_t{przesuniecie} * 1000;
    // Floored again, so wDniu runs from 0 to 86399 seconds and sub-second parts are dropped.
    // Example: ms = 3 600 000 with offset 0 gives day 0 and wDniu 3600, printed as 01:00:00.
    const int64_t dzien = lokalny >= 0 ? lokalny / kDzien : (lokalny - kDzien + 1) / kDzien;
    const auto wDniu = static_cast<int>((lokalny - dzien * kDzien) / 1000);
    // 2440588 is the Julian day number of the day that dzien counts from.
    const QDate d = QDate::fromJulianDay(2440588 + dzien);
    char bufor[48];
    const int n = std::snprintf(bufor, sizeof bufor, "%d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                wDniu / 3600, wDniu / 60 % 60, wDniu % 60);
    // The buffer holds only ASCII digits and separators, so Latin-1 decoding is exact.
    return QString::fromLatin1(bufor, n);
}

std::optional<double> liczbaWpisu(const QString& wartosc)
{
    // An optional minus, digits with an optional fraction, then only a unit without digits: "5 lx"
    // matches, "+5", ".5" and "1e3" do not.
    static const QRegularExpression wzor(QStringLiteral("^(-?\\d+(?:\\.\\d+)?)\\s*([^0-9]*)$"));
    // Commas become dots before matching, so "12,5 lx" reads as 12.5; every comma is replaced, so
    // "1,2,3" becomes "1.2.3", whose tail holds digits and fails.
    const QString t = wartosc.trimmed().replace(u',', u'.');
    const auto m = wzor.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    // A digit run that does not convert to a finite double counts as no number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

ZbudowanySkoroszyt zbudujSkoroszytNotatek(const DaneSkoroszytu& dane)
{
    const Kontekst k = przygotuj(dane);
    ZbudowanySkoroszyt z;
    // The build order fixes the sheet order: Notatki, then Pomieszczenia, Grupy and the protocols.
    arkuszNotatki(z.skoroszyt.dodaj(QStringLiteral("Notatki")), k);
    // Without rooms the workbook has only Notatki.
    if (!dane.pomieszczenia.isEmpty()) {
        arkuszPomieszczenia(z.skoroszyt.dodaj(QStringLiteral("Pomieszczenia")), k);
        std::set<int> g = arkuszGrupy(z.skoroszyt.dodaj(QStringLiteral("Grupy")), k);
        if (!g.empty())
            z.grupy.emplace_back(QStringLiteral("Grupy"), std::move(g));
        protokoly(z.skoroszyt, z.grupy, k);
    }
    for (Arkusz& a : z.skoroszyt.arkusze) {
        // Protocol sheets keep their column widths; every other sheet is fitted to its content.
        if (a.nazwa() != QLatin1String("OOG") && a.nazwa() != QLatin1String("OAW") && a.nazwa() != QLatin1String("OOZ"))
            dopasujSzerokosciKolumn(a);
        // Rows are marked on the sheet itself, matched by name, so the encoder writes the outline
        // and no package pass is needed.
        for (const auto& [nazwa, wiersze] : z.grupy)
            if (nazwa == a.nazwa())
                for (int w : wiersze)
                    a.grupuj(w);
    }
    return z;
}

QString writePdfXlsx(const QString& pdfPath, const QList<Note>& notes,
                     const std::optional<UstawieniaProjektu>& ustawienia,
                     const QList<Pomieszczenie>& pomieszczenia)
{
    // Gathers the plan's scale and an attachment-time lookup for the plan, then writes as
    // zapiszSkoroszytDanych does.
    DaneSkoroszytu d{pdfPath, notes, ustawienia, pomieszczenia, loadPlanSkalaPtNaMetr(pdfPath),
                     czasyZalacznikow(pdfPath)};
    return zapiszSkoroszytDanych(d);
}

std::function<std::optional<int64_t>(const QString&)> czasyZalacznikow(const QString& pdfPath)
{
    // The folder is resolved once when the lookup is made; each call then checks the file afresh
    // and gives nullopt when plikZalacznika finds none.
    return [folder = fotoDir(pdfPath)](const QString& nazwa) -> std::optional<int64_t> {
        const auto plik = plikZalacznika(folder, nazwa);
        if (!plik)
            return std::nullopt;
        return QFileInfo(*plik).lastModified().toMSecsSinceEpoch();
    };
}

QString zapiszSkoroszytDanych(const DaneSkoroszytu& d)
{
    const QString cel = notesXlsx(d.pdfPath);
    // The target folder is created first; failure throws with its path.
    if (!QDir().mkpath(QFileInfo(cel).absolutePath()))
        throw std::runtime_error("Nie można utworzyć folderu " + QFileInfo(cel).absolutePath().toStdString());
    usunStarePlikiRobocze({cel});
    // The workbook is built before the atomic writer is created, so a throw while building never
    // creates one.
    const ZbudowanySkoroszyt z = zbudujSkoroszytNotatek(d);
    // The encoder writes groups, margins and cached formula values itself, so its file is the
    // workbook as it is: no package pass has anything to change on it.
    ZapisAtomowy zapis(cel);
    zapiszSkoroszyt(z.skoroszyt, zapis.sciezkaRobocza());
    // zakoncz is reached only after the encoder returns; an exception from zapiszSkoroszyt skips
    // it.
    zapis.zakoncz();
    return cel;
}
