/*
 * Talks to the Sonel meter over two engine channels: method calls on the info channel ("stan",
 * "start", "stop", "porty") and an event stream. `nasluch` subscribes once and starts a timer that
 * polls the state while no reading is running. `start` and `stop` switch reading on and off, and
 * each event updates the connected flag, the latest reading or the message text, then emits
 * `zmieniono`. A pointer shared across the file remembers the latest subscriber, because the
 * stream delivers only to that one. Event maps are checked for type, and a wrong type throws.
 */
#include "app/measure/sonel.h"

#include "app/diag/bezpiecznie.h"
#include "app/diag/dziennik.h"
#include "app/measure/lux_obliczenia.h"
#include "engine/channels.h"

#include <stdexcept>

namespace {

const QString kKanalInfo = QStringLiteral("kelvaro/sonel_info");
const QString kKanalZdarzen = QStringLiteral("kelvaro/sonel");

// Any of the three numeric kinds the engine may send counts as a number.
bool liczba(const engine::Value& v)
{
    return v.is<int32_t>() || v.is<int64_t>() || v.is<double>();
}

} // namespace

QString tekstBleduKanalu(const engine::MethodResponse& r, const QString& kanal, const QString& metoda)
{
    // A method the channel does not implement gets a text naming the method and the channel; any
    // other failure uses the message, or the code when the message is empty.
    if (r.kind == engine::MethodResponse::Kind::NotImplemented)
        return QStringLiteral("Brak obsługi metody %1 na kanale %2").arg(metoda, kanal);
    return r.message.isEmpty() ? r.code : r.message;
}

// An overload ("OL") is shown as "OL" but has no entry, so `wpis` gives none and nothing is
// written to the note.
QString OdczytSonel::podglad() const { return ol ? QStringLiteral("OL") : fmtLux(lux); }

std::optional<QString> OdczytSonel::wpis() const
{
    if (ol)
        return std::nullopt;
    return fmtLux(lux);
}

// Missing keys keep the defaults ("?" for the range, 0 lux, no overload). "raw", "kod" and "t" are
// only checked for type and are not kept.
OdczytSonel OdczytSonel::zMapy(const engine::Value& mapa)
{
    OdczytSonel o;
    o.zakres = QStringLiteral("?");
    if (const engine::Value* v = mapa.find(QStringLiteral("lux"))) {
        if (!liczba(*v))
            throw std::invalid_argument("pomiar: \"lux\" nie jest liczbą");
        o.lux = v->toDouble();
    }
    if (const engine::Value* v = mapa.find(QStringLiteral("zakres"))) {
        if (!v->is<QString>())
            throw std::invalid_argument("pomiar: \"zakres\" nie jest tekstem");
        o.zakres = v->as<QString>();
    }
    if (const engine::Value* v = mapa.find(QStringLiteral("ol"))) {
        if (!v->is<bool>())
            throw std::invalid_argument("pomiar: \"ol\" nie jest wartością logiczną");
        o.ol = v->as<bool>();
    }
    for (const char* klucz : {"raw", "kod", "t"}) {
        const engine::Value* v = mapa.find(QString::fromLatin1(klucz));
        if (v && !liczba(*v))
            throw std::invalid_argument(std::string("pomiar: \"") + klucz + "\" nie jest liczbą");
    }
    return o;
}

SonelMiernik::SonelMiernik(engine::Endpoint app, QObject* parent) : QObject(parent), endpoint_(app) {}

namespace {
// The client that subscribed last: the channel's events go to it alone.
const SonelMiernik* ostatniSubskrybent = nullptr;
} // namespace

SonelMiernik::~SonelMiernik()
{
    // Clearing the shared pointer keeps a later client from being compared against a freed object;
    // the stream is cancelled only if this client subscribed.
    if (ostatniSubskrybent == this)
        ostatniSubskrybent = nullptr;
    if (subskrypcja_)
        engine::EventChannel(endpoint_, kKanalZdarzen).cancel();
}

void SonelMiernik::wywolaj(const QString& metoda, std::function<void(const engine::MethodResponse&)> odpowiedz)
{
    // A reply can arrive after this object has been destroyed; the guard then drops the callback
    // instead of calling into a dead object.
    QPointer<SonelMiernik> self(this);
    engine::MethodChannel(endpoint_, kKanalInfo)
        .invokeMethod(metoda, {}, [self, odpowiedz = std::move(odpowiedz)](const engine::MethodResponse& r) {
            if (self)
                odpowiedz(r);
        });
}

void SonelMiernik::subskrybuj()
{
    subskrypcja_ = true;
    // Records this client as the latest subscriber, which `start` checks before reading.
    ostatniSubskrybent = this;
    QPointer<SonelMiernik> self(this);
    engine::EventChannel::Listener l;
    l.onEvent = [self](const engine::Value& v) {
        if (self)
            self->zdarzenie(v);
    };
    l.onError = [self](const engine::MethodResponse& r) {
        if (self)
            self->bladStrumienia(r);
    };
    engine::EventChannel(endpoint_, kKanalZdarzen).listen({}, l);
}

