// The meter's channels end to end on the runner's side: the simulated meter on a real
// pseudo-terminal, the real serial code, the task queue drained on the UI thread and the
// application's side of both channels on the same messenger.
#include "runner/miernik/miernik.h"
#include "runner/okno_natywne.h"
#include "runner/rejestracja_miernika.h"
#include "runner/task_queue.h"

#include "engine/channels.h"
#include "host_app.h"
#include "log_file.h"
#include "tests/support/miernik_testowy.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

using engine::Value;
using sonel_symulator::Tryb;

// Evaluated during static initialisation, so the log is redirected into a fresh folder before
// anything is logged.
const std::string& folder = runner_test::logFolder();

using miernik_test::czekajNa;
using miernik_test::SymulatorWTle;

class MiernikTest : public ::testing::Test {
protected:
    // Each test starts with an empty log and a meter registered on the platform side of this
    // fixture's messenger. The event listener then records every event the meter sends.
    void SetUp() override
    {
        runner_test::hostApp();
        runner_test::clearLog();
        runner::registerMeter(engine::Endpoint(&messenger, engine::Side::Platform), okno.budzenie());
        // Only the event handler is given. Each event value is kept in zdarzenia for zTypem and
        // ile to read.
        zdarzeniaKanal().listen({}, {[this](const Value& v) { zdarzenia.push_back(v); }, {}, {}});
    }
    void TearDown() override
    {
        // Unsetting the port variable keeps one test's pseudo-terminal path from reaching the next
        // test.
        runner::unregisterMeter();
        ::unsetenv("KELVARO_MIERNIK_PORT");
    }

    engine::EventChannel zdarzeniaKanal()
    {
        return engine::EventChannel(engine::Endpoint(&messenger, engine::Side::App), "kelvaro/sonel");
    }

    // Calls a method of kelvaro/sonel_info from the application side and waits for the reply. A
    // missing or failed reply is reported with the method's name and yields an empty Value.
    Value wywolaj(const char* metoda)
    {
        std::optional<engine::MethodResponse> odp;
        engine::MethodChannel(engine::Endpoint(&messenger, engine::Side::App), "kelvaro/sonel_info")
            .invokeMethod(metoda, {}, [&](const engine::MethodResponse& r) { odp = r; });
        czekajNa([&] { return odp.has_value(); });
        EXPECT_TRUE(odp && odp->ok()) << metoda;
        return odp ? odp->value : Value();
    }

    // Returns the events whose typ field equals typ, in the order they arrived.
    std::vector<Value> zTypem(const char* typ) const
    {
        std::vector<Value> wynik;
        for (const auto& z : zdarzenia)
            if (z["typ"].toString() == QLatin1String(typ))
                wynik.push_back(z);
        return wynik;
    }
    int ile(const char* typ) const { return static_cast<int>(zTypem(typ).size()); }

    // Points the meter at the given serial path through the environment.
    static void portNa(const std::string& sciezka) { ::setenv("KELVARO_MIERNIK_PORT", sciezka.c_str(), 1); }
    static std::string log() { return runner_test::readFile(runner_test::logPath()); }

    engine::BinaryMessenger messenger;
    miernik_test::OknoKolejki okno;
    std::vector<Value> zdarzenia;
};

TEST_F(MiernikTest, StanAndPortySeeTheMeterWithoutReading)
{
    // stan and porty only list ports: no reader thread starts and the simulator is never queried.
    SymulatorWTle s;
    portNa(s.sym.sciezka());
    EXPECT_EQ(wywolaj("stan"), Value(true));
    EXPECT_EQ(wywolaj("porty"), Value(engine::ValueList{Value(QString::fromStdString(s.sym.sciezka()))}));
    EXPECT_FALSE(runner::registeredMeter()->maWatek());
    EXPECT_EQ(s.sym.zapytania(), 0);
    // "listen" orders a state event of its own.
    ASSERT_TRUE(czekajNa([&] { return ile("stan") >= 1; }));
    // The first state event, ordered by listen, already reports the meter as connected.
    EXPECT_EQ(zTypem("stan").front()["podlaczony"], Value(true));
    const std::string l = log();
    // These log lines trace each call through the channel, the listen subscription and the queued
    // state task.
    for (const char* linia : {"metoda: stan", "metoda: porty", "porty: widzę 1", "porty: znalezione=1",
                              "kanał: wywołanie odebrane", "kanał: metoda listen", "listen: przypinam sink",
                              "listen: sink przypięty", "listen: stan zamówiony", "stan: zlecę zadanie",
                              "stan: zadanie zlecone", "stan: liczę porty", "stan: port widoczny", "stan: Send OK"})
        EXPECT_NE(l.find(linia), std::string::npos) << linia;
}

