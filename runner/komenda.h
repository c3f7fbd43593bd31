#pragma once
// Headless run: the program's arguments go to the application's command entry.

#include <QStringList>

namespace runner {

// The application library exports this C function; its result is the exit code.
using AppCommand = int (*)(const QStringList* arguments);
inline constexpr const char* kAppCommandSymbol = "kelvaro_app_command";

// Picks the offscreen platform when there is no display, starts the application object, loads
// the application library and runs the command. Exit code 1 with a Polish message when the
// library or its command entry is missing.
int uruchomKomende(int& argc, char** argv, const QStringList& argumenty);

} // namespace runner
