#include "app/plan/plan_json.h"

#include "app/plan/kody.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/plan_sha.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int64_t doInt64(double d)
{
    return pole::naInt64(d);
}

// A counter value: a number truncated, or a numeric text of a hand-edited file; none otherwise.
std::optional<int64_t> liczbaCalkowita(const Json* v)
{
    if (!v)
        return std::nullopt;
    if (v->isInt())
        return v->asInt();
    if (v->isDouble())
        return doInt64(v->asDouble());
    if (v->isString()) {
        bool ok = false;
        const QString t = v->qstr().trimmed();
        const qint64 i = t.toLongLong(&ok);
        if (ok)
            return i;
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d))
            return doInt64(d);
    }
    return std::nullopt;
}

const Json* licznik(const Json& d)
{
    const Json* l = d.find("licznik");
    return l && l->isObject() ? l : nullptr;
}

QList<Note> notatkiZTablicy(const Json& a)
{
    QList<Note> notes;
    notes.reserve(static_cast<qsizetype>(a.arr().size()));
    size_t i = 0;
    for (const Json& e : a.arr()) {
        try {
            notes.append(Note::fromJson(e));
        } catch (const BladRekordu& b) {
            throw BladPlanu("uszkodzona notatka nr " + std::to_string(i + 1) + " w pliku planu: " + b.what());
        }
        ++i;
    }
    return notes;
}

QList<Note> notatkiZJson(const Json& d)
{
    if (d.isArray())
        return notatkiZTablicy(d);
    if (!d.isObject())
        throw BladPlanu("plik planu nie zawiera obiektu ani listy notatek");
    const Json* n = d.find("notatki");
    if (!n || n->isNull())
        return {};
    if (!n->isArray())
        throw BladPlanu("\"notatki\" w pliku planu nie są listą");
    return notatkiZTablicy(*n);
}

template <typename T>
QList<T> listaZJson(const Json& d, const char* klucz)
{
    const Json* a = d.find(klucz);
    if (!a || !a->isArray())
        return {};
    QList<T> lista;
    lista.reserve(static_cast<qsizetype>(a->arr().size()));
    try {
        for (const Json& e : a->arr())
            lista.append(T::fromJson(e));
    } catch (const BladRekordu&) {
        return {};
    }
    return lista;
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
        if (!ok || strona <= 0 || !v.isNumber())
            continue;
        const int64_t stopnie = v.isInt() ? v.asInt() : doInt64(v.asDouble());
        const int reszta = static_cast<int>(((stopnie % 360) + 360) % 360);
        if (reszta != 0)
            obrot.insert(strona, reszta);
    }
    return obrot;
}

std::optional<double> skalaZJson(const Json& d)
{
    const Json* s = d.find("skala_pt_na_metr");
    if (!s || !s->isNumber() || !(s->asDouble() > 0))
        return std::nullopt;
    return s->asDouble();
}

// The decoded plan file, or none when there is no file or it cannot be read.
std::optional<Json> dekodujLagodnie(const QString& pdfPath)
{
    const auto plik = planJsonFile(pdfPath);
    if (!plik)
        return std::nullopt;
    try {
        return czytajPlikJson(*plik);
    } catch (const BladPlanu&) {
        return std::nullopt;
    }
}

template <typename F>
auto zPliku(const QString& pdfPath, F f) -> decltype(f(Json()))
{
    const auto d = dekodujLagodnie(pdfPath);
    if (!d || !d->isObject())
        return {};
    return f(*d);
}

} // namespace

