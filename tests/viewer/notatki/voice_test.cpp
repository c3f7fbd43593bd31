/*
 * Checks VoiceRecorder's start, level ticks, silence auto-stop and stop: first the bare
 * shouldAutoStop rule, then a scripted FalszyweZrodlo read against a clock the test sets by hand,
 * and finally the engine's method channel. The fixture's factory makes a new FalszyweZrodlo each
 * time it is called, and every one shares the fixture's Skrypt. Tests script permission, start
 * failure and file creation through Skrypt fields, and push level reports through skrypt.naPoziom,
 * which is empty once a recording has stopped. The results are read back from elapsed(), the tick
 * callback and the clock values at which naAutoStop fired.
 */
#include "app/viewer/notatki/voice.h"

#include "pomoc.h"
#include "falszywe_nagrywanie.h"
#include "../../support/qt_app.h"

#include "engine/channels.h"
#include "engine/registrar.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fields are declared before rec, so rec is destroyed first and its lambdas never outlive skrypt
// or zegar.
class Nagrywanie : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        // The second lambda is the recorder's clock, so every time it reads is the zegar value the
        // test last set.
        rec = std::make_unique<VoiceRecorder>([this] { return std::make_unique<FalszyweZrodlo>(&skrypt); },
                                              [this] { return zegar; });
        // Records the clock at each auto-stop, so a test can check both how many stops fired and
        // when.
        rec->naAutoStop = [this] { autoStopy << zegar; };
    }
    bool wystartuj()
    {
        // Stays empty unless the callback runs before start returns, so a start that would only
        // answer later counts as false here.
        std::optional<bool> ok;
        rec->start(dir.path() + QStringLiteral("/n.wav"), [&](bool b) { ok = b; });
        return ok.value_or(false);
    }
    // Feeds one level report every 100 ms from `od` to `do_` (exclusive) with `poziom(t)`.
    void podawaj(qint64 od, qint64 doo, const std::function<double(qint64)>& poziom)
    {
        // The loop leaves zegar at the last report time plus 100. The guard stops reports once the
        // recorder has released the input, for example after an auto-stop.
        for (zegar = od; zegar < doo; zegar += 100)
            if (skrypt.naPoziom)
                skrypt.naPoziom(poziom(zegar));
    }

    QTemporaryDir dir;
    Skrypt skrypt;
    qint64 zegar = 0;
    QList<qint64> autoStopy;
    std::unique_ptr<VoiceRecorder> rec;
};

TEST(VoiceRule, AutoStopNeedsOneSecondRunningAndThreeSecondsOfSilence)
{
    // Each case is (ms since start, ms since last sound, expected). A stop needs at least 1000 ms
    // of recording and 3000 ms of quiet, both bounds inclusive: 999/3000 and 1000/2999 stay
    // running, while 1000/3000 stops.
    const std::tuple<qint64, qint64, bool> przypadki[] = {
        {0, 0, false},       {999, 3000, false}, {1000, 2999, false}, {1000, 3000, true},
        {3000, 3000, true},  {10000, 2500, false}, {10000, 9000, true},
    };
    for (const auto& [odStartu, odDzwieku, wynik] : przypadki)
        EXPECT_EQ(VoiceRecorder::shouldAutoStop(odStartu, odDzwieku), wynik) << odStartu << " " << odDzwieku;
}

TEST_F(Nagrywanie, SilenceStopsThreeSecondsAfterTheStart)
{
    // With no loud report, quiet is counted from the start: 10000 + 3000 gives the stop at 13000.
    // Reports keep coming until 20000, yet only one stop is recorded.
    zegar = 10000;
    ASSERT_TRUE(wystartuj());
    EXPECT_TRUE(rec->nagrywa());
    podawaj(10000, 20000, [](qint64) { return -55.0; });
    ASSERT_EQ(autoStopy.size(), 1);
    EXPECT_EQ(autoStopy[0], 13000);
}

TEST_F(Nagrywanie, EveryLoudMomentPushesTheStopThreeSecondsFurther)
{
    // The last loud report is at 4500, so the stop lands at 4500 + 3000 = 7500. The -40 dB report
    // at 7000 does not reset the quiet.
    zegar = 0;
    ASSERT_TRUE(wystartuj());
    // Sound at 2.0 s and at 4.5 s; exactly -40 dBFS is not louder than the threshold.
    podawaj(0, 12000, [](qint64 t) {
        if (t == 2000 || t == 4500)
            return -12.0;
        return t == 7000 ? -40.0 : -70.0;
    });
    ASSERT_EQ(autoStopy.size(), 1);
    EXPECT_EQ(autoStopy[0], 7500);
}

TEST_F(Nagrywanie, TicksCarryElapsedTimeAndLevel)
{
    QList<std::pair<qint64, std::optional<double>>> tiki;
    rec->naTik = [&](qint64 ms, std::optional<double> db) { tiki.append({ms, db}); };
    // Started at 500 and reported at 750, so both the tick and elapsed() give 750 - 500 = 250 ms,
    // and the tick carries the reported level.
    zegar = 500;
    ASSERT_TRUE(wystartuj());
    zegar = 750;
    skrypt.naPoziom(-20.0);
    ASSERT_EQ(tiki.size(), 1);
    EXPECT_EQ(tiki[0].first, 250);
    EXPECT_EQ(tiki[0].second, -20.0);
    EXPECT_EQ(rec->elapsed(), 250);
}

