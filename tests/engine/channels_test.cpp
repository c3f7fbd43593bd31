/*
 * Tests the method and event channels, which carry calls between two endpoints on one
 * BinaryMessenger. Each test registers a handler on the Platform side and calls it from the App
 * side, either through a temporary channel object or through a named one. Delivery goes through
 * the Qt event loop, so every check spins that loop until a callback has fired. The fixture
 * declares `app` first, so ensureQtApp runs before the messenger and both endpoints are built.
 */
#include "engine/channels.h"
#include "engine/registrar.h"
#include "tests/support/qt_app.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace engine;

namespace {

// Wraps ensureQtApp in a constructor, so that it can run as a member of the fixture.
struct App {
    App() { ensureQtApp(); }
};

// Runs the event loop until `done` holds or a second has passed.
template <typename F> bool waitFor(F done)
{
    // qWaitFor keeps processing events while it polls `done`, and returns false if 1000 ms pass
    // first.
    return QTest::qWaitFor(done, 1000);
}

// Sends one call and spins the event loop until the reply lambda fills `got`. On timeout the
// expectation fails and the caller gets MethodResponse::error("timeout"), so its own checks fail
// as well instead of reading an empty optional.
MethodResponse call(const MethodChannel& ch, const QString& method, const Value& args = {})
{
    std::optional<MethodResponse> got;
    ch.invokeMethod(method, args, [&](const MethodResponse& r) { got = r; });
    EXPECT_TRUE(waitFor([&] { return got.has_value(); }));
    return got.value_or(MethodResponse::error("timeout"));
}

} // namespace

class Channels : public ::testing::Test {
protected:
    App app;
    BinaryMessenger messenger;
    Endpoint appSide{&messenger, Side::App};
    Endpoint platformSide{&messenger, Side::Platform};
};

TEST_F(Channels, UnhandledChannelAndMethodAnswerNotImplemented)
{
    MethodChannel caller(appSide, "kelvaro/saf");
    // Nothing listens on "kelvaro/saf", so the reply is NotImplemented rather than a timeout.
    EXPECT_EQ(call(caller, "listPdfs").kind, MethodResponse::Kind::NotImplemented);

    // The channel object is a temporary and is destroyed at the end of this statement, yet the
    // calls below are still answered, so the handler outlives it.
    MethodChannel(platformSide, "kelvaro/sonel_info")
        .setMethodCallHandler([](const MethodCall& c, std::shared_ptr<MethodResult> r) {
            if (c.method == "stan")
                r->success(Value(true));
            // anything else: the result is dropped unanswered
        });
    // "nieznana" reaches the handler, which drops its result, and the caller still gets
    // NotImplemented.
    MethodChannel info(appSide, "kelvaro/sonel_info");
    EXPECT_EQ(call(info, "stan").value, Value(true));
    EXPECT_EQ(call(info, "nieznana").kind, MethodResponse::Kind::NotImplemented);
}