TEST_F(MiernikTest, WithoutAMeterStartAnswersFalseWithTheReason)
{
    // Runs twice, once with a path that does not exist and once with no path at all. Both must
    // look the same to the application.
    for (const char* sciezka : {"/dev/kelvaro-nie-ma-takiego-portu", ""}) {
        SCOPED_TRACE(sciezka);
        zdarzenia.clear();
        // An empty path selects the unset-variable case.
        if (*sciezka)
            portNa(sciezka);
        else
            ::unsetenv("KELVARO_MIERNIK_PORT");   // no CP2102 on this machine either
        EXPECT_EQ(wywolaj("stan"), Value(false));
        EXPECT_EQ(wywolaj("porty"), Value(engine::ValueList{}));
        EXPECT_EQ(wywolaj("start"), Value(false));
        // start answers false, and it also sends exactly one error event and a state event.
        ASSERT_TRUE(czekajNa([&] { return ile("blad") == 1 && ile("stan") >= 1; }));
        EXPECT_EQ(zTypem("blad").front()["tekst"], Value("Nie widzę miernika Sonel na USB"));
        EXPECT_EQ(zTypem("stan").back()["podlaczony"], Value(false));
        EXPECT_FALSE(runner::registeredMeter()->maWatek());
    }
}

TEST_F(MiernikTest, ReadingsArriveInEveryWayTheMeterSendsThem)
{
    struct Przypadek {
        Tryb tryb;
        double lux;
        int zakres;
        bool ol;
        double oczekiwaneLux;
        const char* zakresTekst;
    };
    // One case per way the simulator sends a reading. The range code maps to the range text, for
    // example code 2 to "4000 lx". The overload case sets ol with code 0.
    for (const Przypadek p : {Przypadek{Tryb::Normalny, 183.4, 1, false, 183.4, "400 lx"},
                              Przypadek{Tryb::Dzielone, 2500, 2, false, 2500, "4000 lx"},
                              Przypadek{Tryb::Podwojne, 35000, 3, false, 35000, "40 klx"},
                              Przypadek{Tryb::Szum, 120000, 0, true, 120000, "400 klx"}}) {
        SCOPED_TRACE(static_cast<int>(p.tryb));
        SymulatorWTle s({p.lux, p.zakres, p.ol, p.tryb, 0});
        zdarzenia.clear();
        EXPECT_EQ(wywolaj("start"), Value(true));
        // Two readings show that the reader keeps polling rather than answering once.
        ASSERT_TRUE(czekajNa([&] { return ile("pomiar") >= 2; }));
        for (const Value& z : zTypem("pomiar")) {
            EXPECT_DOUBLE_EQ(z["lux"].toDouble(), p.oczekiwaneLux);
            EXPECT_EQ(z["zakres"], Value(p.zakresTekst));
            EXPECT_EQ(z["ol"], Value(p.ol));
            EXPECT_EQ(z["kod"], Value(p.zakres));
            // t, raw and nr must arrive with these exact integer types, not just as numbers.
            EXPECT_TRUE(z["t"].is<int64_t>());
            EXPECT_TRUE(z["raw"].is<int32_t>());
            EXPECT_TRUE(z["nr"].is<int32_t>());
        }
        EXPECT_EQ(ile("brak"), 0);
        EXPECT_EQ(ile("blad"), 0);
        // A second start changes nothing.
        EXPECT_EQ(wywolaj("start"), Value(true));
        EXPECT_TRUE(runner::registeredMeter()->dziala());
        // stop must end the thread as well as the run, so the next case starts clean.
        EXPECT_EQ(wywolaj("stop"), Value(true));
        EXPECT_FALSE(runner::registeredMeter()->dziala());
        EXPECT_FALSE(runner::registeredMeter()->maWatek());
    }
    const std::string l = log();
    EXPECT_NE(l.find("start: już działa"), std::string::npos);
    // Four thread starts, one per case: the repeated start within each case did not start a second
    // thread.
    EXPECT_EQ(runner_test::countContaining(l, "pętla: start wątku"), 4);
    for (const char* linia : {"start: wejście", "start: portów=1", "start: wątek uruchomiony", "pętla: otwieram port",
                              "pętla: port otwarty", "pętla: pierwsze zapytanie 0x11", "emisja: zlecę zadanie",
                              "emisja: zadanie zlecone", "emisja: Send", "emisja: Send OK"})
        EXPECT_NE(l.find(linia), std::string::npos) << linia;
}

