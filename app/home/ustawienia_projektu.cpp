/*
 * Reads and writes a folder's project data as a JSON object with a "wersja" and ten text fields.
 * Reading first tries to move an older-layout file into zalaczniki. It then checks the file is a
 * regular file under the size limit and decodes it with ustawieniaZJson. Any failure leaves a
 * Polish reason, which is logged once for each state of the file. powodOdrzucenia repeats the
 * decoder's version test only to name the cause, so the two must agree on which versions they
 * reject. Writing builds the text by hand and commits it through QSaveFile.
 */
#include "app/home/ustawienia_projektu.h"

#include "app/diag/dziennik.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>

#include "app/model/json_dom.h"

namespace {

const char* const nazwaPliku = "ustawienia-projektu.json";
// A project data file is a few hundred bytes; anything far larger is not ours.
constexpr qint64 maksRozmiar = 4 * 1024 * 1024;

} // namespace

QString UstawieniaProjektu::naglowek() const
{
    // For example, " 12 " and "Hala" give "12 Hala", "Hala" alone gives "Hala", and both blank
    // give an empty string.
    const QString numer = numerProjektu.trimmed();
    const QString nazwa = nazwaProjektu.trimmed();
    if (!numer.isEmpty() && !nazwa.isEmpty())
        return numer + u' ' + nazwa;
    return numer.isEmpty() ? nazwa : numer;
}

QString plikUstawienProjektu(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("zalaczniki/") + QLatin1String(nazwaPliku));
}

QString staryPlikUstawienProjektu(const QString& folder) { return QDir(folder).filePath(QLatin1String(nazwaPliku)); }

// A parse error, a non-object, a newer version, or any present field that is not a string all give
// none. Missing fields stay empty, unknown keys are ignored, and a "wersja" that is absent or at
// most 1 is accepted.
std::optional<UstawieniaProjektu> ustawieniaZJson(const QByteArray& tekst)
{
    Json j;
    try {
        j = parseJson(std::string_view(tekst.constData(), static_cast<size_t>(tekst.size())));
    } catch (const BladJson&) {
        return std::nullopt;
    }
    if (!j.isObject())
        return std::nullopt;
    // A later format (an integer version above 1, also one beyond 64 bits) is not read.
    if (const Json* w = j.find("wersja")) {
        // 9223372036854775808.0 is 2^63, so an integer too large for a signed 64-bit value, which
        // comes back as a double, counts as newer.
        if ((w->isInt() && w->asInt() > 1) || (w->isDouble() && w->asDouble() >= 9223372036854775808.0))
            return std::nullopt;
    }
    UstawieniaProjektu u;
    bool ok = true;
    // pole records a wrong type in ok instead of returning, so every field is visited before the
    // single rejection below.
    const auto pole = [&](const char* klucz, QString& cel) {
        const Json* v = j.find(klucz);
        if (!v)
            return;
        if (!v->isString()) {
            ok = false;
            return;
        }
        cel = v->qstr();
    };
    pole("nazwaProjektu", u.nazwaProjektu);
    pole("numerProjektu", u.numerProjektu);
    pole("wykonawca", u.wykonawca);
    pole("pomiaryWykonal1", u.pomiaryWykonal1);
    pole("pomiaryWykonal2", u.pomiaryWykonal2);
    pole("miernikLux", u.miernikLux);
    pole("miernikIpz", u.miernikIpz);
    pole("miernikRcd", u.miernikRcd);
    pole("miernikRizo", u.miernikRizo);
    pole("miernikRez", u.miernikRez);
    if (!ok)
        return std::nullopt;
    return u;
}

namespace {

// Why a file's text gives no data: "wersja" of a newer program, or anything else that is damage.
QString powodOdrzucenia(const QByteArray& tekst)
{
    // This repeats the decoder's version test. Every other rejection, such as a non-object or a
    // non-string field, gets the generic message.
    Json j;
    try {
        j = parseJson(std::string_view(tekst.constData(), static_cast<size_t>(tekst.size())));
    } catch (const BladJson&) {
        return QStringLiteral("to nie jest poprawny tekst JSON");
    }
    if (j.isObject())
        if (const Json* w = j.find("wersja");
            w && ((w->isInt() && w->asInt() > 1) || (w->isDouble() && w->asDouble() >= 9223372036854775808.0)))
            return QStringLiteral("plik z nowszej wersji programu");
    return QStringLiteral("nieprawidłowa zawartość (potrzebny obiekt z polami tekstowymi)");
}

// Each damaged file is logged once per content, not at every workbook write.
void zalogujRaz(const QString& plik, const QString& problem)
{
    // The mutex guards the shared map against concurrent callers. The stored state joins the
    // problem, the file size and the modification time, so an unchanged damaged file is logged
    // once and logged again after it is edited.
    static QMutex straz;
    static QHash<QString, QString> zalogowane;
    const QMutexLocker blokada(&straz);
    const QFileInfo fi(plik);
    const QString stan = problem + u'|' + QString::number(fi.size()) + u'|' +
                         QString::number(fi.lastModified().toMSecsSinceEpoch());
    if (zalogowane.value(plik) == stan)
        return;
    zalogowane.insert(plik, stan);
    Dziennik::ostrzezenie(QStringLiteral("PROJEKT dane projektu pominięte (") + plik + QStringLiteral("): ") + problem);
}

} // namespace

