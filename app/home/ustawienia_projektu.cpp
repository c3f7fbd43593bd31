#include "app/home/ustawienia_projektu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

std::optional<UstawieniaProjektu> wczytajUstawieniaProjektu(const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    QString plik = plikUstawienProjektu(folder);
    const QString stary = staryPlikUstawienProjektu(folder);
    if (!QFileInfo(plik).isFile() && QFileInfo(stary).isFile()) {
        const bool przeniesiony = QDir(folder).mkpath(QStringLiteral("zalaczniki")) && QFile::copy(stary, plik) &&
                                  QFile::remove(stary);
        if (!przeniesiony)
            plik = stary;
    }
    QFile f(plik);
    if (!QFileInfo(plik).isFile() || f.size() > maksRozmiar || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray tekst = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return ustawieniaZJson(tekst);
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
