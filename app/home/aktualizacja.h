#pragma once
// The update check: the release information on the maker's site, version comparison and the
// texts derived from a release. Nothing is ever downloaded or installed here.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Limits of one fetch: each step (connecting and sending, reading the body) in milliseconds,
// and the largest body taken (the release file is a few hundred bytes).
inline constexpr int kLimitKrokuMs = 6000;
inline constexpr qint64 kMaksRozmiarWydania = 1024 * 1024;

struct Wydanie {
    QString wersja;
    QString apk;
    std::optional<qint64> bajty;
    QString data;
    QString plikInstalatora;
    QString plikPortable;
    std::optional<qint64> bajtyInstalatora;
    std::optional<qint64> bajtyPortable;

    // Full addresses of the packages on the given site (default: the maker's); empty when unknown.
    QString adresInstalatora(const QString& strona = {}) const;
    QString adresPortable(const QString& strona = {}) const;
    // The date as "7 marca 2026", or the text unchanged.
    QString dataEtykieta() const;
    // Sizes as "12,5 MB"; empty when unknown.
    QString rozmiarMb() const;
    QString rozmiarInstalatoraMb() const;
    QString rozmiarPortableMb() const;
};

// The release from the bytes of the release file: strict UTF-8, a JSON object with non-empty
// "wersja" and "apk". None otherwise.
std::optional<Wydanie> wydanieZTekstu(const QByteArray& tresc);

// One GET of `adres` (default: the release address); `gotowe` gets the release or none, once,
// on the UI thread, unless `kontekst` has gone by then. Never fails.
void pobierzWydanie(QObject* kontekst, std::function<void(std::optional<Wydanie>)> gotowe,
                    const QString& adres = {}, int limitKrokuMs = kLimitKrokuMs);

// True when the release version is newer than the own one.
bool czyNowsza(const QString& wydana, const QString& wlasna);

// True when the program was installed by its installer ("unins000.exe" beside the program).
bool programZInstalatora(const QString& folderProgramu = {});

// The address to open for an update: the package fitting the installation, the other one,
// else the download page.
QString celAktualizacji(const Wydanie& wydanie, bool zInstalatora, const QString& strona = {});

// A "plik" value as a full address on the site; empty for an empty value.
QString adresPliku(const QString& plik, const QString& strona);

// Bytes as "12,5 MB" (MiB, one decimal, decimal comma).
QString rozmiarTekst(qint64 bajty);

// "2026-03-07" as "7 marca 2026"; any other text unchanged.
QString dataEtykieta(const QString& data);