std::optional<UstawieniaProjektu> wczytajUstawieniaProjektu(const QString& folder)
{
    return odczytajUstawieniaProjektu(folder).dane;
}

OdczytUstawienProjektu odczytajUstawieniaProjektu(const QString& folder)
{
    OdczytUstawienProjektu w;
    // With an empty folder, both members stay empty and nothing is logged.
    if (folder.isEmpty())
        return w;
    QString plik = plikUstawienProjektu(folder);
    const QString stary = staryPlikUstawienProjektu(folder);
    if (!QFileInfo(plik).isFile() && QFileInfo(stary).isFile()) {
        // Each step runs only if the one before it succeeded. If any step fails, the old file is
        // read in place, so its data is not lost.
        const bool przeniesiony = QDir(folder).mkpath(QStringLiteral("zalaczniki")) && QFile::copy(stary, plik) &&
                                  QFile::remove(stary);
        if (!przeniesiony)
            plik = stary;
    }
    const QFileInfo fi(plik);
    // A dangling symlink does not "exist" but still continues here, and is reported below as not a
    // regular file.
    if (!fi.exists() && !fi.isSymLink())
        return w;
    QFile f(plik);
    QByteArray tekst;
    if (!fi.isFile())
        w.problem = QStringLiteral("to nie jest zwykły plik");
    else if (fi.size() > maksRozmiar)
        w.problem = QStringLiteral("plik jest za duży");
    else if (!f.open(QIODevice::ReadOnly))
        w.problem = QStringLiteral("nie można otworzyć pliku do odczytu");
    else {
        tekst = f.read(fi.size());
        if (f.error() != QFileDevice::NoError)
            w.problem = QStringLiteral("błąd odczytu pliku");
    }
    if (!w.problem) {
        w.dane = ustawieniaZJson(tekst);
        if (!w.dane)
            w.problem = powodOdrzucenia(tekst);
    }
    if (w.problem)
        zalogujRaz(plik, *w.problem);
    return w;
}

// The key order is fixed and "wersja" is always 1. Each key and value is appended through
// dopiszNapisJson, which yields lines such as `  "nazwaProjektu": "..."` between the braces.
QByteArray ustawieniaDoJson(const UstawieniaProjektu& u)
{
    // One member a line, indented by two spaces: the file is meant to be read and edited by hand.
    const std::pair<const char*, const QString*> pola[] = {
        {"nazwaProjektu", &u.nazwaProjektu},     {"numerProjektu", &u.numerProjektu},
        {"wykonawca", &u.wykonawca},             {"pomiaryWykonal1", &u.pomiaryWykonal1},
        {"pomiaryWykonal2", &u.pomiaryWykonal2}, {"miernikLux", &u.miernikLux},
        {"miernikIpz", &u.miernikIpz},           {"miernikRcd", &u.miernikRcd},
        {"miernikRizo", &u.miernikRizo},         {"miernikRez", &u.miernikRez},
    };
    std::string t = "{\n  \"wersja\": 1";
    for (const auto& [klucz, wartosc] : pola) {
        t += ",\n  ";
        dopiszNapisJson(std::string_view(klucz), t);
        t += ": ";
        dopiszNapisJson(std::string_view(wartosc->toStdString()), t);
    }
    t += "\n}";
    return QByteArray::fromStdString(t);
}

bool zapiszUstawieniaProjektu(const QString& folder, const UstawieniaProjektu& u)
{
    // Returns false for an empty folder or when zalaczniki cannot be created.
    if (folder.isEmpty() || !QDir(folder).mkpath(QStringLiteral("zalaczniki")))
        return false;
    const QByteArray tekst = ustawieniaDoJson(u);
    // A temporary file of its own, renamed over the old one: two writers never tear the file.
    QSaveFile f(plikUstawienProjektu(folder));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // If the write is short or the commit fails, QSaveFile discards its temporary file and the
    // previous file stays unchanged.
    return f.write(tekst) == tekst.size() && f.commit();
}
