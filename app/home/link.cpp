/*
 * Reads the maker's site address and the release address from the preferences and tests each with
 * the web-address check. A missing or failing site falls back to the built-in site, and the
 * release file and download page are derived from it. The same check guards opening an address, so
 * only absolute http or https addresses with a host reach the desktop handler.
 */
#include "app/home/link.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

bool czyAdresWWW(const QString& adres)
{
    const QString t = adres.trimmed();
    // Surrounding whitespace makes the address fail instead of being trimmed away, and an empty
    // string fails here too.
    if (t.isEmpty() || t != adres)
        return false;
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return false;
    const QString schemat = url.scheme().toLower();
    return (schemat == QLatin1String("http") || schemat == QLatin1String("https")) && !url.host().isEmpty();
}

namespace {
QString zUstawien(const char* klucz)
{
    const QSettings ustawienia(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    return ustawienia.value(QLatin1String(klucz)).toString().trimmed();
}
} // namespace

QString stronaProducenta()
{
    QString strona = zUstawien(kPrefStronaProducenta);
    if (!czyAdresWWW(strona))
        strona = QString::fromLatin1(kDomyslnaStronaProducenta);
    // Trailing slashes are cut so the suffixes added later give "/wersja.json" or "#pobierz" with
    // no doubled slash.
    while (strona.endsWith(QLatin1Char('/')))
        strona.chop(1);
    return strona;
}

QString nazwaStronyProducenta() { return QUrl(stronaProducenta()).host(); }

QString adresWydania()
{
    const QString adres = zUstawien(kPrefAdresWydania);
    // The release preference is used as is when valid; otherwise the address is derived from the
    // site, which has already fallen back if needed.
    if (czyAdresWWW(adres))
        return adres;
    return stronaProducenta() + QStringLiteral("/wersja.json");
}

QString stronaPobierania() { return stronaProducenta() + QStringLiteral("#pobierz"); }

bool otworzStrone(const QString& adres)
{
    // Only web addresses reach the handler: a release file could name any other scheme.
    if (!czyAdresWWW(adres))
        return false;
    try {
        return QDesktopServices::openUrl(QUrl(adres, QUrl::StrictMode));
    } catch (...) {
        return false;
    }
}
