#pragma once
// The maker's web addresses (preferences with one built-in default) and opening an address in
// the default browser.

#include <QString>

// Preference keys of the two addresses; unset or unusable values fall back to the default.
inline constexpr char kPrefStronaProducenta[] = "strona_producenta";
inline constexpr char kPrefAdresWydania[] = "adres_wydania";

// The one built-in default of the maker's site.
inline constexpr char kDomyslnaStronaProducenta[] = "https://kelvaro.pl";

// True for an absolute http or https address with a host.
bool czyAdresWWW(const QString& adres);

// The maker's site without a trailing "/", e.g. "https://kelvaro.pl".
QString stronaProducenta();
// The site's name as shown in texts (its host), e.g. "kelvaro.pl".
QString nazwaStronyProducenta();
// The release information: the preference, else the site + "/wersja.json".
QString adresWydania();
// The download page: the site + "#pobierz".
QString stronaPobierania();

// Hands an http or https address to the system's handler as one argument (no shell).
// Anything else is refused; false also when the handler reports failure.
bool otworzStrone(const QString& adres);
