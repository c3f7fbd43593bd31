// The task queue's wake-up through the Qt event loop, with a real worker thread.
#include "runner/okno_natywne.h"
#include "runner/task_queue.h"

#include "host_app.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Takes the place of the native window: the wake-up event posted to it makes it drain the queue on
// the thread that runs the event loop.
class Drains : public QObject {
public:
    runner::TaskQueue* queue = nullptr;
    int wakeUps = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != static_cast<QEvent::Type>(runner::kWakeEventType))
            return QObject::event(e);
        ++wakeUps;
        queue->drain();
        return true;
    }
};

TEST(KolejkaQt, WorkerTasksRunOnTheUiThreadAfterTheWakeUp)
{
    runner_test::hostApp();
    runner::TaskQueue queue;
    Drains window;
    window.queue = &queue;
    // postWakeUp takes its target as an integer, here the QObject's address.
    const auto handle = reinterpret_cast<std::uintptr_t>(static_cast<QObject*>(&window));
    queue.setWindow([handle] { return runner::postWakeUp(handle); });

    const auto ui = std::this_thread::get_id();
    constexpr int kTasks = 50;
    int ran = 0;
    bool allOnUi = true;
    QEventLoop loop;
    // Tasks are posted from a second thread, yet each one must still run on the UI thread.
    std::thread worker([&] {
        for (int i = 0; i < kTasks; ++i)
            queue.post([&] {
                allOnUi = allOnUi && std::this_thread::get_id() == ui;
                if (++ran == kTasks)
                    loop.quit();
            });
    });
    // If a wake-up is lost, this ends the loop after 10 s, so the test fails on its counts instead
    // of hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_EQ(ran, kTasks);
    EXPECT_TRUE(allOnUi);
    // Several posts may be served by one drain, so the test requires only at least one wake-up.
    EXPECT_GE(window.wakeUps, 1);
    // Detached before the window and the queue go out of scope.
    queue.clearWindow();
}

TEST(KolejkaQt, WakeUpWithoutATargetIsRefused)
{
    runner_test::hostApp();
    // A zero handle names no target, so nothing is posted.
    EXPECT_FALSE(runner::postWakeUp(0));
}

} // namespace
