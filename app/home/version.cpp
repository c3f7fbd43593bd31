/*
 * Gives the version to show and the menu text, using a dash for an empty version.
 */
#include "app/home/version.h"

QString wersjaDoPokazania() { return wersjaProgramu(); }

QString wersjaMenuTekst(const QString& wersja)
{
    if (wersja.isEmpty())
        return QStringLiteral("Wersja programu: —");
    return wersja.at(0).isDigit() ? QStringLiteral("Wersja programu: ") + wersja : wersja;
}
