/*
 * Installs the platform crash handler at most once per process, even under concurrent calls, and
 * logs whether installation succeeded.
 */
#include "runner/crash_handler.h"

#include "runner/native_log.h"

#include <mutex>

namespace runner {

void installCrashHandlerOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        nativeLog(installCrashHandler() ? "crash: VEH zainstalowany" : "crash: VEH NIE zainstalowany");
    });
}

} // namespace runner
