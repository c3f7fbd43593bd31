#pragma once
// The meter served to the application over two channels: requests on "kelvaro/sonel_info"
// ("stan", "start", "stop", "porty") and events on "kelvaro/sonel" ("pomiar", "brak", "blad",
// "stan"). One reader thread at most talks to the port; it reaches the UI thread only through
// the task queue, and only the UI thread touches the channels.

#include "engine/messenger.h"
#include "engine/value.h"
#include "runner/miernik/port.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace runner {

inline constexpr const char* kKanalInfo = "kelvaro/sonel_info";
inline constexpr const char* kKanalZdarzen = "kelvaro/sonel";

// The event sink of "kelvaro/sonel": success envelopes only, sent without waiting for a reply.
class Wysylka {
public:
    explicit Wysylka(engine::Endpoint endpoint) : endpoint_(endpoint) {}
    void wyslij(const engine::Value& zdarzenie) const;

private:
    engine::Endpoint endpoint_;
};

class Miernik : public std::enable_shared_from_this<Miernik> {
public:
    // Discovery is replaceable for tests of the channels without a port.
    using Odkrywanie = std::function<std::vector<sonel::WpisPortu>()>;

    // `okresMs`: the pace of the queries, the meter's second unless a benchmark asks faster.
    static std::shared_ptr<Miernik> utworz(engine::Endpoint platforma, Odkrywanie odkrywanie = {},
                                           int okresMs = sonel::kOkresMs);
    ~Miernik();
    Miernik(const Miernik&) = delete;
    Miernik& operator=(const Miernik&) = delete;

    // Installs the handlers of both channels; removes them again.
    void podlacz();
    void odlacz();

    // The requests, as the method channel answers them (UI thread).
    bool stan();
    bool start();
    void stop();
    QStringList porty();

    bool dziala() const { return running_.load(); }
    bool maWatek() const { return watek_ != nullptr; }

private:
    Miernik(engine::Endpoint platforma, Odkrywanie odkrywanie, int okresMs);

    void wywolanieZdarzen(const QByteArray& wiadomosc);
    void petla(sonel::WpisPortu wpis);
    void zlecZdarzenie(engine::Value zdarzenie);
    void zlecStan();
    bool widacPort();
    void zakonczWatek();

    engine::Endpoint endpoint_;
    Odkrywanie odkrywanie_;
    int okresMs_;
    std::mutex sinkMutex_;
    std::optional<Wysylka> sink_;
    // A thread of Qt's own, so that the serial port finds its event dispatcher there.
    std::unique_ptr<QThread> watek_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
};

namespace sonel {
// The "pomiar" map of one reading at `t` ms since the epoch.
engine::Value mapaPomiaru(const Odczyt& o, std::int64_t t);
} // namespace sonel

} // namespace runner
