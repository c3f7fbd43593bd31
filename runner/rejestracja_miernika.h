#pragma once
// Where the meter's channels join the engine: the window takes over the task queue, the crash
// handler is installed and the meter's channels are served. Unregistration stops the meter,
// removes the channels and releases the queue with the window.

#include "engine/messenger.h"
#include "runner/task_queue.h"

#include <memory>

namespace engine {
class Engine;
}

namespace runner {

class Miernik;

// Called once the engine runs, after the platform plug-ins; only the first call has an effect
// until unregistration.
void registerMeter(engine::Engine* engine, TaskQueue::WakeUp wakeUp);
// The same on a bare platform endpoint (tests drive the channels without a window).
void registerMeter(engine::Endpoint platform, TaskQueue::WakeUp wakeUp);
// Called when the window is destroyed: stops the meter, forgets the window and discards
// queued tasks.
void unregisterMeter();

// The registered meter, or none.
std::shared_ptr<Miernik> registeredMeter();

} // namespace runner
