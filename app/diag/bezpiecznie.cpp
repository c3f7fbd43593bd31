/*
 * Runs a step so that any exception it throws becomes one error log line and a false result, and
 * writes named checkpoints as info lines.
 */
#include "app/diag/bezpiecznie.h"

#include "app/diag/dziennik.h"

#include <exception>

namespace bezpiecznie {

bool zabezpiecz(const QString& nazwa, const std::function<void()>& akcja)
{
    const QString tekst = QStringLiteral("MODUL ") + nazwa;
    try {
        akcja();
        return true;
    } catch (const std::exception& e) {
        Dziennik::blad(tekst, QString::fromUtf8(e.what()));
    } catch (...) {
        Dziennik::blad(tekst, QStringLiteral("(nieznany typ)"));
    }
    return false;
}

void checkpoint(const QString& nazwa, const QString& szczegol)
{
    QString t = QStringLiteral("checkpoint: ") + nazwa;
    // Tests isNull, not isEmpty: the defaulted argument is null, so only an explicitly passed
    // empty detail adds " ()".
    if (!szczegol.isNull())
        t += QStringLiteral(" (") + szczegol + QLatin1Char(')');
    Dziennik::info(t);
}

} // namespace bezpiecznie