Json czytajPlikJson(const QString& plik, qint64 maksRozmiar)
{
    const QFileInfo info(plik);
    const std::string nazwa = QDir::toNativeSeparators(plik).toStdString();
    if (!info.isFile())
        throw BladPlanu("to nie jest plik: " + nazwa);
    if (info.size() > maksRozmiar)
        throw BladPlanu("plik jest za duży (" + std::to_string(info.size()) + " B): " + nazwa);
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        throw BladPlanu("nie mogę odczytać " + nazwa + ": " + f.errorString().toStdString());
    // One byte past the known size tells a file that grew since the size check.
    const QByteArray bajty = f.read(std::min(info.size(), maksRozmiar) + 1);
    if (f.error() != QFileDevice::NoError)
        throw BladPlanu("nie mogę odczytać " + nazwa + ": " + f.errorString().toStdString());
    if (bajty.size() > std::min(info.size(), maksRozmiar))
        throw BladPlanu("plik zmienił się w trakcie czytania: " + nazwa);
    try {
        return parseJson(std::string_view(bajty.constData(), static_cast<size_t>(bajty.size())));
    } catch (const BladJson& b) {
        throw BladPlanu(std::string(b.what()) + " (" + nazwa + ")");
    }
}

PlanDokument planZJson(const Json& d)
{
    PlanDokument p;
    p.notes = notatkiZJson(d);
    if (!d.isObject())
        return p;
    p.strokes = listaZJson<Stroke>(d, "rysunki");
    p.pomieszczenia = listaZJson<Pomieszczenie>(d, "pomieszczenia");
    p.licznikNotatek = licznikZJson(d, "notatka");
    p.licznikRysunkow = licznikZJson(d, "rysunek");
    p.licznikPomieszczen = licznikZJson(d, "pomieszczenie");
    p.kody = kodyZJson(d, "kody");
    p.kodOstatni = kodZJson(d);
    p.instalacje = kodyZJson(d, "instalacje");
    p.obrot = obrotZJson(d);
    p.sha256Pdf = sumaZJson(d);
    p.skalaPtNaMetr = skalaZJson(d);
    return p;
}

PlanDokument wczytajPlan(const QString& pdfPath)
{
    const auto plik = planJsonFile(pdfPath);
    if (!plik)
        return {};
    return planZJson(czytajPlikJson(*plik));
}

QList<Note> loadPlanNotes(const QString& pdfPath)
{
    const auto plik = planJsonFile(pdfPath);
    if (!plik)
        return {};
    return notatkiZJson(czytajPlikJson(*plik));
}

QList<Stroke> loadPlanStrokes(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const Json& d) { return listaZJson<Stroke>(d, "rysunki"); });
}

QList<Pomieszczenie> loadPlanPomieszczenia(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const Json& d) { return listaZJson<Pomieszczenie>(d, "pomieszczenia"); });
}

std::pair<int64_t, int64_t> loadPlanSeq(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const Json& d) {
        return std::pair<int64_t, int64_t>(licznikZJson(d, "notatka"), licznikZJson(d, "rysunek"));
    });
}

int64_t loadPlanPomieszczenieSeq(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const Json& d) { return licznikZJson(d, "pomieszczenie"); });
}

LicznikiKodow loadPlanKody(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const Json& d) { return kodyZJson(d, "kody"); });
}

std::optional<QString> loadPlanKodOstatni(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const Json& d) { return kodZJson(d); });
}

LicznikiKodow loadPlanInstalacje(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const Json& d) { return kodyZJson(d, "instalacje"); });
}

ObrotStron loadPlanObrot(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const Json& d) { return obrotZJson(d); });
}

std::optional<QString> loadPlanShaPdf(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const Json& d) { return sumaZJson(d); });
}

std::optional<double> loadPlanSkalaPtNaMetr(const QString& pdfPath)
{
    return zPliku(pdfPath, [](const Json& d) { return skalaZJson(d); });
}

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
    for (Stroke& s : strokes) {
        if (s.id < 1)
            s.id = ++lr;
        lr = std::max(lr, s.id);
    }
    return {ln, lr};
}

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
        const QString kod = fmtInstalacja(it.key());
        if (kod.isEmpty())
            continue;
        if (kody.value(kod, 0) < it.value())
            kody[kod] = it.value();
    }
}

