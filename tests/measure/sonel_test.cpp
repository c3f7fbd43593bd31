// The meter client's state table: every event and reply of the program's meter channels and
// what the client makes of them, against a platform side played by the test.
#include "app/measure/sonel.h"

#include "app/diag/dziennik.h"
#include "engine/channels.h"
#include "tests/support/qt_app.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

// Builds a map Value whose entries keep the order of the given pairs; every event and structured
// reply in these tests is made this way.
Value mapa(std::initializer_list<std::pair<const char*, Value>> pola)
{
    ValueMap m;
    for (const auto& [k, v] : pola)
        m.emplace_back(Value(k), v);
    return Value(std::move(m));
}

// Counts how many of the lines returned by Dziennik::ostatnie contain the text. Tests take a count
// before an action and compare it after, so only lines the action added are checked.
int liniiZ(const QString& tekst)
{
    int n = 0;
    for (const QString& l : Dziennik::ostatnie())
        n += l.contains(tekst) ? 1 : 0;
    return n;
}

// Runs several rounds of processEvents so that replies and events delivered through the Qt event
// loop reach the client before the next assertion, including work posted while earlier work was
// being handled.
void obrot()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Plays the platform side on a shared messenger. A method handler on "kelvaro/sonel_info" answers
// from odpowiedzi. A stream handler on "kelvaro/sonel" keeps the event sink, so tests can push
// events through wyslij.
class SonelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        // Every call's method name is recorded in wywolania before it is answered. A method with
        // no entry in odpowiedzi gets notImplemented, which the client treats as an unavailable
        // channel.
        platforma().setMethodCallHandler([this](const engine::MethodCall& c, std::shared_ptr<engine::MethodResult> r) {
            wywolania << c.method;
            const auto it = odpowiedzi.find(c.method);
            if (it == odpowiedzi.end())
                r->notImplemented();
            else if (it->second.kind == engine::MethodResponse::Kind::Error)
                r->error(it->second.code, it->second.message);
            else
                r->success(it->second.value);
        });
        // The sink stays null until klient->nasluch() has subscribed and the loop has turned,
        // which is why tests assert on sink before sending. Listen and cancel are recorded in
        // order, which PortyAndDispose checks.
        engine::EventChannel(engine::Endpoint(&messenger, engine::Side::Platform), "kelvaro/sonel")
            .setStreamHandler({[this](const Value&, std::shared_ptr<engine::EventSink> s) {
                                   wywolaniaZdarzen << "listen";
                                   sink = s;
                                   return engine::MethodResponse::success({});
                               },
                               [this](const Value&) {
                                   wywolaniaZdarzen << "cancel";
                                   return engine::MethodResponse::success({});
                               }});
        // The client sits on the App side of the same messenger, so its calls and subscriptions
        // reach the handlers registered above.
        klient = std::make_unique<SonelMiernik>(engine::Endpoint(&messenger, engine::Side::App));
        // Counts zmieniono signals; tests compare differences to check that an event notified
        // exactly once or not at all.
        QObject::connect(klient.get(), &SonelMiernik::zmieniono, [this] { ++powiadomienia; });
    }

    engine::MethodChannel platforma()
    {
        return engine::MethodChannel(engine::Endpoint(&messenger, engine::Side::Platform), "kelvaro/sonel_info");
    }
    // Needs nasluch to have run first, otherwise sink is null.
    void wyslij(const Value& v)
    {
        sink->success(v);
        obrot();
    }
    // Returns what the start callback received. It returns false if the callback did not run
    // during obrot.
    bool uruchomiony()
    {
        odpowiedzi["start"] = engine::MethodResponse::success(true);
        bool ok = false;
        klient->start([&](bool b) { ok = b; });
        obrot();
        return ok;
    }

    engine::BinaryMessenger messenger;
    std::map<QString, engine::MethodResponse> odpowiedzi;
    QStringList wywolania, wywolaniaZdarzen;
    std::shared_ptr<engine::EventSink> sink;
    std::unique_ptr<SonelMiernik> klient;
    int powiadomienia = 0;
};

