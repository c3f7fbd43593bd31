#include "app/plan/json_sync.h"

#include "app/model/kody.h"
#include "app/plan/plan_json.h"
#include "app/plan/plan_pliki.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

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

// A list with each id once: a later record replaces the earlier one at its place.
template <typename T>
QList<T> bezPowtorzen(const QList<T>& lista, QHash<int64_t, qsizetype>& indeks)
{
    QList<T> wynik;
    for (const T& r : lista) {
        const auto it = indeks.constFind(r.id);
        if (it != indeks.constEnd()) {
            wynik[*it] = r;
        } else {
            indeks.insert(r.id, wynik.size());
            wynik.append(r);
        }
    }
    return wynik;
}

// Records of the other copy that cannot be read are skipped; the local plan loses nothing.
template <typename T, typename F>
int przejmij(const Json& inny, const char* klucz, QList<T>& lista, QHash<int64_t, qsizetype>& indeks, F dopuszczalny)
{
    const Json* a = inny.find(klucz);
    if (!a || !a->isArray())
        return 0;
    int ile = 0;
    for (const Json& e : a->arr()) {
        T r;
        try {
            r = T::fromJson(e);
        } catch (const BladRekordu&) {
            continue;
        }
        if (!dopuszczalny(r) || indeks.contains(r.id))
            continue;
        indeks.insert(r.id, lista.size());
        lista.append(std::move(r));
        ++ile;
    }
    return ile;
}

int64_t liczbaZ(const Json* v)
{
    if (!v || !v->isNumber())
        return 0;
    return v->isInt() ? v->asInt() : pole::naInt64(v->asDouble());
}

} // namespace

WynikScalenia scalPlanJson(const QString& pdfPath, const QString& innyTekst)
{
    Json inny;
    try {
        inny = parseJson(innyTekst.toStdString());
    } catch (const BladJson&) {
        return {};
    }
    if (!inny.isObject())
        return {};

    const PlanDokument lokalny = wczytajPlan(pdfPath);
    QHash<int64_t, qsizetype> iNotatek, iRysunkow, iPomieszczen;
    QList<Note> notes = bezPowtorzen(lokalny.notes, iNotatek);
    QList<Stroke> strokes = bezPowtorzen(lokalny.strokes, iRysunkow);
    QList<Pomieszczenie> pomieszczenia = bezPowtorzen(lokalny.pomieszczenia, iPomieszczen);

    WynikScalenia w;
    w.notatek = przejmij(inny, "notatki", notes, iNotatek, [](const Note&) { return true; });
    w.rysunkow = przejmij(inny, "rysunki", strokes, iRysunkow, [](const Stroke&) { return true; });
    w.pomieszczen = przejmij(inny, "pomieszczenia", pomieszczenia, iPomieszczen,
                             [](const Pomieszczenie& p) { return p.id >= 1; });
    if (w.notatek == 0 && w.rysunkow == 0 && w.pomieszczen == 0)
        return w;

    int64_t ln = lokalny.licznikNotatek;
    int64_t lr = lokalny.licznikRysunkow;
    int64_t lp = lokalny.licznikPomieszczen;
    LicznikiKodow kody = lokalny.kody;
    std::optional<QString> kod = lokalny.kodOstatni;
    if (const Json* l = inny.find("licznik"); l && l->isObject()) {
        ln = std::max(ln, liczbaZ(l->find("notatka")));
        lr = std::max(lr, liczbaZ(l->find("rysunek")));
        lp = std::max(lp, liczbaZ(l->find("pomieszczenie")));
        LicznikiKodow ichKody;
        LicznikiKodow ichInstalacje;
        for (const auto& [klucz, cel] : {std::pair{"kody", &ichKody}, std::pair{"instalacje", &ichInstalacje}}) {
            const Json* k = l->find(klucz);
            if (!k || !k->isObject())
                continue;
            for (const auto& [nazwa, v] : k->obj())
                if (v.isNumber())
                    cel->insert(QString::fromStdString(nazwa),
                                static_cast<int>(std::clamp<int64_t>(liczbaZ(&v), 0, std::numeric_limits<int>::max())));
        }
        for (auto it = ichKody.cbegin(); it != ichKody.cend(); ++it)
            if (kody.value(it.key(), 0) < it.value())
                kody[it.key()] = it.value();
        scalInstalacje(kody, ichInstalacje);
        if (!kod || kod->isEmpty()) {
            if (const Json* k = l->find("kod"); k && k->isString()) {
                const QString t = k->qstr().trimmed();
                kod = t.isEmpty() ? std::nullopt : std::optional<QString>(t);
            }
        }
    }
    for (const Note& n : notes)
        ln = std::max(ln, n.nr);
    for (const Stroke& s : strokes)
        lr = std::max(lr, s.id);
    for (const Pomieszczenie& p : pomieszczenia)
        lp = std::max(lp, p.id);
    // A none last code keeps the file's own; an empty one would drop it.
    savePlanJson(pdfPath, notes, strokes, ln, lr, kod, kody, pomieszczenia, lp);
    return w;
}

int mergePlanJson(const QString& pdfPath, const QString& innyTekst)
{
    return scalPlanJson(pdfPath, innyTekst).razem();
}

QString plikZnacznikaJsonChmura(const QString& pdfPath)
{
    return QFileInfo(pdfPath).path() + QStringLiteral("/json_chmura.json");
}

void saveZnacznikJsonChmura(const QString& pdfPath, const QString& suma)
{
    const QString plik = plikZnacznikaJsonChmura(pdfPath);
    const QString s = suma.trimmed();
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

std::optional<QString> sumaZnacznika(const QByteArray& bajty)
{
    try {
        const Json j = parseJson(std::string_view(bajty.constData(), static_cast<size_t>(bajty.size())));
        const Json* s = j.find("suma");
        if (!s || !s->isString())
            return std::nullopt;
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
    if (!info.isFile() || info.size() > 64 * 1024)
        return std::nullopt;
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return sumaZnacznika(f.read(64 * 1024));
}
