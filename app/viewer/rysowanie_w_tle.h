#pragma once
// One picture of a page at a time drawn away from the UI thread, for the layers that keep a
// page's picture (obrazy_stron.h) and show one of another zoom stretched meanwhile.

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

// Puts the calling worker thread below the UI thread's priority.
void obnizPriorytetWatku();

// The work runs on a thread of its own, niced; its result is handed back on the thread that
// ordered it, through that thread's event loop.
template <typename T>
class RysowanieWTle {
public:
    RysowanieWTle() { pula_.setMaxThreadCount(1); }
    ~RysowanieWTle()
    {
        // The worker paints with the application's fonts; it must finish before they go away.
        if (obserwator_) {
            obserwator_->waitForFinished();
            delete obserwator_;
        }
    }
    RysowanieWTle(const RysowanieWTle&) = delete;
    RysowanieWTle& operator=(const RysowanieWTle&) = delete;

    bool pracuje() const { return obserwator_ != nullptr; }

    // Starts `praca` unless a picture is being drawn already (then false); `gotowe` gets the
    // result. `praca` must read only its own copies.
    bool zlec(std::function<T()> praca, std::function<void(T&&)> gotowe)
    {
        if (obserwator_)
            return false;
        auto* obserwator = new QFutureWatcher<T>;
        obserwator_ = obserwator;
        gotowe_ = std::move(gotowe);
        QObject::connect(obserwator, &QFutureWatcherBase::finished, obserwator, [this, obserwator] {
            // A job already taken by czekaj() is not taken twice.
            if (obserwator_ == obserwator)
                przyjmij();
        });
        obserwator->setFuture(QtConcurrent::run(&pula_, [praca = std::move(praca)] {
            obnizPriorytetWatku();
            return praca();
        }));
        return true;
    }

    // Blocks until the picture being drawn is done and hands it over (tests, benchmarks).
    void czekaj()
    {
        if (!obserwator_)
            return;
        obserwator_->waitForFinished();
        przyjmij();
    }

private:
    void przyjmij()
    {
        QFutureWatcher<T>* o = obserwator_;
        obserwator_ = nullptr;
        T wynik = o->result();
        // Let go once its signal has reached every receiver: this may run inside it.
        o->disconnect();
        o->deleteLater();
        const std::function<void(T&&)> g = std::move(gotowe_);
        gotowe_ = nullptr;
        if (g)
            g(std::move(wynik));
    }

    QThreadPool pula_;
    QFutureWatcher<T>* obserwator_ = nullptr;
    std::function<void(T&&)> gotowe_;
};
