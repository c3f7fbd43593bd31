/*
 * Connects a Sonel light meter on a serial port to the engine. An info method channel answers
 * stan, start, stop and porty, and listen/cancel calls on an event channel attach and detach a
 * sink. start() opens the first discovered port on a QThread that runs sonel::PetlaOdczytu, and
 * readings, gaps and errors become value maps. Every event is posted to the task queue and sent
 * there under sinkMutex_ only while a sink is attached. The handlers, the thread and the queued
 * tasks hold references from shared_from_this, so a Miernik must be owned by a shared_ptr.
 */
#include "runner/miernik/miernik.h"

#include "engine/channels.h"
#include "engine/codec.h"
#include "runner/native_log.h"
#include "runner/task_queue.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace runner {
namespace {

using engine::Value;
using engine::ValueMap;

// Wall-clock milliseconds since the Unix epoch, stamped on measurement and gap events; the read
// loop's own timing uses the steady clock below instead.
std::int64_t terazEpoka()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Clock handed to the read loop. teraz() gives monotonic milliseconds from an arbitrary origin,
// good for intervals but not for timestamps; czekaj() blocks the calling thread.
class ZegarSystemowy final : public sonel::Zegar {
public:
    std::int64_t teraz() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void czekaj(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Builds an engine map value from the pairs in the given order; a repeated key adds a second entry
// rather than replacing the first.
Value mapa(std::initializer_list<std::pair<const char*, Value>> pola)
{
    ValueMap m;
    for (const auto& [k, v] : pola)
        m.emplace_back(Value(k), v);
    return Value(std::move(m));
}

// Runs a step; a failure is logged with the step's name instead of reaching the caller.
template <typename F> bool straznik(const char* nazwa, F&& krok)
{
    try {
        krok();
        return true;
    } catch (const std::exception& e) {
        nativeLog(std::string("WYJĄTEK w ") + nazwa + ": " + e.what());
    } catch (...) {
        nativeLog(std::string("WYJĄTEK w ") + nazwa + " (nieznany typ)");
    }
    // False means the step threw; callers still reply with whatever value the step left behind.
    return false;
}

} // namespace

namespace sonel {
// The time is cast to int64_t so the Value holds a 64-bit integer, and the range string is
// converted from std::string.
Value mapaPomiaru(const Odczyt& o, std::int64_t t)
{
    return mapa({{"typ", "pomiar"},
                 {"lux", o.lux},
                 {"raw", o.raw},
                 {"kod", o.kod},
                 {"zakres", QString::fromStdString(o.zakres)},
                 {"ol", o.ol},
                 {"nr", o.nr},
                 {"t", Value(static_cast<int64_t>(t))}});
}
} // namespace sonel

void Wysylka::wyslij(const Value& zdarzenie) const
{
    endpoint_.send(QString::fromLatin1(kKanalZdarzen), engine::MethodCodec::encodeSuccessEnvelope(zdarzenie));
}

// Creating through this factory gives every Miernik a shared_ptr owner, which podlacz, start and
// the posted tasks need for shared_from_this.
std::shared_ptr<Miernik> Miernik::utworz(engine::Endpoint platforma, Odkrywanie odkrywanie, int okresMs)
{
    return std::shared_ptr<Miernik>(new Miernik(platforma, std::move(odkrywanie), okresMs));
}

// Without a discovery function, sonel::znajdzPorty is used.
Miernik::Miernik(engine::Endpoint platforma, Odkrywanie odkrywanie, int okresMs)
    : endpoint_(platforma), odkrywanie_(odkrywanie ? std::move(odkrywanie) : Odkrywanie(&sonel::znajdzPorty)),
      okresMs_(okresMs)
{
}

Miernik::~Miernik()
{
    // The last reference may be dropped by the reader thread's own lambda; zakonczWatek then takes
    // its same-thread branch instead of waiting on itself.
    stopRequested_ = true;
    zakonczWatek();
}

void Miernik::zakonczWatek()
{
    if (!watek_)
        return;
    // The reader thread cannot wait for itself, so the QThread object is released and deleted via
    // deleteLater once it emits finished.
    if (QThread::currentThread() == watek_.get()) {
        // Asked on the reader thread itself: it ends on its own and is deleted after that.
        QThread* t = watek_.release();
        QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
        return;
    }
    // From any other thread, block until the run ends, then delete the thread object.
    watek_->wait();
    watek_.reset();
}

void Miernik::podlacz()
{
    // The event handler keeps only a weak reference, so a registered handler does not keep the
    // meter alive; once the meter is gone, calls are still answered but ignored.
    std::weak_ptr<Miernik> slaby = weak_from_this();
    straznik("rejestracja kanału zdarzeń", [&] {
        endpoint_.setHandler(QString::fromLatin1(kKanalZdarzen),
                             [slaby](const QByteArray& wiadomosc, engine::BinaryMessenger::Reply reply) {
                                 if (auto m = slaby.lock())
                                     m->wywolanieZdarzen(wiadomosc);
                                 // Every call gets an empty success reply, whatever its method and
                                 // even when it was malformed.
                                 if (reply)
                                     reply(engine::MethodCodec::encodeSuccessEnvelope(Value()));
                             });
        nativeLog("kanał zdarzeń: zarejestrowany");
    });

    // The info handler holds a strong reference, keeping the meter alive until that handler is
    // replaced in odlacz.
    auto self = shared_from_this();
    engine::MethodChannel(endpoint_, QString::fromLatin1(kKanalInfo))
        .setMethodCallHandler([self](const engine::MethodCall& call, std::shared_ptr<engine::MethodResult> wynik) {
            const std::string nazwa = call.method.toStdString();
            nativeLog("metoda: " + nazwa);
            if (call.method == QLatin1String("stan")) {
                bool jest = false;
                // Each branch replies even when its step threw: straznik logs the exception and
                // the reply carries the default false, or for porty the names gathered so far.
                straznik("stan", [&] { jest = self->stan(); });
                wynik->success(jest);
            } else if (call.method == QLatin1String("start")) {
                bool ok = false;
                straznik("start", [&] { ok = self->start(); });
                wynik->success(ok);
            } else if (call.method == QLatin1String("stop")) {
                straznik("stop", [&] { self->stop(); });
                wynik->success(true);
            } else if (call.method == QLatin1String("porty")) {
                engine::ValueList nazwy;
                straznik("porty", [&] {
                    const QStringList p = self->porty();
                    nativeLog("porty: widzę " + std::to_string(p.size()));
                    for (const QString& n : p)
                        nazwy.emplace_back(n);
                });
                wynik->success(Value(std::move(nazwy)));
            } else {
                wynik->notImplemented();
            }
        });
}

void Miernik::odlacz()
{
    // The thread is stopped first; clearing the sink under its mutex makes tasks still in the
    // queue skip sending.
    stop();
    endpoint_.setHandler(QString::fromLatin1(kKanalZdarzen), {});
    {
        std::lock_guard lock(sinkMutex_);
        sink_.reset();
    }
    engine::MethodChannel(endpoint_, QString::fromLatin1(kKanalInfo)).setMethodCallHandler({});
}

void Miernik::wywolanieZdarzen(const QByteArray& wiadomosc)
{
    nativeLog("kanał: wywołanie odebrane");
    engine::MethodCall call;
    try {
        // A malformed message is logged and dropped.
        call = engine::MethodCodec::decodeMethodCall(wiadomosc);
    } catch (const std::exception& e) {
        nativeLog(std::string("WYJĄTEK w kanał: ") + e.what());
        return;
    }
    nativeLog("kanał: metoda " + call.method.toStdString());
    // listen replaces any earlier sink and queues a state event, so the new listener learns at
    // once whether a port is visible; cancel detaches the sink and also stops reading.
    if (call.method == QLatin1String("listen")) {
        Wysylka nowa(endpoint_);
        nativeLog("listen: przypinam sink");
        {
            std::lock_guard lock(sinkMutex_);
            sink_ = nowa;
        }
        nativeLog("listen: sink przypięty");
        zlecStan();
        nativeLog("listen: stan zamówiony");
    } else if (call.method == QLatin1String("cancel")) {
        nativeLog("cancel: odpinam sink");
        {
            std::lock_guard lock(sinkMutex_);
            sink_.reset();
        }
        stop();
        nativeLog("cancel: odpięte");
    }
}

// Runs discovery on every call; no port list is cached.
bool Miernik::widacPort() { return !odkrywanie_().empty(); }

bool Miernik::stan() { return widacPort(); }

QStringList Miernik::porty()
{
    QStringList nazwy;
    for (const auto& w : odkrywanie_())
        nazwy << QString::fromStdString(w.nazwa);
    return nazwy;
}

bool Miernik::start()
{
    nativeLog("start: wejście");
    // A second start while running succeeds without creating a new thread.
    if (running_.load()) {
        nativeLog("start: już działa");
        return true;
    }
    // A thread whose run already ended, with running_ cleared, is still joined and deleted here
    // before a new one is made.
    zakonczWatek();
    const auto porty = odkrywanie_();
    nativeLog("start: portów=" + std::to_string(porty.size()));
    // With no port, an error event and a state event are queued whether or not anyone listens;
    // otherwise only the first discovered port is used.
    if (porty.empty()) {
        zlecZdarzenie(mapa({{"typ", "blad"}, {"tekst", QStringLiteral("Nie widzę miernika Sonel na USB")}}));
        zlecStan();
        return false;
    }
    // The flags are set before the thread starts, so the loop never begins with a stop request
    // left over from an earlier stop().
    stopRequested_ = false;
    running_ = true;
    // The thread's reference goes when its run ends, not when the thread object does.
    watek_.reset(QThread::create([self = shared_from_this(), wpis = porty.front()]() mutable {
        const std::shared_ptr<Miernik> ja = std::move(self);
        ja->petla(wpis);
    }));
    watek_->setObjectName(QStringLiteral("miernik"));
    watek_->start();
    nativeLog("start: wątek uruchomiony");
    return true;
}

void Miernik::stop()
{
    // Harmless when no thread exists, since zakonczWatek returns early; running_ is cleared only
    // after the thread has been joined or released.
    stopRequested_.exchange(true);
    zakonczWatek();
    running_.exchange(false);
}

// Runs on the reader thread: it opens the port and runs the loop until stopRequested_ is set or
// the loop returns, then closes the port, clears running_ and queues a final state event.
void Miernik::petla(sonel::WpisPortu wpis)
{
    nativeLog("pętla: start wątku");
    nativeLog("pętla: otwieram port");
    std::string blad;
    std::unique_ptr<sonel::PortMiernika> port = sonel::PortMiernika::otworz(wpis, blad);
    if (!port) {
        nativeLog("pętla: port się nie otworzył");
        zlecZdarzenie(mapa({{"typ", "blad"}, {"tekst", QString::fromStdString(blad)}}));
        zlecStan();
        // running_ is cleared here too, so start() can try again after a port that failed to open.
        running_.exchange(false);
        return;
    }
    nativeLog("pętla: port otwarty");
    zlecStan();

    ZegarSystemowy zegar;
    sonel::ZdarzeniaPetli zdarzenia;
    // The callbacks capture raw this; the reference the thread took in start() keeps the object
    // alive for as long as petla runs.
    zdarzenia.pomiar = [this](const sonel::Odczyt& o) { zlecZdarzenie(sonel::mapaPomiaru(o, terazEpoka())); };
    zdarzenia.brak = [this] { zlecZdarzenie(mapa({{"typ", "brak"}, {"t", Value(static_cast<int64_t>(terazEpoka()))}})); };
    zdarzenia.awaria = [this](const std::string& tekst) {
        zlecZdarzenie(mapa({{"typ", "blad"}, {"tekst", QString::fromStdString(tekst)}}));
    };
    zdarzenia.log = [](const std::string& linia) { nativeLog(linia); };
    zdarzenia.pierwszaRamka = [](const sonel::Odczyt& o) {
        std::fprintf(stderr, "Sonel: pierwsza ramka %d raw, %s\n", o.raw, o.zakres.c_str());
    };
    sonel::PetlaOdczytu petlaOdczytu(*port, zegar, stopRequested_, std::move(zdarzenia), okresMs_);
    // A stop requested while the port was opening skips the loop entirely.
    if (!stopRequested_.load())
        petlaOdczytu.uruchom();

    port->zamknij();
    port.reset();
    running_.exchange(false);
    zlecStan();
}

void Miernik::zlecZdarzenie(Value zdarzenie)
{
    nativeLog("emisja: zlecę zadanie");
    // The task holds its own reference, so the meter outlives a queued event. The sink is checked
    // only when the task runs, so an event queued before cancel is dropped.
    taskQueue().post([self = shared_from_this(), zdarzenie = std::move(zdarzenie)] {
        straznik("emisja", [&] {
            std::lock_guard lock(self->sinkMutex_);
            if (self->sink_) {
                nativeLog("emisja: Send");
                self->sink_->wyslij(zdarzenie);
                nativeLog("emisja: Send OK");
            } else {
                nativeLog("emisja: sink odpięty, pomijam");
            }
        });
    });
    nativeLog("emisja: zadanie zlecone");
}

void Miernik::zlecStan()
{
    nativeLog("stan: zlecę zadanie");
    taskQueue().post([self = shared_from_this()] {
        straznik("stan", [&] {
            nativeLog("stan: liczę porty");
            // Port visibility is worked out when the task runs, not when it is queued.
            const bool jest = self->widacPort();
            nativeLog(jest ? "stan: port widoczny" : "stan: brak portu");
            std::lock_guard lock(self->sinkMutex_);
            if (self->sink_) {
                nativeLog("stan: Send");
                self->sink_->wyslij(mapa({{"typ", "stan"}, {"podlaczony", jest}}));
                nativeLog("stan: Send OK");
            } else {
                nativeLog("stan: sink odpięty, pomijam");
            }
        });
    });
    nativeLog("stan: zadanie zlecone");
}

} // namespace runner
