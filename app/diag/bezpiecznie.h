#pragma once
// Guards for steps whose failure must not break the screen that runs them.

#include <QString>

#include <functional>

namespace bezpiecznie {

// Runs the action; a failure is logged as "MODUL <name>" and reported as false.
bool zabezpiecz(const QString& nazwa, const std::function<void()>& akcja);
// Logs "checkpoint: <name>" and " (<detail>)" when a detail is given.
void checkpoint(const QString& nazwa, const QString& szczegol = {});

} // namespace bezpiecznie
