/*
 * Tests GPS tagging of attachments: first the label texts and position check of GeoFix, then
 * GeoTag::tag talking to fake platform handlers over an in-process messenger. The Geo fixture
 * installs those handlers on the app's geo channel and on the permission-handler plugin channel.
 * It then calls tag with a fixed photo path, plan name and folder, and waits for the callback.
 * With no handler installed, the result is expected to be unsupported.
 */
#include "app/viewer/notatki/geo.h"

#include "pomoc.h"
#include "../../support/qt_app.h"

#include "engine/channels.h"
#include "engine/registrar.h"

#include <gtest/gtest.h>

namespace {

using engine::Value;

TEST(GeoFix, Labels)
{
    GeoFix f;
    f.status = GeoStatus::ok;
    f.lat = 52.2296756;
    f.lon = 21.0122287;
    // Coordinates print with six decimals, so 52.2296756 rounds to 52.229676.
    EXPECT_EQ(f.label(), QStringLiteral("GPS 52.229676, 21.012229"));
    f.accuracy = 7.6;
    // Accuracy is shown in whole metres: 7.6 rounds up to ±8.
    EXPECT_EQ(f.label(), QStringLiteral("GPS 52.229676, 21.012229 ±8 m"));
    EXPECT_TRUE(f.maPozycje());
    // Clearing only the longitude is enough for maPozycje to report no position.
    f.lon.reset();
    EXPECT_FALSE(f.maPozycje());
    // An error status with no message is expected to print a question mark in the parentheses.
    const std::pair<GeoStatus, const char*> przypadki[] = {
        {GeoStatus::noPermission, "GPS: brak uprawnień"}, {GeoStatus::gpsOff, "GPS: wyłączony"},
        {GeoStatus::noFix, "GPS: brak poprawki"},         {GeoStatus::unsupported, "GPS: nieobsługiwane"},
        {GeoStatus::error, "GPS: błąd (?)"},
    };
    for (const auto& [s, t] : przypadki) {
        GeoFix g;
        g.status = s;
        EXPECT_EQ(g.label(), QString::fromUtf8(t));
        EXPECT_FALSE(g.maPozycje());
    }
    // Only the message is set here, yet the label reads as an error, so a default GeoFix is
    // expected to count as an error.
    GeoFix e;
    e.message = QStringLiteral("timeout");
    EXPECT_EQ(e.label(), QStringLiteral("GPS: błąd (timeout)"));
}

class Geo : public ::testing::Test {
protected:
    void SetUp() override { ensureQtApp(); }
    // Tags a fixed photo and blocks until the callback arrives. If the wait fails, the EXPECT
    // records it and a default GeoFix is returned so the test can go on.
    GeoFix taguj()
    {
        std::optional<GeoFix> wynik;
        GeoTag::tag(engine::Endpoint(&m, engine::Side::App), QStringLiteral("/p/zalaczniki/a.jpg"),
                    QStringLiteral("plan.pdf"), QStringLiteral("/p"), [&](GeoFix f) { wynik = f; });
        EXPECT_TRUE(czekajNa([&] { return wynik.has_value(); }));
        return wynik.value_or(GeoFix{});
    }
    // Installs the platform-side answer for the geo channel that tag calls.
    void geo(std::function<void(const engine::MethodCall&, std::shared_ptr<engine::MethodResult>)> h)
    {
        engine::MethodChannel(engine::Endpoint(&m, engine::Side::Platform), QString::fromLatin1(kKanalGeo))
            .setMethodCallHandler(std::move(h));
    }
    engine::BinaryMessenger m;
};

TEST_F(Geo, NoServiceMeansUnsupported)
{
    const GeoFix f = taguj();
    EXPECT_EQ(f.status, GeoStatus::unsupported);
    EXPECT_FALSE(f.maPozycje());
}

TEST_F(Geo, RequestCarriesThePhotoAndThePlanAndTheAnswerIsRead)
{
    Value args;
    geo([&](const engine::MethodCall& c, std::shared_ptr<engine::MethodResult> r) {
        args = c.arguments;
        // The longitude is sent as an int32, to check that integer coordinates are read as
        // 19.000000.
        r->success(Value(engine::ValueMap{{Value("status"), Value("ok")},
                                          {Value("lat"), Value(50.5)},
                                          {Value("lon"), Value(int32_t{19})},
                                          {Value("accuracy"), Value(3.2)},
                                          {Value("provider"), Value("gps")}}));
    });
    const GeoFix f = taguj();
    EXPECT_EQ(f.status, GeoStatus::ok);
    EXPECT_EQ(f.label(), QStringLiteral("GPS 50.500000, 19.000000 ±3 m"));
    EXPECT_EQ(f.provider, QStringLiteral("gps"));
    EXPECT_EQ(args[QStringLiteral("path")].toString(), QStringLiteral("/p/zalaczniki/a.jpg"));
    // The request is expected to carry fixed timeout and staleness limits: 6000 ms and 120000 ms.
    EXPECT_EQ(args[QStringLiteral("timeoutMs")].toInt(), 6000);
    EXPECT_EQ(args[QStringLiteral("allowStaleMs")].toInt(), 120000);
    EXPECT_EQ(args[QStringLiteral("software")].toString(), QStringLiteral("Kelvaro"));
    // The folder travels as the subject and the plan name as the comment.
    EXPECT_EQ(args[QStringLiteral("subject")].toString(), QStringLiteral("/p"));
    EXPECT_EQ(args[QStringLiteral("comment")].toString(), QStringLiteral("plan.pdf"));
}

TEST_F(Geo, EmptyAnswersErrorsAndUnknownStatuses)
{
    // An empty map counts as no answer at all.
    geo([](const engine::MethodCall&, std::shared_ptr<engine::MethodResult> r) { r->success(Value(engine::ValueMap{})); });
    GeoFix f = taguj();
    EXPECT_EQ(f.label(), QStringLiteral("GPS: błąd (brak odpowiedzi)"));
    geo([](const engine::MethodCall&, std::shared_ptr<engine::MethodResult> r) { r->error("geo", "czujnik padł"); });
    EXPECT_EQ(taguj().label(), QStringLiteral("GPS: błąd (czujnik padł)"));
    // An unknown status falls back to an error carrying the reply's message.
    geo([](const engine::MethodCall&, std::shared_ptr<engine::MethodResult> r) {
        r->success(Value(engine::ValueMap{{Value("status"), Value("dziwny")}, {Value("message"), Value("x")}}));
    });
    EXPECT_EQ(taguj().label(), QStringLiteral("GPS: błąd (x)"));
}

TEST_F(Geo, NoPermissionAsksOnceAndTriesAgain)
{
    int wywolania = 0;
    geo([&](const engine::MethodCall&, std::shared_ptr<engine::MethodResult> r) {
        ++wywolania;
        // Only the first call reports no permission; every later one reports no fix.
        r->success(Value(engine::ValueMap{{Value("status"), Value(wywolania == 1 ? "no_permission" : "no_fix")}}));
    });
    QStringList pytania;
    engine::MethodChannel(engine::Endpoint(&m, engine::Side::Platform), engine::pluginChannel(engine::PluginKind::PermissionHandler))
        .setMethodCallHandler([&](const engine::MethodCall& c, std::shared_ptr<engine::MethodResult> r) {
            pytania << c.method;
            // The status check answers 0 and the request answers 1 for location. After this
            // exchange tag is expected to call the geo channel a second time.
            if (c.method == QLatin1String("checkPermissionStatus"))
                r->success(Value(int32_t{0}));
            else
                r->success(Value(engine::ValueMap{{Value("location"), Value(int32_t{1})}}));
        });
    EXPECT_EQ(taguj().status, GeoStatus::noFix);
    EXPECT_EQ(wywolania, 2);
    // Exactly one check followed by one request, in that order.
    EXPECT_EQ(pytania, (QStringList{QStringLiteral("checkPermissionStatus"), QStringLiteral("requestPermissions")}));

    // Permanently denied: no second call, the answer stays "no permission".
    wywolania = 0;
    // This handler answers 4 to every method, so tag must not retry the geo call.
    engine::MethodChannel(engine::Endpoint(&m, engine::Side::Platform), engine::pluginChannel(engine::PluginKind::PermissionHandler))
        .setMethodCallHandler([](const engine::MethodCall&, std::shared_ptr<engine::MethodResult> r) { r->success(Value(int32_t{4})); });
    EXPECT_EQ(taguj().status, GeoStatus::noPermission);
    EXPECT_EQ(wywolania, 1);
}

} // namespace