void SonelMiernik::nasluch()
{
    // Calling this again changes nothing: the flag and the timer pointer stop it from subscribing
    // twice or starting a second timer.
    bezpiecznie::zabezpiecz(QStringLiteral("miernik/nasluch"), [this] {
        if (!subskrypcja_)
            subskrybuj();
        if (!timer_) {
            timer_ = new QTimer(this);
            timer_->setInterval(kOkresStanuMs);
            connect(timer_, &QTimer::timeout, this, &SonelMiernik::tykniecie);
            timer_->start();
        }
    });
}

void SonelMiernik::tykniecie()
{
    // While reading, the state comes with the program's events.
    if (!aktywny_)
        sprawdz();
}

void SonelMiernik::bladStrumienia(const engine::MethodResponse& r)
{
    bezpiecznie::zabezpiecz(QStringLiteral("miernik/blad-strumienia"), [&] {
        tekst_ = r.message.isEmpty() ? r.code : r.message;
        emit zmieniono();
    });
}

// Compares the state before and after each reply and emits only on a change; `gotowe` receives the
// connected flag. A failure is logged only when the channel was available before, so one outage
// gives one log line.
void SonelMiernik::sprawdz(std::function<void(bool)> gotowe)
{
    wywolaj(QStringLiteral("stan"), [this, gotowe = std::move(gotowe)](const engine::MethodResponse& r) {
        const bool bylPodlaczony = podlaczony_;
        const bool bylNiedostepny = kanalNiedostepny_;
        if (r.ok()) {
            podlaczony_ = r.value.toBool(false);
            kanalNiedostepny_ = false;
        } else {
            podlaczony_ = false;
            kanalNiedostepny_ = true;
            // A program without the channel is logged once, not every two seconds.
            if (!bylNiedostepny)
                Dziennik::blad(QStringLiteral("MODUL miernik/stan"), tekstBleduKanalu(r, kKanalInfo, QStringLiteral("stan")));
        }
        if (bylPodlaczony != podlaczony_ || bylNiedostepny != kanalNiedostepny_)
            emit zmieniono();
        if (gotowe)
            gotowe(podlaczony_);
    });
}

void SonelMiernik::start(std::function<void(bool)> gotowe)
{
    // Clears the message and the miss counter before the call, so earlier trouble does not show
    // during the new reading.
    tekst_ = QString();
    brakiZRzedu_ = 0;
    bezpiecznie::checkpoint(QStringLiteral("miernik/start"));
    // The channel serves its latest subscriber only: when another client (the note editor's) has
    // taken it since, a listening client takes it back before reading.
    if (subskrypcja_ && ostatniSubskrybent != this)
        bezpiecznie::zabezpiecz(QStringLiteral("miernik/nasluch"), [this] { subskrybuj(); });
    wywolaj(QStringLiteral("start"), [this, gotowe = std::move(gotowe)](const engine::MethodResponse& r) {
        if (r.ok()) {
            // A successful reply of false means the meter was not found, and the user gets a
            // message saying so.
            aktywny_ = r.value.toBool(false);
            if (!aktywny_)
                tekst_ = QStringLiteral("Nie widzę miernika Sonel na USB");
            bezpiecznie::checkpoint(QStringLiteral("miernik/start-odpowiedz"),
                                    aktywny_ ? QStringLiteral("ok=true") : QStringLiteral("ok=false"));
        } else {
            const QString blad = tekstBleduKanalu(r, kKanalInfo, QStringLiteral("start"));
            aktywny_ = false;
            tekst_ = QStringLiteral("Miernik: ") + blad;
            Dziennik::blad(QStringLiteral("MODUL miernik/start"), blad);
        }
        emit zmieniono();
        if (gotowe)
            gotowe(aktywny_);
    });
}

void SonelMiernik::stop(std::function<void()> gotowe)
{
    // Already stopped: the callback runs at once and no call is sent.
    if (!aktywny_) {
        if (gotowe)
            gotowe();
        return;
    }
    // The state is cleared locally, without waiting for the reply, so the bar shows the meter
    // stopped right away; the reply only logs a failure.
    aktywny_ = false;
    odczyt_.reset();
    tekst_ = QString();
    bezpiecznie::checkpoint(QStringLiteral("miernik/stop"));
    wywolaj(QStringLiteral("stop"), [gotowe = std::move(gotowe)](const engine::MethodResponse& r) {
        if (!r.ok())
            Dziennik::blad(QStringLiteral("MODUL miernik/stop"), tekstBleduKanalu(r, kKanalInfo, QStringLiteral("stop")));
        if (gotowe)
            gotowe();
    });
    emit zmieniono();
}

