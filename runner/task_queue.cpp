#include "runner/task_queue.h"

#include "runner/native_log.h"

#include <exception>
#include <string>

namespace runner {

void TaskQueue::setWindow(WakeUp wakeUp)
{
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

void TaskQueue::clearWindow()
{
    std::deque<Task> discarded;
    {
        std::lock_guard lock(mutex_);
        wakeUp_ = nullptr;
        discarded.swap(tasks_);
    }
    // Destroyed outside the lock: a task's captures may post or take other locks on the way out.
}

bool TaskQueue::post(Task task)
{
    bool posted = false;
    {
        std::unique_lock lock(mutex_);
        if (!wakeUp_) {
            nativeLog("kolejka: brak okna, zadanie odrzucone");
            lock.unlock();
            task = nullptr;
            return false;
        }
        tasks_.push_back(std::move(task));
        // Posted under the lock: once clearWindow() has returned, nothing is posted to a window
        // that is being destroyed. Posting only queues a message; it never waits for a task.
        posted = wakeUp_();
    }
    if (!posted)
        nativeLog("kolejka: PostMessage odrzucony");
    return posted;
}

void TaskQueue::drain()
{
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            if (task)
                task();
        } catch (const std::exception& e) {
            nativeLog(std::string("WYJĄTEK w zadanie platformy: ") + e.what());
        } catch (...) {
            nativeLog("WYJĄTEK w zadanie platformy (nieznany typ)");
        }
    }
}

std::size_t TaskQueue::pending() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

TaskQueue& taskQueue()
{
    static TaskQueue queue;
    return queue;
}

} // namespace runner
