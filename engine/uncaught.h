#pragma once
// Errors that escape the application's event handlers reach the engine here; the application
// installs one handler (its log) and the platform side reports what it caught.

#include <QString>

#include <functional>

namespace engine {

// typ: the error's type and where it was caught; tresc: its message.
using UncaughtHandler = std::function<void(const QString& typ, const QString& tresc)>;

void setUncaughtHandler(UncaughtHandler handler);
// Hands the error to the installed handler; without one it is printed to standard error.
// Never throws.
void reportUncaught(const QString& typ, const QString& tresc);

} // namespace engine
