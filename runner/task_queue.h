#pragma once
// Hands work from native worker threads to the UI thread: a mutex-guarded FIFO that the main
// window drains when its wake-up arrives. Only the UI thread may use the engine's messenger.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace runner {

class TaskQueue {
public:
    using Task = std::function<void()>;
    // Wakes the window's UI thread; false when the system refused the wake-up.
    using WakeUp = std::function<bool()>;

    // The window that drains the queue (meter registration).
    void setWindow(WakeUp wakeUp);
    // Forgets the window and discards every queued task (meter unregistration).
    void clearWindow();

    // Any thread. Queues the task and wakes the window; without a window the task is dropped.
    // Returns whether the wake-up was posted.
    bool post(Task task);
    // UI thread, on the wake-up: runs tasks until the queue is empty, each outside the lock.
    void drain();

    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    WakeUp wakeUp_;
    std::deque<Task> tasks_;
};

// The process's queue.
TaskQueue& taskQueue();

} // namespace runner