TEST_F(Nagrywanie, StopGivesTheFileAndEndsTheLevelReports)
{
    ASSERT_TRUE(wystartuj());
    zegar = 4200;
    std::optional<QString> plik;
    bool odpowiedz = false;
    // Against the fake input the answer arrives before stop returns. Afterwards elapsed() is 0 and
    // the level callback is cleared.
    rec->stop([&](std::optional<QString> p) { plik = p; odpowiedz = true; });
    ASSERT_TRUE(odpowiedz);
    EXPECT_EQ(plik, dir.path() + QStringLiteral("/n.wav"));
    EXPECT_FALSE(rec->nagrywa());
    EXPECT_EQ(rec->elapsed(), 0);
    EXPECT_FALSE(skrypt.naPoziom);
    // Stopping again answers none without asking the input.
    rec->stop([&](std::optional<QString> p) { plik = p; });
    EXPECT_FALSE(plik);
    // The fake counted just one stop, so the second call answered without reaching the input.
    EXPECT_EQ(skrypt.stopy, 1);
    // A fresh input serves the next recording.
    ASSERT_TRUE(wystartuj());
    // The second successful start built a new source through the factory, which shares the Skrypt
    // and so counts starts across all sources.
    EXPECT_EQ(skrypt.starty, 2);
}

TEST_F(Nagrywanie, RefusedStartsLeaveNoFile)
{
    // When permission is refused, the source's start is never called.
    skrypt.uprawnienie = false;
    EXPECT_FALSE(wystartuj());
    EXPECT_EQ(skrypt.starty, 0);
    skrypt.uprawnienie = true;
    skrypt.startOk = false;
    // The fake creates the output file even though its start fails, so the check below shows the
    // recorder removes what a failed start left.
    skrypt.tworzyPlikPrzyBledzie = true;
    EXPECT_FALSE(wystartuj());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/n.wav")));
    EXPECT_FALSE(rec->nagrywa());
    EXPECT_FALSE(rec->startuje());
    skrypt.startOk = true;
    ASSERT_TRUE(wystartuj());
    // A second start while recording answers false.
    EXPECT_FALSE(wystartuj());    // already recording
}

TEST(VoiceChannel, WithoutThePluginTheStartIsRefused)
{
    ensureQtApp();
    engine::BinaryMessenger m;
    // No handler is registered on the platform side, so the start call gets no implementation and
    // the recorder must answer false, possibly only later; hence the wait.
    VoiceRecorder rec([&] { return std::make_unique<ZrodloKanalowe>(engine::Endpoint(&m, engine::Side::App)); });
    std::optional<bool> ok;
    rec.start(QStringLiteral("/tmp/nie_powstanie.wav"), [&](bool b) { ok = b; });
    ASSERT_TRUE(czekajNa([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
}

TEST(VoiceChannel, TalksToTheRecorderPluginAndPollsTheLevel)
{
    ensureQtApp();
    QTemporaryDir dir;
    engine::BinaryMessenger m;
    engine::MethodChannel wtyczka(engine::Endpoint(&m, engine::Side::Platform),
                                  engine::pluginChannel(engine::PluginKind::AudioRecorder));
    QStringList metody;
    engine::Value argumentyStartu;
    // Logs each method name in order and answers the four methods the recorder uses; anything else
    // gets notImplemented.
    wtyczka.setMethodCallHandler([&](const engine::MethodCall& c, std::shared_ptr<engine::MethodResult> r) {
        metody << c.method;
        if (c.method == QLatin1String("hasPermission"))
            r->success(engine::Value(true));
        else if (c.method == QLatin1String("start")) {
            argumentyStartu = c.arguments;
            r->success();
        } else if (c.method == QLatin1String("getAmplitude"))
            r->success(engine::Value(engine::ValueMap{{engine::Value("current"), engine::Value(-10.5)}}));
        else if (c.method == QLatin1String("stop"))
            r->success(engine::Value(dir.path() + QStringLiteral("/g.wav")));
        else
            r->notImplemented();
    });
    VoiceRecorder rec([&] { return std::make_unique<ZrodloKanalowe>(engine::Endpoint(&m, engine::Side::App)); });
    QList<double> poziomy;
    rec.naTik = [&](qint64, std::optional<double> db) {
        if (db)
            poziomy << *db;
    };
    std::optional<bool> ok;
    rec.start(dir.path() + QStringLiteral("/g.wav"), [&](bool b) { ok = b; });
    ASSERT_TRUE(czekajNa([&] { return ok.has_value(); }));
    ASSERT_TRUE(*ok);
    // The recorder asks for mono WAV at 44100 Hz.
    EXPECT_EQ(argumentyStartu[QStringLiteral("sampleRate")].toInt(), 44100);
    EXPECT_EQ(argumentyStartu[QStringLiteral("numChannels")].toInt(), 1);
    EXPECT_EQ(argumentyStartu[QStringLiteral("encoder")].toString(), QStringLiteral("wav"));
    // The default true means the check fails when autoGain is missing; it has to be sent
    // explicitly as false.
    EXPECT_FALSE(argumentyStartu[QStringLiteral("autoGain")].toBool(true));
    // Levels come from polling getAmplitude, whose "current" value of -10.5 reaches the tick
    // callback unchanged.
    ASSERT_TRUE(czekajNa([&] { return !poziomy.isEmpty(); }));
    EXPECT_DOUBLE_EQ(poziomy[0], -10.5);
    std::optional<QString> plik;
    bool koniec = false;
    rec.stop([&](std::optional<QString> p) { plik = p; koniec = true; });
    ASSERT_TRUE(czekajNa([&] { return koniec; }));
    EXPECT_EQ(plik, dir.path() + QStringLiteral("/g.wav"));
    // Permission is asked before anything else is called on the channel.
    EXPECT_EQ(metody.first(), QStringLiteral("hasPermission"));
    EXPECT_TRUE(metody.contains(QStringLiteral("stop")));
}

} // namespace
