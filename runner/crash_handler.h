#pragma once
// Last-chance handler for memory access faults: writes what it learns into the native log
// and lets the fault go on (the process still dies as it would have).

#include <cstdint>

namespace runner {

// Installs the handler for the whole process; true on success. Call once per process.
bool installCrashHandler();

// Installs once per process and logs "crash: VEH zainstalowany" or "crash: VEH NIE zainstalowany".
void installCrashHandlerOnce();

} // namespace runner