TEST_F(Channels, RepliesCarryValuesAndErrors)
{
    MethodChannel(platformSide, "test/echo")
        .setMethodCallHandler([](const MethodCall& c, std::shared_ptr<MethodResult> r) {
            if (c.method == "echo")
                r->success(c.arguments);
            else if (c.method == "fail")
                r->error("zly", "zły argument", c.arguments);
            else if (c.method == "throw")
                throw std::runtime_error("boom");
        });
    MethodChannel ch(appSide, "test/echo");
    // 1 << 40 only fits the int64 case, and "ż" is non-ASCII, so the echo checks both through the
    // messenger.
    const Value payload(ValueList{Value(int64_t(1) << 40), Value("ż")});
    EXPECT_EQ(call(ch, "echo", payload).value, payload);
    const MethodResponse e = call(ch, "fail", Value(int32_t(9)));
    EXPECT_EQ(e.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(e.code, "zly");
    EXPECT_EQ(e.details, Value(int32_t(9)));
    // An exception thrown by the handler comes back as an Error with code "exception" and what()
    // as its message.
    const MethodResponse t = call(ch, "throw");
    EXPECT_EQ(t.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(t.code, "exception");
    EXPECT_EQ(t.message, "boom");
}

// The empty reply callback is allowed. `handled` is still false right after invokeMethod, so the
// message is only processed once the event loop runs.
TEST_F(Channels, SendingNeverDeliversInsideTheCall)
{
    bool handled = false;
    MethodChannel(platformSide, "test/later").setMethodCallHandler([&](const MethodCall&, std::shared_ptr<MethodResult> r) {
        handled = true;
        r->success();
    });
    MethodChannel(appSide, "test/later").invokeMethod("x", {}, {});
    EXPECT_FALSE(handled);
    EXPECT_TRUE(waitFor([&] { return handled; }));
}

TEST_F(Channels, EventStreamDeliversInOrderUntilCancel)
{
    std::shared_ptr<EventSink> producer;
    Value listenArgs;
    bool cancelled = false;
    // The two lambdas are the listen and cancel handlers. The listen handler keeps the sink so
    // that the test can push events later.
    EventChannel(platformSide, "kelvaro/sonel")
        .setStreamHandler({[&](const Value& args, std::shared_ptr<EventSink> sink) {
                               listenArgs = args;
                               producer = sink;
                               return MethodResponse::success({});
                           },
                           [&](const Value&) {
                               cancelled = true;
                               return MethodResponse::success({});
                           }});

    QList<Value> events;
    QList<QString> errors;
    bool done = false;
    EventChannel listener(appSide, "kelvaro/sonel");
    // The three callbacks take events, errors (by code) and end of stream, in that order.
    listener.listen(Value("od-razu"), {[&](const Value& v) { events << v; },
                                       [&](const MethodResponse& r) { errors << r.code; },
                                       [&] { done = true; }});
    ASSERT_TRUE(waitFor([&] { return producer != nullptr; }));
    EXPECT_EQ(listenArgs, Value("od-razu"));
    producer->success(Value(ValueMap{{Value("typ"), Value("pomiar")}, {Value("lux"), Value(342.0)}}));
    producer->success(Value(ValueMap{{Value("typ"), Value("brak")}}));
    producer->error("blad", "port zamknięty");
    // The two successes and the error arrive in the order in which they were sent.
    ASSERT_TRUE(waitFor([&] { return events.size() == 2 && errors.size() == 1; }));
    EXPECT_EQ(events[0]["typ"], Value("pomiar"));
    EXPECT_EQ(events[1]["typ"], Value("brak"));
    EXPECT_EQ(errors[0], "blad");

    producer->endOfStream();
    EXPECT_TRUE(waitFor([&] { return done; }));

    // After cancel the cancel handler runs, and later sends are dropped. The 20 ms wait gives a
    // stray delivery time to show up in `events`.
    listener.cancel();
    EXPECT_TRUE(waitFor([&] { return cancelled; }));
    producer->success(Value("po anulowaniu"));
    QTest::qWait(20);
    EXPECT_EQ(events.size(), 2);
}

TEST_F(Channels, ListeningWithoutProducerIsNotImplemented)
{
    std::optional<MethodResponse> subscribed;
    // With no stream handler on "kelvaro/light", the subscription result callback gets
    // NotImplemented.
    EventChannel(appSide, "kelvaro/light").listen({}, {}, [&](const MethodResponse& r) { subscribed = r; });
    ASSERT_TRUE(waitFor([&] { return subscribed.has_value(); }));
    EXPECT_EQ(subscribed->kind, MethodResponse::Kind::NotImplemented);
}

TEST_F(Channels, RegistrarSetsUpPluginsInOrder)
{
    Registrar reg(&messenger);
    const PluginKind kinds[] = {PluginKind::FileSelector, PluginKind::PermissionHandler, PluginKind::AudioRecorder,
                                PluginKind::SpeechToText, PluginKind::UrlLauncher};
    for (PluginKind k : kinds) {
        // Captures `k` by value, so each setup lambda sees its own kind. Only UrlLauncher installs
        // a handler, which is why SpeechToText below answers NotImplemented.
        reg.registerPlugin(k, [k](Endpoint platform) {
            if (k == PluginKind::UrlLauncher)
                MethodChannel(platform, pluginChannel(k))
                    .setMethodCallHandler([](const MethodCall&, std::shared_ptr<MethodResult> r) { r->success(true); });
        });
    }
    // registered() gives the channel names in the order of registration, and pluginChannel maps
    // each kind to its name in this list.
    EXPECT_EQ(reg.registered(),
              (QStringList{"kelvaro/file_selector", "kelvaro/permissions", "kelvaro/record", "kelvaro/speech_to_text",
                           "kelvaro/url_launcher"}));
    EXPECT_EQ(call(MethodChannel(appSide, pluginChannel(PluginKind::UrlLauncher)), "launch").value, Value(true));
    EXPECT_EQ(call(MethodChannel(appSide, pluginChannel(PluginKind::SpeechToText)), "listen").kind,
              MethodResponse::Kind::NotImplemented);
}
