/*
 * Tests the lux calibration store and the sensor client that listens on "kelvaro/light". Saving
 * writes a, b and the optional reference points to a QSettings and also makes them the current
 * calibration, read back through kalibracjaLux() and punktyKalibracjiLux(). Loading replaces that
 * current value, so the tests first save a known value to a scratch file, and a load that changed
 * nothing would then show. The sensor keeps timed samples, averages them and applies the current
 * calibration.
 */
#include "app/measure/lux.h"

#include "engine/channels.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Built once for the whole binary; argc and argv are static because QCoreApplication needs them to
// stay valid for its whole lifetime.
QCoreApplication& aplikacja()
{
    static int argc = 1;
    static char nazwa[] = "lux_test";
    static char* argv[] = {nazwa, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class KalibracjaStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        aplikacja();
        ASSERT_TRUE(dir.isValid());
    }
    // Each call opens the same ini file anew, and the tests close each one in its own block so its
    // writes are flushed before the next one reads the file.
    QSettings plik() { return QSettings(dir.filePath("prefs.ini"), QSettings::IniFormat); }
    QTemporaryDir dir;
};

TEST_F(KalibracjaStore, SaveLoadAndClearRoundTrip)
{
    {
        QSettings s = plik();
        zapiszKalibracjeLux(s, {0.5, 3.0}, {120.0, 100.0, std::nullopt, 760.0});
    }
    // Saving identity elsewhere resets the current value, so the load below must bring 0.5 and 3.0
    // back itself.
    zapiszKalibracjeLux(*std::make_unique<QSettings>(dir.filePath("inny.ini"), QSettings::IniFormat), {}, {});
    EXPECT_EQ(kalibracjaLux(), KalibracjaLux{});
    {
        QSettings s = plik();
        // A missing point is not written as a key at all.
        EXPECT_FALSE(s.contains("lux_p2_surowy"));
        wczytajKalibracjeLux(s);
    }
    EXPECT_EQ(kalibracjaLux(), (KalibracjaLux{0.5, 3.0}));
    EXPECT_EQ(punktyKalibracjiLux(), (PunktyKalibracji{120.0, 100.0, std::nullopt, 760.0}));
    {
        QSettings s = plik();
        zapiszKalibracjeLux(s, {}, {});
        EXPECT_FALSE(s.contains("lux_kal_a"));
        EXPECT_FALSE(s.contains("lux_kal_b"));
        EXPECT_FALSE(s.contains("lux_p1_surowy"));
    }
}

TEST_F(KalibracjaStore, UnusableStoredValuesFallBackToIdentity)
{
    struct P { QVariant a, b; };
    // A zero, negative, non-numeric, missing or NaN a, or a missing b, must each fall back to
    // identity.
    const P przypadki[] = {{-1.0, 2.0}, {0.0, 2.0}, {"x", 2.0}, {QVariant(), 2.0}, {2.0, QVariant()},
                           {std::nan(""), 1.0}};
    for (const auto& p : przypadki) {
        {
            QSettings s = plik();
            s.clear();
            if (p.a.isValid())
                s.setValue("lux_kal_a", p.a);
            if (p.b.isValid())
                s.setValue("lux_kal_b", p.b);
        }
        QSettings s = plik();
        // Saving 3, 3 elsewhere first means a load that kept the old value would fail the check.
        zapiszKalibracjeLux(*std::make_unique<QSettings>(dir.filePath("inny.ini"), QSettings::IniFormat), {3, 3}, {});
        wczytajKalibracjeLux(s);
        EXPECT_EQ(kalibracjaLux(), KalibracjaLux{}) << p.a.toString().toStdString();
    }
}

