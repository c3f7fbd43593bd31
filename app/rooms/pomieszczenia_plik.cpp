/*
 * Writes and reads the rooms exchange file and prepares its take-over into a plan.
 * pomieszczeniaDoJson puts the header fields and the room list into one JSON object and prints it
 * indented by hand. wczytajPlikPomieszczen checks the size, reads the bytes and passes them to
 * pomieszczeniaZJson. That parser throws BladPlikuPomieszczen for a malformed file, but leaves out
 * single entries that cannot be drawn and counts them. The other functions serve the import:
 * odrzucBrakujaceStrony drops rooms on pages the plan lacks, podgladImportu and linieImportu build
 * what the dialog shows, and zestawImportu renumbers the rooms from the plan's counter into one
 * edit.
 */
#include "app/rooms/pomieszczenia_plik.h"

#include "app/plan/plan_pliki.h"
#include "app/model/rekordy.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <string>

namespace {

// Starts a new line indented by two spaces per level; level 3 gives a newline followed by 6
// spaces.
void wciecie(int poziom, std::string& out)
{
    out += '\n';
    out.append(static_cast<size_t>(poziom) * 2, ' ');
}

// The pretty form of a value: every member and element on its own line, two spaces a level.
void zapiszZWcieciem(const Json& v, int poziom, std::string& out)
{
    // Empty arrays and objects stay on one line as [] and {}. Otherwise each comma comes before
    // the next element's newline, so no element ends with a trailing comma, and the closing
    // bracket returns to the parent's indent: [1,2] at level 0 becomes "[\n  1,\n  2\n]".
    if (v.isArray()) {
        if (v.arr().empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool pierwszy = true;
        for (const Json& e : v.arr()) {
            if (!pierwszy)
                out += ',';
            pierwszy = false;
            wciecie(poziom + 1, out);
            zapiszZWcieciem(e, poziom + 1, out);
        }
        wciecie(poziom, out);
        out += ']';
    } else if (v.isObject()) {
        if (v.obj().empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool pierwszy = true;
        // Members print in the object's stored order, so the header keeps the order
        // pomieszczeniaDoJson built it in.
        for (const auto& [k, w] : v.obj()) {
            if (!pierwszy)
                out += ',';
            pierwszy = false;
            wciecie(poziom + 1, out);
            dopiszNapisJson(k, out);
            out += ": ";
            zapiszZWcieciem(w, poziom + 1, out);
        }
        wciecie(poziom, out);
        out += '}';
    } else {
        // Numbers, strings, booleans and null are written by the compact writer unchanged.
        zapiszJson(v, out);
    }
}

// "yyyy-MM-ddTHH:mm:ss.mmm"; the clock gives milliseconds, so the microsecond digits never appear.
QString czasZapisu(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

// A missing or null value gives an empty string and a string gives its text. Anything else gives
// its compact JSON text, so "typ": 1 compares as "1".
QString tekstJson(const Json* v)
{
    if (!v || v->isNull())
        return {};
    if (v->isString())
        return v->qstr();
    return QString::fromStdString(zapiszJson(*v));
}

// A coordinate written as null (how NaN leaves most JSON writers) makes the outline unusable.
bool punktyBezLiczb(const Json& wpis)
{
    // A missing or non-array "pts" returns false here; such entries are left to
    // Pomieszczenie::fromJson to accept or reject.
    const Json* pts = wpis.find("pts");
    if (!pts || !pts->isArray())
        return false;
    for (const Json& e : pts->arr())
        if (e.isNull())
            return true;
    return false;
}

// Fixed digits with a decimal comma: 2.5 at 1 place gives "2,5".
QString liczbaPL(double v, int miejsca)
{
    return QString::number(v, 'f', miejsca).replace(u'.', u',');
}

} // namespace

const char* const kOstrzezenieInnegoPlanu =
    "Plik pochodzi z innego planu — obrysy trafią we współrzędne tego planu, więc mogą nie pasować do rysunku. "
    "Wczytuj tylko pomieszczenia z tego samego wydruku.";

// The list is reserved to the room count before the rooms are converted in their given order.
QByteArray pomieszczeniaDoJson(const QList<Pomieszczenie>& pomieszczenia, int64_t licznik, const QString& plan,
                               std::optional<double> skalaPtNaMetr, const QDateTime& teraz)
{
    Json::Tablica lista;
    lista.reserve(static_cast<size_t>(pomieszczenia.size()));
    for (const Pomieszczenie& p : pomieszczenia)
        lista.push_back(p.toJson());
    Json::Obiekt o;
    o.emplace_back("aplikacja", Json("kelvaro"));
    o.emplace_back("typ", Json("pomieszczenia"));
    o.emplace_back("wersja", Json(1));
    o.emplace_back("zapisano", Json(czasZapisu(teraz)));
    o.emplace_back("plan", Json(plan));
    // A missing or non-finite scale is written as null, so the file never holds NaN or infinity
    // for it.
    o.emplace_back("skala_pt_na_metr", skalaPtNaMetr && std::isfinite(*skalaPtNaMetr) ? Json(*skalaPtNaMetr) : Json());
    o.emplace_back("licznik", Json(licznik));
    o.emplace_back("pomieszczenia", Json(std::move(lista)));
    std::string out;
    zapiszZWcieciem(Json(std::move(o)), 0, out);
    // The trailing newline ends the file's last line.
    out += '\n';
    return QByteArray::fromStdString(out);
}

// Faults of the whole file throw before any room is taken: text that is not JSON, no object, a
// wrong "typ", no room list, or any entry that is not an object. A bad file therefore yields no
// rooms at all. Per entry, a null coordinate or fewer than 3 corners are skipped and counted, but
// an entry that fromJson rejects throws with its message.
PlikPomieszczen pomieszczeniaZJson(std::string_view tekst)
{
    Json d;
    try {
        d = parseJson(tekst);
    } catch (const BladJson&) {
        throw BladPlikuPomieszczen("to nie jest plik JSON");
    }
    if (!d.isObject())
        throw BladPlikuPomieszczen("to nie jest plik pomieszczeń");
    if (tekstJson(d.find("typ")) != QLatin1String("pomieszczenia"))
        throw BladPlikuPomieszczen("to nie jest plik pomieszczeń (brak „typ”: „pomieszczenia”)");
    const Json* lista = d.find("pomieszczenia");
    if (!lista || !lista->isArray())
        throw BladPlikuPomieszczen("brak listy „pomieszczenia”");
    for (const Json& wpis : lista->arr())
        if (!wpis.isObject())
            throw BladPlikuPomieszczen("błędny wpis na liście „pomieszczenia”");

    PlikPomieszczen plik;
    for (const Json& wpis : lista->arr()) {
        if (punktyBezLiczb(wpis)) {
            ++plik.pominiete.wspolrzedne;
            continue;
        }
        Pomieszczenie p;
        try {
            p = Pomieszczenie::fromJson(wpis);
        } catch (const std::exception& e) {
            throw BladPlikuPomieszczen(e.what());
        }
        // Fewer than 3 corners enclose no area, so the outline is counted in malo and skipped.
        if (p.liczbaWierzcholkow() < 3) {
            ++plik.pominiete.malo;
            continue;
        }
        plik.pomieszczenia.append(std::move(p));
    }
    // Header fields are read only after all entries pass; a missing plan or save time becomes "".
    plik.plan = tekstJson(d.find("plan"));
    plik.zapisano = tekstJson(d.find("zapisano"));
    // A scale that is null, a string or absent leaves skalaPtNaMetr unset.
    if (const Json* s = d.find("skala_pt_na_metr"); s && s->isNumber())
        plik.skalaPtNaMetr = s->asDouble();
    return plik;
}

// The counter is incremented before each use: licznik 10 with three rooms gives ids 11, 12 and 13.
// The input list is left as it is.
QList<Pomieszczenie> pomieszczeniaZNowymiId(const QList<Pomieszczenie>& pomieszczenia, int64_t licznik)
{
    QList<Pomieszczenie> nowe;
    nowe.reserve(pomieszczenia.size());
    for (const Pomieszczenie& p : pomieszczenia)
        nowe.append(Pomieszczenie(++licznik, p.page, p.pts, p.oznaczenie, p.rgb, p.ts, p.parametry));
    return nowe;
}

// Pages count from 1. The removed count is added to strona, so earlier counts are kept: with 3
// pages and rooms on pages 0, 2 and 4, two are removed and strona grows by 2.
void odrzucBrakujaceStrony(PlikPomieszczen& plik, int liczbaStron)
{
    const auto przed = plik.pomieszczenia.size();
    plik.pomieszczenia.removeIf([liczbaStron](const Pomieszczenie& p) { return p.page < 1 || p.page > liczbaStron; });
    plik.pominiete.strona += static_cast<int>(przed - plik.pomieszczenia.size());
}

// Only nonzero reasons appear, in a fixed order, and the singular "obrys" is used only for a total
// of 1. For example, malo 1 and strona 2 give "Pominięto 3 obrysów: 1 z mniej niż 3 narożnikami, 2
// na stronach, których plan nie ma".
QString opisPominietych(const PominieteObrysy& p)
{
    if (p.razem() == 0)
        return {};
    QStringList powody;
    if (p.malo)
        powody << QString::number(p.malo) + QStringLiteral(" z mniej niż 3 narożnikami");
    if (p.wspolrzedne)
        powody << QString::number(p.wspolrzedne) + QStringLiteral(" z błędnymi współrzędnymi");
    if (p.strona)
        powody << QString::number(p.strona) + QStringLiteral(" na stronach, których plan nie ma");
    return QStringLiteral("Pominięto ") + QString::number(p.razem()) +
           (p.razem() == 1 ? QStringLiteral(" obrys: ") : QStringLiteral(" obrysów: ")) + powody.join(QStringLiteral(", "));
}

// completeBaseName drops only the last suffix and the folder: "a/plan.v2.pdf" gives
// "plan.v2_pomieszczenia.json".
QString nazwaPlikuPomieszczen(const QString& pdfPath)
{
    return QFileInfo(pdfPath).completeBaseName() + QStringLiteral("_pomieszczenia.json");
}

void zapiszPlikPomieszczen(const QString& sciezka, const QByteArray& tekst)
{
    zapiszJsonAtomowo(sciezka, tekst);
}

// The size check uses the file info before opening, and the message shows the size in MB with one
// decimal place.
PlikPomieszczen wczytajPlikPomieszczen(const QString& sciezka)
{
    const QFileInfo info(sciezka);
    if (!info.isFile())
        throw BladPlikuPomieszczen("nie ma takiego pliku");
    if (info.size() > kMaksRozmiarPlikuPomieszczen)
        throw BladPlikuPomieszczen("plik jest za duży (" + liczbaPL(static_cast<double>(info.size()) / (1024.0 * 1024.0), 1).toStdString() +
                                   " MB, najwyżej " + std::to_string(kMaksRozmiarPlikuPomieszczen / (1024 * 1024)) + " MB)");
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        throw BladPlikuPomieszczen(f.errorString().toStdString());
    // One byte past the cap tells a file that grew after the size check.
    const QByteArray bajty = f.read(kMaksRozmiarPlikuPomieszczen + 1);
    if (bajty.size() > kMaksRozmiarPlikuPomieszczen)
        throw BladPlikuPomieszczen("plik jest za duży");
    // The view covers exactly the bytes read; they stay alive until the parse returns.
    return pomieszczeniaZJson(std::string_view(bajty.constData(), static_cast<size_t>(bajty.size())));
}

// The file's own scale wins over the plan's. Without either scale, or with one that is not
// positive, the sum stays in pt². A sum of 40000 pt² at 100 pt/m gives 40000 / 10000 = "4,00 m²".
// There is no scale warning for 100 against 100.4, because the difference is not above 0.5.
PodgladImportu podgladImportu(const PlikPomieszczen& plik, std::optional<double> skalaPlanu, const QString& nazwaPlanu)
{
    PodgladImportu w;
    w.liczba = static_cast<int>(plik.pomieszczenia.size());
    const std::optional<double> skala = plik.skalaPtNaMetr ? plik.skalaPtNaMetr : skalaPlanu;
    double suma = 0;
    for (const Pomieszczenie& p : plik.pomieszczenia)
        suma += poleWielokata(p.pts);
    if (skala && *skala > 0)
        w.poleTekst = liczbaPL(suma / (*skala * *skala), 2) + QStringLiteral(" m²");
    else
        w.poleTekst = liczbaPL(suma, 0) + QStringLiteral(" pt²");
    if (plik.skalaPtNaMetr && skalaPlanu && std::abs(*plik.skalaPtNaMetr - *skalaPlanu) > 0.5) {
        w.innaSkala = true;
        w.liniaSkali = QStringLiteral("Plik zapisano w innej skali (") + liczbaPL(*plik.skalaPtNaMetr, 1) +
                       QStringLiteral(" pt/m, teraz ") + liczbaPL(*skalaPlanu, 1) +
                       QStringLiteral(" pt/m) — pola i wymiary mogą się nie zgadzać.");
    }
    // A file with no plan name never counts as another plan.
    w.innyPlan = !plik.plan.isEmpty() && plik.plan != nazwaPlanu;
    return w;
}

// The count and area line always comes first, and the optional lines follow in a fixed order.
QStringList linieImportu(const PlikPomieszczen& plik, const PodgladImportu& podglad)
{
    QStringList l;
    l << QStringLiteral("Pomieszczenia: ") + QString::number(podglad.liczba) + QStringLiteral(", razem ") + podglad.poleTekst;
    if (!plik.zapisano.isEmpty())
        l << QStringLiteral("Zapisane: ") + plik.zapisano;
    if (!plik.plan.isEmpty())
        l << QStringLiteral("Plan w pliku: ") + plik.plan;
    if (podglad.innaSkala)
        l << podglad.liniaSkali;
    if (podglad.innyPlan)
        l << QString::fromUtf8(kOstrzezenieInnegoPlanu);
    return l;
}

// The description names the file, and the rooms are renumbered on from licznik through
// pomieszczeniaZNowymiId.
ZestawZmian zestawImportu(const QList<Pomieszczenie>& zPliku, int64_t licznik, const QString& nazwaPliku)
{
    ZestawZmian z;
    z.opis = QStringLiteral("Wczytanie pomieszczeń z „") + nazwaPliku + QStringLiteral("”");
    z.pomieszczenia = pomieszczeniaZNowymiId(zPliku, licznik);
    return z;
}

// Only n == 1 takes "pomieszczenie"; every other n, 0 included, takes "pomieszczeń".
QString komunikatDopisania(int n, const QString& nazwaPliku)
{
    return QStringLiteral("Dopisano ") + QString::number(n) + u' ' +
           (n == 1 ? QStringLiteral("pomieszczenie") : QStringLiteral("pomieszczeń")) + QStringLiteral(" z „") +
           nazwaPliku + QStringLiteral("”");
}