void SonelMiernik::porty(std::function<void(const QStringList&)> gotowe)
{
    // Each list element is turned into text by its type; a successful reply that is not a list
    // gives an empty list. A change in channel availability here does not emit `zmieniono`.
    wywolaj(QStringLiteral("porty"), [this, gotowe = std::move(gotowe)](const engine::MethodResponse& r) {
        QStringList nazwy;
        if (r.ok()) {
            kanalNiedostepny_ = false;
            if (r.value.is<engine::ValueList>()) {
                for (const engine::Value& v : r.value.as<engine::ValueList>()) {
                    if (v.is<QString>())
                        nazwy << v.as<QString>();
                    else if (v.is<bool>())
                        nazwy << (v.as<bool>() ? QStringLiteral("true") : QStringLiteral("false"));
                    else if (v.is<double>())
                        nazwy << QString::number(v.as<double>());
                    else if (v.is<int32_t>() || v.is<int64_t>())
                        nazwy << QString::number(v.toInt());
                    else if (v.isNull())
                        nazwy << QStringLiteral("null");
                    else
                        nazwy << QStringLiteral("?");
                }
            }
        } else {
            kanalNiedostepny_ = true;
            Dziennik::blad(QStringLiteral("MODUL miernik/porty"), tekstBleduKanalu(r, kKanalInfo, QStringLiteral("porty")));
        }
        if (gotowe)
            gotowe(nazwy);
    });
}

void SonelMiernik::dispose()
{
    // The order matters: the timer stops first so no poll starts during teardown, then the stream
    // is cancelled, then `stop()` ends a running reading and emits its final state; only after
    // that are all listeners of `zmieniono` disconnected.
    if (timer_) {
        timer_->stop();
        delete timer_;
        timer_ = nullptr;
    }
    if (ostatniSubskrybent == this)
        ostatniSubskrybent = nullptr;
    if (subskrypcja_) {
        subskrypcja_ = false;
        engine::EventChannel(endpoint_, kKanalZdarzen).cancel();
    }
    stop();
    disconnect(this, &SonelMiernik::zmieniono, nullptr, nullptr);
}

void SonelMiernik::zdarzenie(const engine::Value& v)
{
    bezpiecznie::zabezpiecz(QStringLiteral("miernik/zdarzenie"), [&] {
        if (!v.is<engine::ValueMap>())
            return;
        // Known event types are "krok" (logged only), "stan", "pomiar", "brak" and "blad". An
        // unknown type still reaches the emit below.
        const QString typ = v[QStringLiteral("typ")].toString();
        if (typ == QLatin1String("krok")) {
            const engine::Value* co = v.find(QStringLiteral("co"));
            Dziennik::info(QStringLiteral("miernik: ") + (co ? co->toString(QStringLiteral("?")) : QStringLiteral("?")));
        } else if (typ == QLatin1String("stan")) {
            bool jest = false;
            if (const engine::Value* p = v.find(QStringLiteral("podlaczony"))) {
                if (!p->is<bool>())
                    throw std::invalid_argument("stan: \"podlaczony\" nie jest wartością logiczną");
                jest = p->as<bool>();
            }
            // A "stan" event without the key counts as disconnected; unplugging during a reading
            // ends it with a message.
            podlaczony_ = jest;
            if (!jest && aktywny_) {
                aktywny_ = false;
                tekst_ = QStringLiteral("Miernik odłączony");
            }
        } else if (typ == QLatin1String("pomiar")) {
            // When the map fails its type checks, `zMapy` throws, so the previous reading stays
            // and the emit below is skipped.
            odczyt_ = OdczytSonel::zMapy(v);
            brakiZRzedu_ = 0;
            tekst_ = QString();
        } else if (typ == QLatin1String("brak")) {
            ++brakiZRzedu_;
            // Three misses in a row produce the cable warning; any reading in between resets the
            // count.
            if (brakiZRzedu_ >= 3)
                tekst_ = QStringLiteral("Miernik nie odpowiada — sprawdź kabel");
        } else if (typ == QLatin1String("blad")) {
            QString t = QStringLiteral("Błąd miernika");
            if (const engine::Value* p = v.find(QStringLiteral("tekst"))) {
                if (!p->is<QString>())
                    throw std::invalid_argument("blad: \"tekst\" nie jest tekstem");
                t = p->as<QString>();
            }
            tekst_ = t;
        }
        emit zmieniono();
    });
}

// Builds the meter diagnostics text: channel present, CP210x ports found, connected flag, and the
// current message when there is one.
QStringList linieDiagnostykiMiernika(bool kanalNiedostepny, const QStringList& porty, bool podlaczony,
                                     const QString& tekst)
{
    QStringList linie;
    linie << QStringLiteral("Kanał natywny: ")
                 + (kanalNiedostepny ? QStringLiteral("NIE — starsza instalacja bez kanału sonel") : QStringLiteral("tak"));
    linie << (porty.isEmpty() ? QStringLiteral("Porty CP210x: brak (sterownik CP210x albo inny kabel)")
                              : QStringLiteral("Porty CP210x: ") + porty.join(QStringLiteral(", ")));
    linie << QStringLiteral("Podłączony: ") + (podlaczony ? QStringLiteral("tak") : QStringLiteral("nie"));
    if (!tekst.isEmpty())
        linie << QStringLiteral("Komunikat: ") + tekst;
    return linie;
}