// The rows run in order and each depends on the state the previous rows left. For example, the
// third consecutive brak raises the warning because two came before it, and "a reading" resets
// braki to 0.
TEST_F(SonelTest, EventsChangeTheStateAsTheTableSays)
{
    klient->nasluch();
    obrot();
    ASSERT_TRUE(sink);
    ASSERT_TRUE(uruchomiony());

    struct Wiersz {
        const char* nazwa;
        Value zdarzenie;
        bool powiadamia;
        bool podlaczony, aktywny;
        QString podglad;   // "" without a reading
        QString tekst;
        int braki;
    };
    const QString nieOdpowiada = QStringLiteral("Miernik nie odpowiada — sprawdź kabel");
    // Rows with powiadamia false are malformed events, such as wrong value types or a non-map.
    // They leave every field as it was, which is why "OL" survives three rows after the overload.
    // A pomiar with no keys at all is accepted and previews as "0,0lx".
    const std::vector<Wiersz> tabela = {
        {"connected", mapa({{"typ", "stan"}, {"podlaczony", true}}), true, true, true, "", "", 0},
        {"a reading", mapa({{"typ", "pomiar"}, {"lux", 342.0}, {"zakres", "4000 lx"}, {"ol", false}, {"raw", 342},
                            {"kod", 2}, {"nr", 5}, {"t", Value(int64_t{1765000000000})}}),
         true, true, true, "342lx", "", 0},
        {"first brak", mapa({{"typ", "brak"}, {"t", Value(int64_t{1})}}), true, true, true, "342lx", "", 1},
        {"second brak", mapa({{"typ", "brak"}}), true, true, true, "342lx", "", 2},
        {"third brak warns", mapa({{"typ", "brak"}}), true, true, true, "342lx", nieOdpowiada, 3},
        {"a reading clears the warning", mapa({{"typ", "pomiar"}, {"lux", 99.5}}), true, true, true, "99,5lx", "", 0},
        {"overload", mapa({{"typ", "pomiar"}, {"lux", 120000.0}, {"ol", true}, {"zakres", "400 klx"}}), true, true, true,
         "OL", "", 0},
        {"without lux", mapa({{"typ", "pomiar"}, {"lux", Value()}}), false, true, true, "OL", "", 0},
        {"lux of the wrong type", mapa({{"typ", "pomiar"}, {"lux", "abc"}}), false, true, true, "OL", "", 0},
        {"raw of the wrong type", mapa({{"typ", "pomiar"}, {"lux", 5.0}, {"raw", "x"}}), false, true, true, "OL", "", 0},
        {"missing keys", mapa({{"typ", "pomiar"}}), true, true, true, "0,0lx", "", 0},
        {"blad keeps reading on", mapa({{"typ", "blad"}, {"tekst", "Port COM4: odmowa"}}), true, true, true, "0,0lx",
         "Port COM4: odmowa", 0},
        {"blad without text", mapa({{"typ", "blad"}}), true, true, true, "0,0lx", "Błąd miernika", 0},
        {"blad text of the wrong type", mapa({{"typ", "blad"}, {"tekst", 5}}), false, true, true, "0,0lx",
         "Błąd miernika", 0},
        {"krok only logs", mapa({{"typ", "krok"}, {"co", "otwieram"}}), true, true, true, "0,0lx", "Błąd miernika", 0},
        {"unknown kind", mapa({{"typ", "cos"}}), true, true, true, "0,0lx", "Błąd miernika", 0},
        {"not a map", Value("pomiar"), false, true, true, "0,0lx", "Błąd miernika", 0},
        {"podlaczony of the wrong type", mapa({{"typ", "stan"}, {"podlaczony", 0}}), false, true, true, "0,0lx",
         "Błąd miernika", 0},
        {"unplugged while reading", mapa({{"typ", "stan"}, {"podlaczony", false}}), true, false, false, "0,0lx",
         "Miernik odłączony", 0},
        {"unplugged while not reading changes only podlaczony", mapa({{"typ", "stan"}}), true, false, false, "0,0lx",
         "Miernik odłączony", 0},
    };
    for (const Wiersz& w : tabela) {
        SCOPED_TRACE(w.nazwa);
        const int przed = powiadomienia;
        wyslij(w.zdarzenie);
        // Each event produces either one notification or none, never several.
        EXPECT_EQ(powiadomienia - przed, w.powiadamia ? 1 : 0);
        EXPECT_EQ(klient->podlaczony(), w.podlaczony);
        EXPECT_EQ(klient->aktywny(), w.aktywny);
        EXPECT_EQ(klient->odczyt() ? klient->odczyt()->podglad() : QString(), w.podglad);
        EXPECT_EQ(klient->tekst(), w.tekst);
        EXPECT_EQ(klient->brakiZRzedu(), w.braki);
    }
    EXPECT_EQ(liniiZ("MODUL miernik/zdarzenie"), 5);
    // The text of a krok event's "co" field shows up in the log as "miernik: otwieram".
    EXPECT_GE(liniiZ("miernik: otwieram"), 1);
}

