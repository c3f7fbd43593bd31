#pragma once
// Suppresses a second activation of the same control within a per-key gap.

#include <QHash>
#include <QString>

#include <functional>

class TapGuard {
public:
    using Zegar = std::function<qint64()>;  // milliseconds, monotonic

    TapGuard();
    explicit TapGuard(Zegar zegar);

    // True (and the time is recorded) unless `key` was allowed less than `gapMs` ago; a refused
    // call records nothing, so a burst of taps does not stretch the gap.
    bool allow(const QString& key, int gapMs = kDomyslnaPrzerwaMs);

    static constexpr int kDomyslnaPrzerwaMs = 600;

private:
    Zegar zegar_;
    QHash<QString, qint64> ostatnie_;
};
