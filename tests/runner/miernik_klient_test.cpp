// The application's meter client against the program's real driver and the simulated meter on
// a pseudo-terminal: the whole road of a reading, unplugging and plugging in again.
#include "app/measure/sonel.h"
#include "runner/miernik/miernik.h"
#include "runner/okno_natywne.h"
#include "runner/rejestracja_miernika.h"
#include "runner/task_queue.h"

#include "host_app.h"
#include "log_file.h"
#include "tests/support/miernik_testowy.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

const std::string& folder = runner_test::logFolder();

using miernik_test::czekajNa;
using Symulator = miernik_test::SymulatorWTle;

TEST(MiernikKlient, AReadingTravelsFromTheMeterToTheClientAndUnpluggingIsSeen)
{
    runner_test::hostApp();
    engine::BinaryMessenger messenger;
    miernik_test::OknoKolejki okno;
    runner::registerMeter(engine::Endpoint(&messenger, engine::Side::Platform), okno.budzenie());
    SonelMiernik klient(engine::Endpoint(&messenger, engine::Side::App));
    {
        Symulator s({342, 2, false, sonel_symulator::Tryb::Rozlacz, 2});
        klient.nasluch();
        ASSERT_TRUE(czekajNa([&] { return klient.podlaczony(); }));
        bool odpowiedz = false;
        klient.start([&](bool ok) { odpowiedz = ok; });
        ASSERT_TRUE(czekajNa([&] { return klient.odczyt().has_value(); }));
        EXPECT_TRUE(odpowiedz);
        EXPECT_TRUE(klient.aktywny());
        EXPECT_EQ(klient.odczyt()->podglad(), "342lx");
        EXPECT_EQ(klient.odczyt()->zakres, "4000 lx");
        // The meter hangs up after its second answer.
        ASSERT_TRUE(czekajNa([&] { return !klient.aktywny(); }));
        EXPECT_FALSE(klient.podlaczony());
        EXPECT_EQ(klient.tekst(), "Miernik odłączony");
        EXPECT_FALSE(runner::registeredMeter()->dziala());
    }
    // Plugged in again: the state poll sees it and start works without restarting anything.
    Symulator nowy({99.5, 1, false, sonel_symulator::Tryb::Normalny, 0});
    klient.tykniecie();
    ASSERT_TRUE(czekajNa([&] { return klient.podlaczony(); }));
    klient.start();
    ASSERT_TRUE(czekajNa([&] { return klient.odczyt() && klient.odczyt()->podglad() == "99,5lx"; }));
    EXPECT_TRUE(klient.tekst().isEmpty());

    // Leaving the screen unsubscribes, which stops the reader.
    klient.dispose();
    ASSERT_TRUE(czekajNa([&] { return !runner::registeredMeter()->maWatek(); }));
    runner::unregisterMeter();
    ::unsetenv("KELVARO_MIERNIK_PORT");
}

} // namespace