TEST_F(KalibracjaStore, UnreadableStoreResetsEverything)
{
    QFile f(dir.filePath("zly.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General\nlux_kal_a=2\n\x01\x02");
    f.close();
    QSettings zly(dir.filePath("zly.ini"), QSettings::IniFormat);
    zapiszKalibracjeLux(*std::make_unique<QSettings>(dir.filePath("inny.ini"), QSettings::IniFormat), {3, 3}, {1.0, 2.0, 3.0, 4.0});
    // The broken header makes the file unreadable, and loading it resets both calibration and
    // points even though the scratch save has just set them.
    ASSERT_EQ(zly.status(), QSettings::FormatError);
    wczytajKalibracjeLux(zly);
    EXPECT_EQ(kalibracjaLux(), KalibracjaLux{});
    EXPECT_EQ(punktyKalibracjiLux(), PunktyKalibracji{});
}

// A platform side that pushes events to the client on "kelvaro/light".
struct Czujnik : ::testing::Test {
    void SetUp() override { aplikacja(); }
    void czekaj() { for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(); }
    engine::BinaryMessenger messenger;
    engine::Endpoint app{&messenger, engine::Side::App};
    engine::Endpoint platforma{&messenger, engine::Side::Platform};
};

TEST_F(Czujnik, WithoutPlatformHandlerReportsTheError)
{
    LuxCzujnik c(app);
    int zmiany = 0;
    QObject::connect(&c, &LuxCzujnik::zmieniono, [&] { ++zmiany; });
    c.start();
    czekaj();
    EXPECT_TRUE(c.blad());
    EXPECT_TRUE(c.tekstBledu().contains("kelvaro/light"));
    EXPECT_FALSE(c.gotowy());
    EXPECT_EQ(c.tekstSredniej(), QStringLiteral("—"));
    EXPECT_EQ(zmiany, 1);
}

TEST_F(Czujnik, AveragesTheLastSecondAndKeepsFourSeconds)
{
    std::shared_ptr<engine::EventSink> sink;
    engine::EventChannel(platforma, "kelvaro/light").setStreamHandler(
        {[&](const engine::Value&, std::shared_ptr<engine::EventSink> s) {
             sink = s;
             return engine::MethodResponse::success({});
         },
         {}});
    // Reset to identity so that raw and calibrated averages agree in this test.
    zapiszKalibracjeLux(*std::make_unique<QSettings>(QTemporaryDir().filePath("x.ini"), QSettings::IniFormat), {}, {});
    // The injected clock answers 777, which is used as the time of any sample without "t".
    LuxCzujnik c(app, [] { return int64_t{777}; });
    c.start();
    czekaj();
    ASSERT_TRUE(sink);
    EXPECT_FALSE(c.blad());
    auto wyslij = [&](engine::ValueMap m) { sink->success(engine::Value(std::move(m))); czekaj(); };
    // Only this first event carries the 1000 limit, yet 995 still shows as saturated at the end;
    // the integer 20 below is accepted as a reading.
    wyslij({{"lux", 10.0}, {"t", int64_t{0}}, {"max", 1000.0}});
    wyslij({{"lux", 20}, {"t", int64_t{500}}});
    wyslij({{"lux", 30.0}, {"t", int64_t{1200}}});
    wyslij({{"lux", 50.0}, {"t", int64_t{1900}}});
    // The average runs back one second from the last sample at 1900, so 30 and 50 give 40.
    EXPECT_DOUBLE_EQ(*c.sredniaSurowa(), 40.0);
    EXPECT_EQ(c.probki().size(), 4u) << "the 0 ms sample stays until 4000 ms have passed";
    wyslij({{"lux", "dużo"}, {"t", int64_t{4100}}});
    wyslij({{"lux", std::nan("")}});
    EXPECT_EQ(c.probki().size(), 4u) << "events without a finite lux are ignored";
    wyslij({{"lux", 70.0}});
    EXPECT_EQ(c.probki().back().t, 777) << "no time: the current time is used";
    wyslij({{"lux", 995.0}, {"t", int64_t{4100}}});
    EXPECT_EQ(c.probki().front().t, 500) << "the 0 ms sample is dropped after 4000 ms";
    // Within one second of 4100 only the 995 sample is left, since 777 and the others are older.
    EXPECT_DOUBLE_EQ(*c.srednia(), 995.0);
    EXPECT_EQ(c.tekstSredniej(), QStringLiteral("≥1000lx"));

    sink->error("E1", "czujnik zajęty");
    czekaj();
    EXPECT_TRUE(c.blad());
    EXPECT_EQ(c.tekstBledu(), QStringLiteral("czujnik zajęty"));
    EXPECT_FALSE(c.gotowy());
    // Without a message, the error text falls back to the error code.
    sink->error("E2");
    czekaj();
    EXPECT_EQ(c.tekstBledu(), QStringLiteral("E2"));
    wyslij({{"lux", 100.0}, {"t", int64_t{4200}}});
    EXPECT_FALSE(c.blad()) << "the next sample clears the error";
    EXPECT_TRUE(c.gotowy());

    c.dispose();
    wyslij({{"lux", 5.0}, {"t", int64_t{4300}}});
    EXPECT_EQ(c.probki().back().t, 4200) << "a released client ignores events";
}

TEST_F(Czujnik, CalibrationAppliesAndNegativeResultsGiveZero)
{
    std::shared_ptr<engine::EventSink> sink;
    engine::EventChannel(platforma, "kelvaro/light").setStreamHandler(
        {[&](const engine::Value&, std::shared_ptr<engine::EventSink> s) {
             sink = s;
             return engine::MethodResponse::success({});
         },
         {}});
    QTemporaryDir d;
    QSettings s(d.filePath("k.ini"), QSettings::IniFormat);
    zapiszKalibracjeLux(s, {1.5, -50.0}, {});
    LuxCzujnik c(app);
    c.start();
    czekaj();
    // 100·1.5−50 = 100, so a single sample reads unchanged.
    sink->success(engine::Value(engine::ValueMap{{"lux", 100.0}, {"t", int64_t{1}}}));
    czekaj();
    EXPECT_DOUBLE_EQ(*c.srednia(), 100.0);
    EXPECT_EQ(c.tekstSredniej(), QStringLiteral("100lx"));
    sink->success(engine::Value(engine::ValueMap{{"lux", 0.0}, {"t", int64_t{2}}}));
    sink->success(engine::Value(engine::ValueMap{{"lux", 0.0}, {"t", int64_t{3}}}));
    czekaj();
    EXPECT_DOUBLE_EQ(*c.srednia(), 0.0) << "(100+0+0)/3*1.5-50 < 0";
    // Puts the current calibration back to identity for the tests that run after this one.
    zapiszKalibracjeLux(s, {}, {});
}

} // namespace