TEST_F(MiernikTest, ASilentMeterGivesBrakAndCancelStopsTheReader)
{
    // In Cisza mode the simulator never answers.
    SymulatorWTle s({183.4, 1, false, Tryb::Cisza, 0});
    portNa(s.sym.sciezka());
    EXPECT_EQ(wywolaj("start"), Value(true));
    ASSERT_TRUE(czekajNa([&] { return ile("brak") >= 2; }));
    const auto braki = zTypem("brak");
    // Consecutive brak events must be at least 900 apart in their t values.
    EXPECT_GE(braki[1]["t"].toInt() - braki[0]["t"].toInt(), 900);
    EXPECT_EQ(ile("pomiar"), 0);
    EXPECT_GE(s.sym.zapytania(), 2);

    // Cancelling the event subscription from the application side is enough to stop the reader
    // thread.
    zdarzeniaKanal().cancel();
    ASSERT_TRUE(czekajNa([&] { return !runner::registeredMeter()->maWatek(); }));
    EXPECT_FALSE(runner::registeredMeter()->dziala());
    const int zapytania = s.sym.zapytania();
    const std::string l = log();
    EXPECT_NE(l.find("cancel: odpinam sink"), std::string::npos);
    EXPECT_NE(l.find("cancel: odpięte"), std::string::npos);
    // Nothing polls the meter any more.
    QEventLoop petla;
    // Waits 1.3 s, longer than the gap seen between two brak events, so any further query would be
    // counted.
    QTimer::singleShot(1300, &petla, &QEventLoop::quit);
    petla.exec();
    EXPECT_EQ(s.sym.zapytania(), zapytania);
}

TEST_F(MiernikTest, UnpluggingEndsTheRunAndStartWorksAgainAfterPluggingIn)
{
    {
        // Rozlacz with 2: the simulated meter hangs up after its second answer, so exactly two
        // readings arrive.
        SymulatorWTle s({183.4, 1, false, Tryb::Rozlacz, 2});
        portNa(s.sym.sciezka());
        EXPECT_EQ(wywolaj("start"), Value(true));
        ASSERT_TRUE(czekajNa([&] { return ile("blad") >= 1 && !runner::registeredMeter()->dziala(); }));
        EXPECT_EQ(ile("pomiar"), 2);
        EXPECT_FALSE(zTypem("blad").front()["tekst"].toString().isEmpty());
        // The state event that follows must report the meter as gone.
        ASSERT_TRUE(czekajNa([&] { return zTypem("stan").back()["podlaczony"] == Value(false); }));
    }
    // The simulator was destroyed with its scope, so stan now finds no port.
    EXPECT_EQ(wywolaj("stan"), Value(false));

    // A fresh simulator on a new path is the meter plugged in again. start must work without
    // registering anew.
    SymulatorWTle nowy;
    portNa(nowy.sym.sciezka());
    zdarzenia.clear();
    EXPECT_EQ(wywolaj("start"), Value(true));
    ASSERT_TRUE(czekajNa([&] { return ile("pomiar") >= 1; }));
    EXPECT_EQ(wywolaj("stop"), Value(true));
}

TEST_F(MiernikTest, APortHeldByAnotherProgramIsReported)
{
    SymulatorWTle s;
    portNa(s.sym.sciezka());
    // Holding the port open in this process makes the meter's own open fail.
    QSerialPort inny(QString::fromStdString(s.sym.sciezka()));
    ASSERT_TRUE(inny.open(QIODevice::ReadWrite));
    EXPECT_EQ(wywolaj("start"), Value(true));
    ASSERT_TRUE(czekajNa([&] { return ile("blad") == 1 && !runner::registeredMeter()->dziala(); }));
    const QString tekst = zTypem("blad").front()["tekst"].toString();
    // The error names the port and ends with a hint that another program may be using it.
    EXPECT_TRUE(tekst.startsWith(QStringLiteral("Port %1: ").arg(QString::fromStdString(s.sym.sciezka())))) << tekst.toStdString();
    EXPECT_TRUE(tekst.endsWith(QStringLiteral(" (czy nie jest zajęty przez inny program?)"))) << tekst.toStdString();
    EXPECT_NE(log().find("pętla: port się nie otworzył"), std::string::npos);
    // No query reaches the meter when the port never opened.
    EXPECT_EQ(s.sym.zapytania(), 0);
}

TEST_F(MiernikTest, UnregisteringWhileReadingStopsTheThread)
{
    SymulatorWTle s;
    portNa(s.sym.sciezka());
    EXPECT_EQ(wywolaj("start"), Value(true));
    ASSERT_TRUE(czekajNa([&] { return ile("pomiar") >= 1; }));
    // A weak reference shows whether the meter object outlives unregistering.
    std::weak_ptr<runner::Miernik> slaby = runner::registeredMeter();
    runner::unregisterMeter();
    EXPECT_EQ(runner::registeredMeter(), nullptr);
    // Expired means nothing keeps a shared owner of the meter once unregisterMeter returns.
    EXPECT_TRUE(slaby.expired());
    // No task is left waiting in the queue.
    EXPECT_EQ(runner::taskQueue().pending(), 0u);
    // Both channels' handlers are removed from the messenger.
    EXPECT_FALSE(messenger.hasHandler(engine::Side::Platform, "kelvaro/sonel_info"));
    EXPECT_FALSE(messenger.hasHandler(engine::Side::Platform, "kelvaro/sonel"));
}

} // namespace
