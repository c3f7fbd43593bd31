#pragma once
// Shared by the meter's tests and benchmarks: a stand-in window that drains the task queue on
// its wake-up, the simulated meter serving on a thread of its own, and waiting on the event loop.

#include "runner/okno_natywne.h"
#include "runner/task_queue.h"
#include "tools/sonel_symulator/symulator.h"

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace miernik_test {

class OknoKolejki : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != static_cast<QEvent::Type>(runner::kWakeEventType))
            return QObject::event(e);
        runner::taskQueue().drain();
        return true;
    }
    runner::TaskQueue::WakeUp budzenie()
    {
        return [this] { return runner::postWakeUp(reinterpret_cast<std::uintptr_t>(static_cast<QObject*>(this))); };
    }
};

// The simulator on its own thread until the object goes; `nadpisz` names its port in
// KELVARO_MIERNIK_PORT.
class SymulatorWTle {
public:
    explicit SymulatorWTle(sonel_symulator::Ustawienia u = {}, bool nadpisz = true)
    {
        std::string blad;
        otwarty = sym.otworz(blad);
        sym.ustaw(u);
        if (otwarty && nadpisz)
            ::setenv("KELVARO_MIERNIK_PORT", sym.sciezka().c_str(), 1);
        watek_ = std::thread([this] { sym.obsluguj(stop_); });
    }
    ~SymulatorWTle()
    {
        stop_ = true;
        watek_.join();
    }
    sonel_symulator::Symulator sym;
    bool otwarty = false;

private:
    std::atomic<bool> stop_{false};
    std::thread watek_;
};

// Runs the event loop until the condition holds; the bound only keeps a broken run finite.
inline bool czekajNa(const std::function<bool()>& warunek, int maxMs = 20000)
{
    QEventLoop petla;
    QTimer co;
    QObject::connect(&co, &QTimer::timeout, &petla, [&] {
        if (warunek())
            petla.quit();
    });
    co.start(5);
    QTimer::singleShot(maxMs, &petla, &QEventLoop::quit);
    if (!warunek())
        petla.exec();
    return warunek();
}

} // namespace miernik_test
