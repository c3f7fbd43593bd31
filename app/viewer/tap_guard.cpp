/*
 * Remembers, per key, when the last activation was allowed and refuses another inside the gap; the
 * clock can be injected for tests.
 */
#include "app/viewer/tap_guard.h"

#include <QElapsedTimer>

namespace {
qint64 teraz()
{
    // Started on first use, so the default clock counts milliseconds from then and is shared by
    // every guard.
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}
} // namespace

TapGuard::TapGuard() : zegar_(teraz) {}

TapGuard::TapGuard(Zegar zegar) : zegar_(std::move(zegar)) {}

bool TapGuard::allow(const QString& key, int gapMs)
{
    const qint64 now = zegar_();
    const auto it = ostatnie_.constFind(key);
    // Strict comparison: allowed at 1000 with a 600 gap, 1599 is refused and 1600 passes.
    if (it != ostatnie_.constEnd() && now - it.value() < gapMs)
        return false;
    ostatnie_.insert(key, now);
    return true;
}
