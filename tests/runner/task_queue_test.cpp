/*
 * Exercises a queue that takes tasks from any thread and runs them on the thread that calls drain.
 * Each post calls the window's wake-up function, and the task waits until a drain runs it in
 * posting order; a throwing task is logged and the drain goes on. Without a window a post fails
 * and the task is destroyed, while a refused wake-up keeps the task. Clearing the window discards
 * queued tasks and later posts, and the last test requires that no wake-up starts after
 * clearWindow returns. Every test begins with an empty log file.
 */
#include "runner/task_queue.h"

#include "log_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using runner::TaskQueue;
using runner_test::countContaining;
using runner_test::readFile;

const std::string& folder = runner_test::logFolder();

class TaskQueueTest : public ::testing::Test {
protected:
    void SetUp() override { runner_test::clearLog(); }
    std::string log() const { return readFile(runner_test::logPath()); }

    TaskQueue queue;
    std::atomic<int> wakeUps{0};
    // The returned wake-up counts its calls and always accepts, so posts made with it are expected
    // to return true.
    TaskQueue::WakeUp countingWakeUp()
    {
        return [this] {
            ++wakeUps;
            return true;
        };
    }
};

TEST_F(TaskQueueTest, RunsTasksInPostingOrderInOneDrain)
{
    queue.setWindow(countingWakeUp());
    std::vector<int> ran;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(queue.post([&ran, i] { ran.push_back(i); }));
    // One wake-up per post, not one per batch.
    EXPECT_EQ(wakeUps.load(), 5);
    EXPECT_TRUE(ran.empty()) << "tasks run only when the window drains";
    queue.drain();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(TaskQueueTest, ThrowingTasksAreLoggedAndTheDrainGoesOn)
{
    queue.setWindow(countingWakeUp());
    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.post([] { throw std::runtime_error("port zniknął"); });
    queue.post([] { throw 42; });
    queue.post([&] { ran.push_back(2); });
    queue.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    const std::string text = log();
    // A std::exception is logged with its message and any other thrown value as an unknown type,
    // each exactly once.
    EXPECT_EQ(countContaining(text, "[INFO] miernik: WYJĄTEK w zadanie platformy: port zniknął\r\n"), 1) << text;
    EXPECT_EQ(countContaining(text, "[INFO] miernik: WYJĄTEK w zadanie platformy (nieznany typ)\r\n"), 1) << text;
}

TEST_F(TaskQueueTest, TaskPostedFromAWorkerWhileDrainingRunsInTheSameDrain)
{
    queue.setWindow(countingWakeUp());
    std::vector<std::string> ran;
    queue.post([&] {
        ran.push_back("pierwsze");
        // The worker posts while this drain is running; posting must not wait for this task.
        std::thread worker([&] { queue.post([&] { ran.push_back("z wątku"); }); });
        worker.join();
    });
    queue.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"pierwsze", "z wątku"}));
    // Two wake-ups: one for each post, including the one the worker made during the drain.
    EXPECT_EQ(wakeUps.load(), 2);
}

TEST_F(TaskQueueTest, WorkersPostingWhileTheUiThreadDrainsLoseNothing)
{
    std::mutex m;
    std::condition_variable woken;
    // Stands in for the window's message loop, so the main thread can sleep until some post
    // signals it.
    int pendingWakeUps = 0;
    queue.setWindow([&] {
        std::lock_guard lock(m);
        ++pendingWakeUps;
        woken.notify_one();
        return true;
    });
    constexpr int kWorkers = 3, kEach = 400;
    std::vector<std::vector<int>> seen(kWorkers);   // touched only by the draining thread
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i)
                queue.post([&seen, w, i] { seen[w].push_back(i); });
        });
    int total = 0;
    while (total < kWorkers * kEach) {
        std::unique_lock lock(m);
        woken.wait(lock, [&] { return pendingWakeUps > 0; });
        // Reset before draining: a post that lands during the drain raises the count again, so the
        // loop never sleeps while a task is waiting.
        pendingWakeUps = 0;
        lock.unlock();
        queue.drain();
        total = 0;
        for (const auto& s : seen)
            total += static_cast<int>(s.size());
    }
    for (auto& t : workers)
        t.join();
    for (int w = 0; w < kWorkers; ++w) {
        ASSERT_EQ(seen[w].size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(seen[w][i], i) << "worker " << w << " tasks out of order";
    }
}

TEST_F(TaskQueueTest, WithoutAWindowTheTaskIsDroppedAndLogged)
{
    auto token = std::make_shared<int>(7);
    bool ran = false;
    EXPECT_FALSE(queue.post([token, &ran] { ran = true; }));
    // A count of 1 means the queue kept no copy of the task's captures.
    EXPECT_EQ(token.use_count(), 1) << "the dropped task must be destroyed";
    EXPECT_EQ(queue.pending(), 0u);
    queue.drain();
    EXPECT_FALSE(ran);
    EXPECT_EQ(countContaining(log(), "[INFO] miernik: kolejka: brak okna, zadanie odrzucone\r\n"), 1);
}

TEST_F(TaskQueueTest, RefusedWakeUpKeepsTheTaskForTheNextDrain)
{
    queue.setWindow([] { return false; });
    bool ran = false;
    // The post reports failure, yet the task stays pending and the refusal is logged.
    EXPECT_FALSE(queue.post([&] { ran = true; }));
    EXPECT_EQ(queue.pending(), 1u);
    EXPECT_EQ(countContaining(log(), "[INFO] miernik: kolejka: PostMessage odrzucony\r\n"), 1);
    queue.drain();
    EXPECT_TRUE(ran);
}

TEST_F(TaskQueueTest, ClearingTheWindowDiscardsQueuedTasksAndLaterPosts)
{
    queue.setWindow(countingWakeUp());
    auto token = std::make_shared<int>(1);
    bool ran = false;
    queue.post([token, &ran] { ran = true; });
    queue.clearWindow();
    // clearWindow destroyed the queued task along with its captures.
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(queue.pending(), 0u);
    EXPECT_FALSE(queue.post([&] { ran = true; }));
    queue.drain();
    EXPECT_FALSE(ran);
}

TEST_F(TaskQueueTest, NoWakeUpReachesAWindowAfterItsUnregistration)
{
    std::atomic<bool> destroyed{false};
    std::atomic<int> lateWakeUps{0};
    std::atomic<bool> stop{false};
    // Counts any wake-up that checks `destroyed` after clearWindow has returned, which is when the
    // flag is set.
    queue.setWindow([&] {
        std::this_thread::yield();   // widens the gap between taking the window and posting
        if (destroyed.load())
            ++lateWakeUps;
        return true;
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&] {
            while (!stop.load())
                queue.post([] {});
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.clearWindow();
    destroyed = true;   // the window object would be gone from here on
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto& t : workers)
        t.join();
    // Zero late calls requires that clearWindow does not return while a wake-up on the old window
    // can still begin.
    EXPECT_EQ(lateWakeUps.load(), 0);
}

} // namespace
