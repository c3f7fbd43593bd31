#pragma once
// Where the meter's channels join the engine: the window takes over the task queue and the
// crash handler is installed. Unregistration releases the queue with the window.

#include "runner/task_queue.h"

namespace engine {
class Engine;
}

namespace runner {

// Called once the engine runs, after the platform plug-ins; only the first call has an effect
// until unregistration.
void registerMeter(engine::Engine* engine, TaskQueue::WakeUp wakeUp);
// Called when the window is destroyed: forgets the window and discards queued tasks.
void unregisterMeter();

} // namespace runner