// zMapy preview examples: 183.4 lx shows as "183lx", while the 99.5 reading in the table showed
// "99,5lx". An overloaded reading previews as "OL" and gives no value to write. A missing zakres
// becomes "?", and lux is still stored when ol is set.
TEST(OdczytSonelTest, PreviewAndValueToWrite)
{
    const OdczytSonel zwykly = OdczytSonel::zMapy(mapa({{"lux", 183.4}, {"zakres", "400 lx"}}));
    EXPECT_EQ(zwykly.podglad(), "183lx");
    EXPECT_EQ(zwykly.wpis(), std::optional<QString>("183lx"));
    const OdczytSonel ol = OdczytSonel::zMapy(mapa({{"lux", 7}, {"ol", true}}));
    EXPECT_EQ(ol.podglad(), "OL");
    EXPECT_EQ(ol.wpis(), std::nullopt);
    EXPECT_EQ(ol.zakres, "?");
    EXPECT_DOUBLE_EQ(ol.lux, 7.0);
}

// The first three ticks meet an unanswered "stan". This sets kanalNiedostepny and adds only one
// log line and one notification. A null reply then clears the flag and notifies again. Once
// reading has started, ticks send no "stan" at all.
TEST_F(SonelTest, StanPollAsksOnlyWhileNotReadingAndAMissingChannelIsLoggedOnce)
{
    const int przed = liniiZ("MODUL miernik/stan");
    klient->nasluch();
    EXPECT_TRUE(klient->odpytuje());
    for (int i = 0; i < 3; ++i) {
        klient->tykniecie();
        obrot();
    }
    EXPECT_TRUE(klient->kanalNiedostepny());
    EXPECT_FALSE(klient->podlaczony());
    EXPECT_EQ(liniiZ("MODUL miernik/stan") - przed, 1);
    EXPECT_EQ(powiadomienia, 1);

    odpowiedzi["stan"] = engine::MethodResponse::success(Value());   // null counts as false
    klient->tykniecie();
    obrot();
    EXPECT_FALSE(klient->kanalNiedostepny());
    EXPECT_FALSE(klient->podlaczony());
    EXPECT_EQ(powiadomienia, 2);

    odpowiedzi["stan"] = engine::MethodResponse::success(true);
    klient->tykniecie();
    obrot();
    EXPECT_TRUE(klient->podlaczony());
    EXPECT_EQ(powiadomienia, 3);
    klient->tykniecie();
    obrot();
    EXPECT_EQ(powiadomienia, 3);   // nothing changed, nobody told

    ASSERT_TRUE(uruchomiony());
    // Records the count so the next tick can be shown to send nothing while reading.
    const int stanow = static_cast<int>(wywolania.count("stan"));
    klient->tykniecie();
    obrot();
    EXPECT_EQ(wywolania.count("stan"), stanow);
}

