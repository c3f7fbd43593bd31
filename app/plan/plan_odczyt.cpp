/*
 * Reads the text of a plan JSON file in one pass with CzytnikJson and fills an OdczytanyPlan. The
 * note, stroke and room lists are converted record by record as they stream past. The small values
 * (licznik, obrot, skala_pt_na_metr, sha256_pdf) are first gathered into a small tree and decoded
 * once the whole object has been read, so their order in the file does not matter. A record that
 * does not convert keeps its raw text and its place among the readable records, so a save can
 * write it back. A bad note does not throw here: it sets bladNotatek, and planZJson turns that
 * into BladPlanu.
 */
#include "app/plan/plan_odczyt.h"

#include "app/model/json_czytnik.h"
#include "app/plan/plan_sha.h"

#include <algorithm>
#include <span>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// The small values of the document, read from a tree of their keys.

// A counter value: a number truncated, or a numeric text of a hand-edited file; none otherwise.
std::optional<int64_t> liczbaCalkowita(const Json* v)
{
    if (!v)
        return std::nullopt;
    if (v->isInt())
        return v->asInt();
    if (v->isDouble())
        return pole::naInt64(v->asDouble());
    // Whole numbers are tried first, so " 12 " gives exactly 12; "1e3" fails toLongLong and is
    // then read as 1000.0; "nan" and "inf" are refused by the isfinite check.
    if (v->isString()) {
        bool ok = false;
        const QString t = v->qstr().trimmed();
        const qint64 i = t.toLongLong(&ok);
        if (ok)
            return i;
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d))
            return pole::naInt64(d);
    }
    return std::nullopt;
}

const Json* licznik(const Json& d)
{
    const Json* l = d.find("licznik");
    // A "licznik" that is not an object counts as absent, so every counter and code map read
    // through it falls back to empty or 0.
    return l && l->isObject() ? l : nullptr;
}

int64_t licznikZJson(const Json& d, const char* klucz)
{
    const Json* l = licznik(d);
    return l ? liczbaCalkowita(l->find(klucz)).value_or(0) : 0;
}

LicznikiKodow kodyZJson(const Json& d, const char* klucz)
{
    LicznikiKodow kody;
    const Json* l = licznik(d);
    const Json* k = l ? l->find(klucz) : nullptr;
    if (!k || !k->isObject())
        return kody;
    for (const auto& [nazwa, v] : k->obj()) {
        const auto n = liczbaCalkowita(&v);
        // Zero, negative and unreadable counts are dropped; larger values are clamped, e.g.
        // 5000000000 is stored as 2147483647.
        if (!n || *n <= 0)
            continue;
        kody.insert(QString::fromStdString(nazwa),
                    static_cast<int>(std::min<int64_t>(*n, std::numeric_limits<int>::max())));
    }
    return kody;
}