std::string tekstPlanuJson(const QList<Note>& notes, const QList<Stroke>& strokes, int64_t licznikNotatek,
                           int64_t licznikRysunkow, const std::optional<QString>& kod, const LicznikiKodow& kody,
                           const QList<Pomieszczenie>& pomieszczenia, int64_t licznikPomieszczen,
                           const ObrotStron& obrot, const std::optional<QString>& sha256Pdf,
                           const std::optional<double>& skalaPtNaMetr)
{
    Json::Obiekt l;
    l.emplace_back("notatka", Json(licznikNotatek));
    l.emplace_back("rysunek", Json(licznikRysunkow));
    Json::Obiekt k;
    for (auto it = kody.cbegin(); it != kody.cend(); ++it)
        k.emplace_back(it.key().toStdString(), Json(it.value()));
    l.emplace_back("kody", Json(std::move(k)));
    if (kod && !kod->trimmed().isEmpty())
        l.emplace_back("kod", Json(kod->trimmed()));
    int64_t pom = licznikPomieszczen;
    for (const Pomieszczenie& p : pomieszczenia)
        pom = std::max(pom, p.id);
    if (pom > 0)
        l.emplace_back("pomieszczenie", Json(pom));

    std::string out;
    out.reserve(static_cast<size_t>(notes.size()) * 256 + static_cast<size_t>(strokes.size()) * 128 +
                static_cast<size_t>(pomieszczenia.size()) * 256 + 1024);
    out += "{\"licznik\":";
    zapiszJson(Json(std::move(l)), out);
    // Records are written one by one, so no tree of the whole document is built.
    out += ",\"notatki\":[";
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (i)
            out += ',';
        zapiszJson(notes[i].toJson(), out);
    }
    out += "],\"rysunki\":[";
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        if (i)
            out += ',';
        strokes[i].dopiszJson(out);
    }
    out += "],\"pomieszczenia\":[";
    for (qsizetype i = 0; i < pomieszczenia.size(); ++i) {
        if (i)
            out += ',';
        zapiszJson(pomieszczenia[i].toJson(), out);
    }
    out += ']';
    if (skalaPtNaMetr && *skalaPtNaMetr > 0) {
        out += ",\"skala_pt_na_metr\":";
        dopiszDouble(*skalaPtNaMetr, out);
    }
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
    return out;
}

void savePlanJson(const QString& pdfPath, const QList<Note>& notes, const QList<Stroke>& strokes,
                  int64_t licznikNotatek, int64_t licznikRysunkow, const std::optional<QString>& kodOstatni,
                  const LicznikiKodow& kody, const QList<Pomieszczenie>& pomieszczenia,
                  int64_t licznikPomieszczen, const OpcjeZapisuPlanu& opcje)
{
    const QString cel = notesJson(pdfPath);
    const QString folder = QFileInfo(cel).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Nie mogę utworzyć folderu " + QDir::toNativeSeparators(folder).toStdString());

    // Values the caller leaves out are kept from the file as it is now.
    const bool potrzebnyStary = !kodOstatni || !opcje.obrot || !opcje.skalaPtNaMetr || !sumaDoJson(opcje.sha256Pdf);
    const std::optional<Json> stary = potrzebnyStary ? dekodujLagodnie(pdfPath) : std::nullopt;
    const Json pusty = Json::obiekt();
    const Json& s = stary && stary->isObject() ? *stary : pusty;

    const std::optional<QString> kod = kodOstatni ? kodOstatni : kodZJson(s);
    const ObrotStron obrot = opcje.obrot ? *opcje.obrot : obrotZJson(s);
    const std::optional<double> skala = opcje.skalaPtNaMetr ? opcje.skalaPtNaMetr : skalaZJson(s);
    std::optional<QString> suma = sumaDoJson(opcje.sha256Pdf);
    if (!suma)
        suma = sumaZJson(s);

    const std::string tekst = tekstPlanuJson(notes, strokes, licznikNotatek, licznikRysunkow, kod, kody,
                                             pomieszczenia, licznikPomieszczen, obrot, suma, skala);
    zapiszJsonAtomowo(cel, QByteArray::fromRawData(tekst.data(), static_cast<qsizetype>(tekst.size())));
}