TEST_F(SonelTest, StartAndStopReplies)
{
    // A false start reply sets the USB message and logs one checkpoint. An error reply is shown as
    // "Miernik: " followed by its message.
    const int start = liniiZ("checkpoint: miernik/start-odpowiedz (ok=false)");
    odpowiedzi["start"] = engine::MethodResponse::success(false);
    klient->start();
    obrot();
    EXPECT_FALSE(klient->aktywny());
    EXPECT_EQ(klient->tekst(), "Nie widzę miernika Sonel na USB");
    EXPECT_EQ(liniiZ("checkpoint: miernik/start-odpowiedz (ok=false)") - start, 1);

    odpowiedzi["start"] = engine::MethodResponse::error("exception", "port zniknął");
    klient->start();
    obrot();
    EXPECT_FALSE(klient->aktywny());
    EXPECT_EQ(klient->tekst(), "Miernik: port zniknął");

    // Stop while not reading sends nothing.
    klient->stop();
    obrot();
    EXPECT_EQ(wywolania.count("stop"), 0);

    ASSERT_TRUE(uruchomiony());
    EXPECT_TRUE(klient->tekst().isEmpty());
    klient->nasluch();
    obrot();
    wyslij(mapa({{"typ", "pomiar"}, {"lux", 10.0}}));
    ASSERT_TRUE(klient->odczyt());
    // Stopping while reading sends one "stop", clears both the active flag and the reading, and
    // logs one checkpoint.
    const int stopow = liniiZ("checkpoint: miernik/stop");
    klient->stop();
    obrot();
    EXPECT_EQ(wywolania.count("stop"), 1);
    EXPECT_FALSE(klient->aktywny());
    EXPECT_FALSE(klient->odczyt());
    EXPECT_EQ(liniiZ("checkpoint: miernik/stop") - stopow, 1);
}

TEST_F(SonelTest, PortyAndDispose)
{
    // Starts non-empty so the test can show that an unanswered "porty" replaces it with an empty
    // list.
    QStringList nazwy{"x"};
    klient->porty([&](const QStringList& p) { nazwy = p; });
    obrot();
    EXPECT_TRUE(nazwy.isEmpty());
    EXPECT_TRUE(klient->kanalNiedostepny());

    // List entries of any kind come back as text: 7 becomes "7" and true becomes "true".
    odpowiedzi["porty"] = engine::MethodResponse::success(ValueList{Value("COM4"), Value(7), Value(true)});
    klient->porty([&](const QStringList& p) { nazwy = p; });
    obrot();
    EXPECT_EQ(nazwy, (QStringList{"COM4", "7", "true"}));
    EXPECT_FALSE(klient->kanalNiedostepny());

    klient->nasluch();
    obrot();
    ASSERT_TRUE(uruchomiony());
    // Dispose stops polling, cancels the subscription, and sends one "stop" because reading was
    // active.
    klient->dispose();
    obrot();
    EXPECT_FALSE(klient->odpytuje());
    EXPECT_FALSE(klient->nasluchuje());
    EXPECT_EQ(wywolaniaZdarzen, (QStringList{"listen", "cancel"}));
    EXPECT_EQ(wywolania.count("stop"), 1);
    // Events after dispose reach nobody.
    const int przed = powiadomienia;
    // The fixture still holds the sink, so the platform side can still send. The client no longer
    // notifies.
    sink->success(mapa({{"typ", "pomiar"}, {"lux", 1.0}}));
    obrot();
    EXPECT_EQ(powiadomienia, przed);
}

} // namespace