std::optional<QString> kodZJson(const Json& d)
{
    const Json* l = licznik(d);
    const Json* k = l ? l->find("kod") : nullptr;
    if (!k || !k->isString())
        return std::nullopt;
    const QString t = k->qstr().trimmed();
    // Blank or whitespace-only text means that no last code is set.
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

ObrotStron obrotZJson(const Json& d)
{
    ObrotStron obrot;
    const Json* o = d.find("obrot");
    if (!o || !o->isObject())
        return obrot;
    for (const auto& [klucz, v] : o->obj()) {
        bool ok = false;
        const int strona = QString::fromStdString(klucz).toInt(&ok);
        // Keys must be positive page numbers, so "0", "-1" and "abc" are skipped, as are values
        // that are not numbers.
        if (!ok || strona <= 0 || !v.isNumber())
            continue;
        const int64_t stopnie = v.isInt() ? v.asInt() : pole::naInt64(v.asDouble());
        // Folds any angle into 0..359, negatives included: -90 % 360 = -90, plus 360 gives 270,
        // and % 360 leaves 270; likewise 450 gives 90. A zero angle is not stored, so a page
        // missing from the map means no rotation.
        const int reszta = static_cast<int>(((stopnie % 360) + 360) % 360);
        if (reszta != 0)
            obrot.insert(strona, reszta);
    }
    return obrot;
}

std::optional<double> skalaZJson(const Json& d)
{
    const Json* s = d.find("skala_pt_na_metr");
    // The negated comparison rejects zero and negative scales, and also rejects NaN.
    if (!s || !s->isNumber() || !(s->asDouble() > 0))
        return std::nullopt;
    return s->asDouble();
}

// ---------------------------------------------------------------------------------------------
// The record lists, read member by member.

// "pts" of the record being read: the numbers themselves, not one tree node per number.
struct Punkty {
    // Brak means the record has no "pts"; Liczby means every element was a number; ZlyElement
    // means an array with a non-number element; Inne means a value that is not an array.
    enum class Stan { Brak, Liczby, ZlyElement, Inne } stan = Stan::Brak;
    std::vector<double> liczby;  // reused from record to record
    Json inne;
};

void czytajPunkty(CzytnikJson& c, Punkty& p)
{
    if (c.rodzaj() != CzytnikJson::Rodzaj::Tablica) {
        p.stan = Punkty::Stan::Inne;
        p.inne = c.wartosc();
        return;
    }
    p.liczby.clear();
    p.stan = c.tablicaLiczb(p.liczby) ? Punkty::Stan::Liczby : Punkty::Stan::ZlyElement;
}

// One record: the members its rules look at land in `pola` (the last of duplicates wins, as in
// a tree), the others are checked and skipped. A record that is no object lands in `pola` as is.
void czytajRekord(CzytnikJson& c, std::span<const std::string_view> znane, Json& pola, Punkty* pts)
{
    if (c.rodzaj() != CzytnikJson::Rodzaj::Obiekt) {
        pola = c.wartosc();
        return;
    }
    if (!pola.isObject())
        pola = Json::obiekt();
    // `pola` is reused across records. A non-object record may have replaced it with another kind
    // of value, and clearing it keeps members of the previous record from leaking into this one.
    pola.obj().clear();
    // Resetting the state stops a record without "pts" from inheriting the numbers of the record
    // before it.
    if (pts)
        pts->stan = Punkty::Stan::Brak;
    c.kazdyKlucz([&](std::string_view k) {
        if (pts && k == "pts") {
            czytajPunkty(c, *pts);
            return;
        }
        if (std::find(znane.begin(), znane.end(), k) == znane.end()) {
            c.pomin();
            return;
        }
        std::string klucz(k);
        pola.set(std::move(klucz), c.wartosc());
    });
    if (!pts)
        return;
    // Numbers in the Liczby state reach the converter by pointer. In the other states a value is
    // added so the converter still sees a malformed "pts": an array with one null element, or the
    // original value.
    if (pts->stan == Punkty::Stan::ZlyElement)
        pola.dopisz("pts", Json(Json::Tablica{Json()}));
    else if (pts->stan == Punkty::Stan::Inne)
        pola.dopisz("pts", std::move(pts->inne));
}

// A record that does not convert stays as the text it has in the file, at its place in the list.
void zachowaj(std::vector<NieczytelnyRekord>& nieczytelne, qsizetype miejsce, const char* od, const char* do_,
              const char* powod)
{
    // The text runs from where the value starts to the reader's position just after it.
    nieczytelne.push_back({miejsce, std::string(od, do_), QString::fromUtf8(powod)});
}

void czytajNotatki(CzytnikJson& c, OdczytanyPlan& o)
{
    // Everything is cleared first, so when "notatki" appears twice only the last list counts.
    o.dane.notes.clear();
    o.dane.nieczytelne.notatki.clear();
    o.notatkiMimoBledu.clear();
    o.bladNotatek.reset();
    Json pola = Json::obiekt();
    size_t nr = 0;
    c.kazdyElement([&] {
        ++nr;
        const char* od = c.poczatekWartosci();
        czytajRekord(c, Note::klucze(), pola, nullptr);
        try {
            o.dane.notes.append(Note::fromJson(pola));
        } catch (const BladRekordu& b) {
            // Only the first failure becomes the message, but every failed note is still kept with
            // its own reason.
            if (!o.bladNotatek)
                o.bladNotatek = "uszkodzona notatka nr " + std::to_string(nr) + " w pliku planu: " + b.what();
            zachowaj(o.dane.nieczytelne.notatki, o.dane.notes.size(), od, c.pozycja(), b.what());
        }
    });
    if (o.bladNotatek)
        o.notatkiMimoBledu = std::exchange(o.dane.notes, {});
}

// Strokes and rooms: a record that does not convert is left out with its reason, the rest stays.
template <typename T>
void czytajListe(CzytnikJson& c, QList<T>& lista, std::vector<NieczytelnyRekord>& nieczytelne, QStringList& pominiete)
{
    lista.clear();
    nieczytelne.clear();
    pominiete.clear();
    // Unlike "notatki", a "rysunki" or "pomieszczenia" value that is not a list is skipped
    // silently and leaves an empty list.
    if (c.rodzaj() != CzytnikJson::Rodzaj::Tablica) {
        c.pomin();
        return;
    }
    Json pola = Json::obiekt();
    Punkty pts;
    int nr = 0;
    c.kazdyElement([&] {
        ++nr;
        const char* od = c.poczatekWartosci();
        czytajRekord(c, T::klucze(), pola, &pts);
        try {
            lista.append(T::zPol(pola, pts.stan == Punkty::Stan::Liczby ? &pts.liczby : nullptr));
        } catch (const BladRekordu& b) {
            // The number counts from 1 over every element of the list, readable or not.
            pominiete.append(QStringLiteral("nr ") + QString::number(nr) + QStringLiteral(": ") +
                             QString::fromUtf8(b.what()));
            zachowaj(nieczytelne, lista.size(), od, c.pozycja(), b.what());
        }
    });
}

} // namespace

