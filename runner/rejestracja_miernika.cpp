#include "runner/rejestracja_miernika.h"

#include "runner/crash_handler.h"
#include "runner/native_log.h"

#include <atomic>

namespace runner {
namespace {
std::atomic<bool> registered{false};
}

void registerMeter(engine::Engine* engine, TaskQueue::WakeUp wakeUp)
{
    if (!engine || registered.exchange(true))
        return;
    nativeLog("rejestracja: start");
    taskQueue().setWindow(std::move(wakeUp));
    installCrashHandlerOnce();
}

void unregisterMeter()
{
    if (!registered.exchange(false))
        return;
    taskQueue().clearWindow();
}

} // namespace runner
