#include "app/home/ustawienia_projektu.h"

#include "app/diag/dziennik.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <nlohmann/json.hpp>

namespace {

const char* const nazwaPliku = "ustawienia-projektu.json";
// A project data file is a few hundred bytes; anything far larger is not ours.
constexpr qint64 maksRozmiar = 4 * 1024 * 1024;

} // namespace

QString UstawieniaProjektu::naglowek() const
{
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

std::optional<UstawieniaProjektu> ustawieniaZJson(const QByteArray& tekst)
{
    const auto j = nlohmann::json::parse(tekst.constBegin(), tekst.constEnd(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    if (const auto w = j.find("wersja"); w != j.end()) {
        if ((w->is_number_integer() && w->get<long long>() > 1) || (w->is_number_unsigned() && w->get<unsigned long long>() > 1))
            return std::nullopt;
    }
    UstawieniaProjektu u;
    bool ok = true;
    const auto pole = [&](const char* klucz, QString& cel) {
        const auto it = j.find(klucz);
        if (it == j.end())
            return;
        if (!it->is_string()) {
            ok = false;
            return;
        }
        cel = QString::fromStdString(it->get<std::string>());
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
    const auto j = nlohmann::json::parse(tekst.constBegin(), tekst.constEnd(), nullptr, false);
    if (!j.is_discarded() && j.is_object())
        if (const auto w = j.find("wersja"); w != j.end() && w->is_number_integer() && w->get<long long>() > 1)
            return QStringLiteral("plik z nowszej wersji programu");
    if (j.is_discarded())
        return QStringLiteral("to nie jest poprawny tekst JSON");
    return QStringLiteral("nieprawidłowa zawartość (potrzebny obiekt z polami tekstowymi)");
}

// Each damaged file is logged once per content, not at every workbook write.
void zalogujRaz(const QString& plik, const QString& problem)
{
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
    if (folder.isEmpty())
        return w;
    QString plik = plikUstawienProjektu(folder);
    const QString stary = staryPlikUstawienProjektu(folder);
    if (!QFileInfo(plik).isFile() && QFileInfo(stary).isFile()) {
        const bool przeniesiony = QDir(folder).mkpath(QStringLiteral("zalaczniki")) && QFile::copy(stary, plik) &&
                                  QFile::remove(stary);
        if (!przeniesiony)
            plik = stary;
    }
    const QFileInfo fi(plik);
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

QByteArray ustawieniaDoJson(const UstawieniaProjektu& u)
{
    nlohmann::ordered_json j;
    j["wersja"] = 1;
    j["nazwaProjektu"] = u.nazwaProjektu.toStdString();
    j["numerProjektu"] = u.numerProjektu.toStdString();
    j["wykonawca"] = u.wykonawca.toStdString();
    j["pomiaryWykonal1"] = u.pomiaryWykonal1.toStdString();
    j["pomiaryWykonal2"] = u.pomiaryWykonal2.toStdString();
    j["miernikLux"] = u.miernikLux.toStdString();
    j["miernikIpz"] = u.miernikIpz.toStdString();
    j["miernikRcd"] = u.miernikRcd.toStdString();
    j["miernikRizo"] = u.miernikRizo.toStdString();
    j["miernikRez"] = u.miernikRez.toStdString();
    return QByteArray::fromStdString(j.dump(2));
}

bool zapiszUstawieniaProjektu(const QString& folder, const UstawieniaProjektu& u)
{
    if (folder.isEmpty() || !QDir(folder).mkpath(QStringLiteral("zalaczniki")))
        return false;
    const QByteArray tekst = ustawieniaDoJson(u);
    QFile f(plikUstawienProjektu(folder));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool zapisany = f.write(tekst) == tekst.size() && f.flush();
    f.close();
    return zapisany && f.error() == QFileDevice::NoError;
}
