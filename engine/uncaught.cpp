/*
 * Holds one process-wide handler behind a mutex. reportUncaught copies it under the lock and calls
 * it outside, so the handler may call setUncaughtHandler without deadlock. If there is no handler,
 * or it throws, the text goes to standard error.
 */
#include "engine/uncaught.h"

#include <QMutex>

#include <cstdio>

namespace engine {
namespace {
QMutex& mutex()
{
    static QMutex m;
    return m;
}
UncaughtHandler& handler()
{
    static UncaughtHandler h;
    return h;
}
} // namespace

void setUncaughtHandler(UncaughtHandler h)
{
    QMutexLocker lock(&mutex());
    handler() = std::move(h);
}

void reportUncaught(const QString& typ, const QString& tresc)
{
    UncaughtHandler h;
    {
        QMutexLocker lock(&mutex());
        h = handler();
    }
    try {
        if (h) {
            h(typ, tresc);
            return;
        }
    } catch (...) {
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(typ), qPrintable(tresc));
}

} // namespace engine