OdczytanyPlan odczytajPlanJson(std::string_view tekst, ZakresOdczytu zakres)
{
    CzytnikJson c(tekst);
    OdczytanyPlan o;
    const bool listy = zakres == ZakresOdczytu::Wszystko;
    switch (c.rodzaj()) {
    case CzytnikJson::Rodzaj::Tablica:
        // A bare top-level list is the oldest form of the file, which holds notes only.
        if (listy)
            czytajNotatki(c, o);
        else
            c.pomin();
        break;
    case CzytnikJson::Rodzaj::Obiekt: {
        o.obiekt = true;
        Json reszta = Json::obiekt();
        c.kazdyKlucz([&](std::string_view k) {
            // When the lists are not wanted, they are skipped without being converted.
            if (!listy && (k == "notatki" || k == "rysunki" || k == "pomieszczenia")) {
                c.pomin();
            } else if (k == "notatki") {
                const auto r = c.rodzaj();
                if (r == CzytnikJson::Rodzaj::Tablica) {
                    czytajNotatki(c, o);
                    return;
                }
                // Earlier results from a previous "notatki" key are dropped. null means no notes,
                // and any other kind of value is an error.
                c.pomin();
                o.dane.notes.clear();
                o.dane.nieczytelne.notatki.clear();
                o.notatkiMimoBledu.clear();
                o.bladNotatek.reset();
                if (r != CzytnikJson::Rodzaj::Null)
                    o.bladNotatek = "\"notatki\" w pliku planu nie są listą";
            } else if (k == "rysunki") {
                czytajListe(c, o.dane.strokes, o.dane.nieczytelne.rysunki, o.pominieteRysunki);
            } else if (k == "pomieszczenia") {
                czytajListe(c, o.dane.pomieszczenia, o.dane.nieczytelne.pomieszczenia, o.pominietePomieszczenia);
            } else if (k == "licznik" || k == "obrot" || k == "skala_pt_na_metr" || k == "sha256_pdf") {
                std::string klucz(k);
                reszta.set(std::move(klucz), c.wartosc());
            } else {
                c.pomin();
            }
        });
        PlanDokument& p = o.dane;
        p.licznikNotatek = licznikZJson(reszta, "notatka");
        p.licznikRysunkow = licznikZJson(reszta, "rysunek");
        p.licznikPomieszczen = licznikZJson(reszta, "pomieszczenie");
        p.kody = kodyZJson(reszta, "kody");
        p.kodOstatni = kodZJson(reszta);
        p.instalacje = kodyZJson(reszta, "instalacje");
        p.obrot = obrotZJson(reszta);
        p.sha256Pdf = sumaZJson(reszta);
        p.skalaPtNaMetr = skalaZJson(reszta);
        break;
    }
    default:
        c.pomin();
        // A top-level value that is a scalar holds no plan, so it becomes the notes error.
        o.bladNotatek = "plik planu nie zawiera obiektu ani listy notatek";
        break;
    }
    c.koniec();
    return o;
}

PlanDokument planZJson(const Json& dokument)
{
    // One reading path for files and trees alike: the tree's text is read as a file's would be.
    OdczytanyPlan o = odczytajPlanJson(zapiszJson(dokument));
    // Converting the tree to text and reading it back makes tree input follow the same rules as a
    // file.
    if (o.bladNotatek)
        throw BladPlanu(*o.bladNotatek);
    return std::move(o.dane);
}
