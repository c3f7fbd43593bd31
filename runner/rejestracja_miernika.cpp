/*
 * Keeps the one process-wide meter behind registerMeter and unregisterMeter. Registration binds
 * the task queue's wake-up, installs the crash handler, then creates and connects the meter.
 * Unregistration disconnects the meter before the queue drops its window and tasks.
 */
#include "runner/rejestracja_miernika.h"

#include "engine/engine.h"
#include "runner/crash_handler.h"
#include "runner/miernik/miernik.h"
#include "runner/native_log.h"

namespace runner {
namespace {
// UI thread only.
std::shared_ptr<Miernik>& globalnyMiernik()
{
    static std::shared_ptr<Miernik> miernik;
    return miernik;
}
} // namespace

void registerMeter(engine::Engine* engine, TaskQueue::WakeUp wakeUp)
{
    if (!engine)
        return;
    registerMeter(engine->platform(), std::move(wakeUp));
}

void registerMeter(engine::Endpoint platform, TaskQueue::WakeUp wakeUp)
{
    // A second call while a meter exists, or a platform without a messenger, does nothing.
    if (globalnyMiernik() || !platform.messenger())
        return;
    nativeLog("rejestracja: start");
    // The wake-up is bound before the meter exists, so tasks posted during podlacz are not
    // rejected.
    taskQueue().setWindow(std::move(wakeUp));
    installCrashHandlerOnce();
    globalnyMiernik() = Miernik::utworz(platform);
    globalnyMiernik()->podlacz();
}

void unregisterMeter()
{
    // The global is cleared before odlacz, so registeredMeter already returns null while the meter
    // disconnects.
    if (auto miernik = std::exchange(globalnyMiernik(), nullptr))
        miernik->odlacz();
    taskQueue().clearWindow();
}

std::shared_ptr<Miernik> registeredMeter() { return globalnyMiernik(); }

} // namespace runner
