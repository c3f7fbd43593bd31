/*
 * Tests the lux meter calibration dialog. Two points, each a raw sensor reading and a reference
 * value, define the line lux = a*raw + b that is stored in QSettings. The dialog's "catch" buttons
 * ask for sensor readings over the "kelvaro/light" event channel. The fixture joins an App
 * endpoint and a Platform endpoint through one in-process messenger, so a test can act as the
 * platform by setting a stream handler on platforma. Each test starts from cleared calibration.
 */
#include "app/measure/kalibracja_lux_dialog.h"

#include "app/diag/komunikaty.h"
#include "engine/channels.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QTemporaryDir& konfiguracja()
{
    static QTemporaryDir d;
    return d;
}

QApplication& aplikacja()
{
    // The static initializer sets XDG_CONFIG_HOME once per process, before the application exists,
    // so saved preferences go to the private folder.
    static bool raz = [] {
        // the program's preferences go to a private folder
        qputenv("XDG_CONFIG_HOME", konfiguracja().path().toUtf8());
        return true;
    }();
    (void)raz;
    return *ensureQtApp();
}

struct Dialog : ::testing::Test {
    void SetUp() override
    {
        aplikacja();
        // Clears stored calibration, so each dialog opens with no points.
        wyczyscKalibracjeLux();
    }
    engine::BinaryMessenger messenger;
    engine::Endpoint app{&messenger, engine::Side::App};
    engine::Endpoint platforma{&messenger, engine::Side::Platform};
};

TEST_F(Dialog, TwoPointsShowFormulaCheckAndSave)
{
    KalibracjaLuxDialog d(app);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Kalibracja luksomierza"));
    EXPECT_FALSE(d.zapisz()->isEnabled());
    EXPECT_EQ(d.uwaga()->text(), QStringLiteral("Bez dwóch kompletnych punktów obowiązuje odczyt surowy (bez przelicznika)."));
    // Fields 0 and 1 are the first point (raw, reference), fields 2 and 3 the second. a =
    // (760−100)/(800−120) = 660/680 ≈ 0.9706 and b = 100 − 0.9706·120 ≈ −16.47, so a raw reading
    // of 100 gives about 80.6 lx, shown with a decimal comma.
    QTest::keyClicks(d.pole(0), "120");
    QTest::keyClicks(d.pole(1), "100");
    QTest::keyClicks(d.pole(2), "800");
    QTest::keyClicks(d.pole(3), "760");
    ASSERT_TRUE(d.zapisz()->isEnabled());
    EXPECT_EQ(d.wzor()->text(), QStringLiteral("lux = 0,9706*surowy - 16,47"));
    EXPECT_EQ(d.sprawdzenie()->text(), QStringLiteral("Sprawdzenie: 100 lx na czujniku daje 80,6lx."));
    QTest::mouseClick(d.zapisz(), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_NEAR(kalibracjaLux().a, 0.970588, 1e-6);
    QSettings s(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    EXPECT_NEAR(s.value("lux_kal_b").toDouble(), -16.470588, 1e-6);
    EXPECT_DOUBLE_EQ(s.value("lux_p2_wzorzec").toDouble(), 760.0);

    // the next dialog starts from the stored points; removing clears everything
    KalibracjaLuxDialog d2(app);
    d2.show();
    EXPECT_EQ(d2.pole(1)->text(), QStringLiteral("100"));
    EXPECT_TRUE(d2.usun()->isVisible());
    QTest::mouseClick(d2.usun(), Qt::LeftButton);
    EXPECT_EQ(d2.result(), QDialog::Accepted);
    EXPECT_EQ(kalibracjaLux(), KalibracjaLux{});
    QSettings s2(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    EXPECT_FALSE(s2.contains("lux_p1_surowy"));
}

TEST_F(Dialog, ReversedPointsExplainWhyAndCancelKeepsTheStore)
{
    KalibracjaLuxDialog d(app);
    d.show();
    // Raw 100 → 500 and raw 800 → 100 give a falling line, so saving stays disabled.
    QTest::keyClicks(d.pole(0), "100");
    QTest::keyClicks(d.pole(1), "500");
    QTest::keyClicks(d.pole(2), "800");
    QTest::keyClicks(d.pole(3), "100");
    EXPECT_FALSE(d.zapisz()->isEnabled());
    EXPECT_EQ(d.uwaga()->text(),
              QStringLiteral("Te punkty nie dają kalibracji — odczyty zbyt blisko siebie albo odwrotna kolejność."));
    QTest::mouseClick(d.anuluj(), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(kalibracjaLux(), KalibracjaLux{});
}

TEST_F(Dialog, CatchWithoutSensorReportsThePlatformError)
{
    KalibracjaLuxDialog d(app);
    d.show();
    // No stream handler is registered on the platform side, so the catch fails. Both catch buttons
    // stay disabled until it ends, and the message names the channel.
    QTest::mouseClick(d.zlap(0), Qt::LeftButton);
    EXPECT_FALSE(d.zlap(0)->isEnabled());
    EXPECT_FALSE(d.zlap(1)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(d.zlap(0)->isEnabled(), 5000);
    EXPECT_TRUE(d.pole(0)->text().isEmpty());
    ASSERT_TRUE(pasekKomunikatu(&d));
    EXPECT_TRUE(pasekKomunikatu(&d)->tekst().contains("kelvaro/light"));
}

TEST_F(Dialog, CatchFillsTheSensorFieldWithTheRawAverage)
{
    KalibracjaLuxDialog d(app);
    d.show();
    std::shared_ptr<engine::EventSink> sink;
    engine::EventChannel(platforma, "kelvaro/light").setStreamHandler(
        {[&](const engine::Value&, std::shared_ptr<engine::EventSink> s) {
             sink = s;
             QTimer::singleShot(150, [s] {
                 s->success(engine::Value(engine::ValueMap{{"lux", 123.456}}));
             });
             return engine::MethodResponse::success({});
         },
         {}});
    // Stored a=2, b=5 do not change the caught value: the field shows the raw 123.456 as "123,46".
    // zlap(1) fills field 2, the second point's raw reading.
    zapiszKalibracjeLux({2, 5}, {});
    QTest::mouseClick(d.zlap(1), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(d.pole(2)->text(), QStringLiteral("123,46"), 5000);
    EXPECT_TRUE(d.zlap(1)->isEnabled());
    zapiszKalibracjeLux({}, {});
}

TEST_F(Dialog, SilentSensorGivesNoReadingAfterTwoAndAHalfSeconds)
{
    KalibracjaLuxDialog d(app);
    d.show();
    engine::EventChannel(platforma, "kelvaro/light").setStreamHandler(
        {[&](const engine::Value&, std::shared_ptr<engine::EventSink>) { return engine::MethodResponse::success({}); }, {}});
    QTest::mouseClick(d.zlap(0), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(d.zlap(0)->isEnabled(), 5000);
    ASSERT_TRUE(pasekKomunikatu(&d));
    EXPECT_EQ(pasekKomunikatu(&d)->tekst(), QStringLiteral("Brak odczytu z czujnika"));
    EXPECT_TRUE(d.pole(0)->text().isEmpty());
}

} // namespace
