// The platform plug-ins as the application meets them: calls over their channels.
#include "runner/wtyczki/wtyczki.h"

#include "host_app.h"

#include "engine/channels.h"
#include "engine/engine.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using engine::MethodResponse;
using engine::PluginKind;
using engine::Value;

class Plugins : public ::testing::Test {
protected:
    // Before each test, registers the plugins on this engine with the test window.
    void SetUp() override
    {
        runner::registerPlatformPlugins(eng.registrar(), &window);
    }

    // Sends one method over the plugin's channel and runs a local event loop until the answer
    // arrives or 10 seconds pass.
    MethodResponse call(PluginKind kind, const QString& method, const Value& args = {})
    {
        MethodResponse response;
        bool done = false;
        QEventLoop loop;
        engine::MethodChannel(eng.app(), engine::pluginChannel(kind))
            .invokeMethod(method, args, [&](const MethodResponse& r) {
                response = r;
                done = true;
                loop.quit();
            });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // An answer delivered inside invokeMethod calls quit before the loop runs, which does not
        // stop a later exec; checking done avoids waiting out the whole timeout.
        if (!done)
            loop.exec();
        // Also fails when the 10-second timer, not the answer, ended the loop.
        EXPECT_TRUE(done) << qPrintable(method) << ": no answer";
        return response;
    }

    // Acts on the file dialog as soon as it is open.
    void whenDialogOpens(std::function<void(QFileDialog*)> act)
    {
        // Polls every 20 ms. The plugin's dialog runs its own modal loop, in which this timer
        // still fires; the timer is owned by the window.
        auto* timer = new QTimer(&window);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            // Does nothing until a file dialog is the active modal widget, so the timer keeps
            // firing until one appears.
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // Stopped and scheduled for deletion before act, since act closes the dialog and
                // the action must run only once.
                timer->stop();
                timer->deleteLater();
                act(d);
            }
        });
        timer->start(20);
    }

    // Members initialise in declaration order, so this reference is obtained before the engine and
    // the window are built.
    runner::AplikacjaKelvaro& app = runner_test::hostApp();   // before any widget
    engine::Engine eng;
    QWidget window;
};

TEST_F(Plugins, RegisteredInOrder)
{
    // Exactly these five channels, in registration order.
    EXPECT_EQ(eng.registrar().registered(),
              (QStringList{QStringLiteral("kelvaro/file_selector"), QStringLiteral("kelvaro/permissions"),
                           QStringLiteral("kelvaro/record"), QStringLiteral("kelvaro/speech_to_text"),
                           QStringLiteral("kelvaro/url_launcher")}));
}

TEST_F(Plugins, SpeechRecognitionAnswersNotImplemented)
{
    // Each of the three methods answers NotImplemented rather than an error or a value.
    for (const char* method : {"initialize", "listen", "hasPermission"})
        EXPECT_EQ(call(PluginKind::SpeechToText, QString::fromLatin1(method)).kind, MethodResponse::Kind::NotImplemented);
}

TEST_F(Plugins, PermissionsOfADesktopProgram)
{
    // A known permission answers status 1.
    auto r = call(PluginKind::PermissionHandler, QStringLiteral("checkPermissionStatus"), Value("microphone"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.toInt(), 1);

    r = call(PluginKind::PermissionHandler, QStringLiteral("checkPermissionStatus"), Value("telepatia"));
    // An unknown permission name is an error with code unknown_permission.
    EXPECT_EQ(r.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(r.code, QStringLiteral("unknown_permission"));

    // Answers a map from each requested name to its status.
    r = call(PluginKind::PermissionHandler, QStringLiteral("requestPermissions"),
             Value(engine::ValueList{Value("microphone"), Value("camera")}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value[QStringLiteral("microphone")].toInt(), 1);
    EXPECT_EQ(r.value[QStringLiteral("camera")].toInt(), 1);
}

// Web, mail and file addresses are accepted; script, command, settings and empty addresses are
// refused.
TEST_F(Plugins, UrlLauncherOpensOnlyWebMailAndFileAddresses)
{
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://example.com/wydanie.json", true},
        {"http://127.0.0.1:8080/", true},
        {"mailto:serwis@example.com", true},
        {"file:///tmp/plan.pdf", true},
        {"javascript:alert(1)", false},
        {"cmd.exe /c calc", false},
        {"ms-settings:privacy", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const auto r = call(PluginKind::UrlLauncher, QStringLiteral("canLaunch"),
                            Value(engine::ValueMap{{Value("url"), Value(c.url)}}));
        ASSERT_TRUE(r.ok()) << c.url;
        EXPECT_EQ(r.value.toBool(), c.accepted) << c.url;
        // Only refused addresses are passed to launch, so the test opens nothing, and launch must
        // answer false for each of them.
        if (!c.accepted) {
            const auto launched = call(PluginKind::UrlLauncher, QStringLiteral("launch"),
                                       Value(engine::ValueMap{{Value("url"), Value(c.url)}}));
            EXPECT_FALSE(launched.value.toBool()) << c.url;
        }
    }
}

TEST_F(Plugins, FolderChooserAnswersTheChosenFolderOrNull)
{
    QTemporaryDir dir;
    const Value args(engine::ValueMap{{Value("initialDirectory"), Value(dir.path())}});
    // Accepting the dialog, opened on initialDirectory, answers that folder.
    whenDialogOpens([](QFileDialog* d) { static_cast<QDialog*>(d)->accept(); });
    auto r = call(PluginKind::FileSelector, QStringLiteral("getDirectoryPath"), args);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(QDir(r.value.toString()), QDir(dir.path()));

    // Cancelling answers null rather than an error.
    whenDialogOpens([](QFileDialog* d) { d->reject(); });
    r = call(PluginKind::FileSelector, QStringLiteral("getDirectoryPath"), args);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value.isNull());
}

TEST_F(Plugins, FileChooserFiltersByExtensionAndAnswersTheFiles)
{
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("rzut parteru.pdf"));
    QFile f(plan);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QStringList filters;
    QString title;
    whenDialogOpens([&](QFileDialog* d) {
        filters = d->nameFilters();
        title = d->windowTitle();
        d->selectFile(plan);
        static_cast<QDialog*>(d)->accept();
    });
    // The expectations below show that label names the filter, confirmButtonText becomes the
    // window title, and extensions are reduced to letters, so "*.x;rm" yields "*.xrm".
    const auto r = call(PluginKind::FileSelector, QStringLiteral("openFiles"),
                        Value(engine::ValueMap{{Value("initialDirectory"), Value(dir.path())},
                                               {Value("extensions"), Value(engine::ValueList{Value("pdf"), Value("*.x;rm")})},
                                               {Value("label"), Value("Plany")},
                                               {Value("confirmButtonText"), Value("Wybierz plan")}}));
    ASSERT_TRUE(r.ok());
    // The answer is a list holding the one chosen path.
    ASSERT_TRUE(r.value.is<engine::ValueList>());
    ASSERT_EQ(r.value.as<engine::ValueList>().size(), 1u);
    EXPECT_EQ(r.value.as<engine::ValueList>()[0].toString(), plan);
    EXPECT_EQ(filters, QStringList{QStringLiteral("Plany (*.pdf *.xrm)")});
    EXPECT_EQ(title, QStringLiteral("Wybierz plan"));
}

TEST_F(Plugins, RecorderWithoutARecording)
{
    // With nothing recording, stop answers null.
    auto r = call(PluginKind::AudioRecorder, QStringLiteral("stop"));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value.isNull());

    r = call(PluginKind::AudioRecorder, QStringLiteral("isRecording"));
    EXPECT_FALSE(r.value.toBool());

    // With nothing recording, both amplitude values sit at -160.
    r = call(PluginKind::AudioRecorder, QStringLiteral("getAmplitude"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value[QStringLiteral("current")].toDouble(), -160.0);
    EXPECT_EQ(r.value[QStringLiteral("max")].toDouble(), -160.0);

    // start with no path fails with exactly this message.
    r = call(PluginKind::AudioRecorder, QStringLiteral("start"), Value(engine::ValueMap{}));
    EXPECT_EQ(r.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(r.message, QStringLiteral("Brak ścieżki pliku nagrania"));
}

TEST_F(Plugins, RecorderStartsOnlyWithAnAudioInput)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glos.wav"));
    const auto r = call(PluginKind::AudioRecorder, QStringLiteral("start"),
                        Value(engine::ValueMap{{Value("path"), Value(path)}}));
    // The outcome depends on whether this machine has a default audio input.
    if (QMediaDevices::defaultAudioInput().isNull()) {
        EXPECT_EQ(r.kind, MethodResponse::Kind::Error);
        EXPECT_EQ(r.message, QStringLiteral("Brak wejścia audio"));
        // A failed start leaves no file behind.
        EXPECT_FALSE(QFile::exists(path));
        return;
    }
    ASSERT_TRUE(r.ok()) << qPrintable(r.message);
    EXPECT_TRUE(call(PluginKind::AudioRecorder, QStringLiteral("isRecording")).value.toBool());
    const auto stopped = call(PluginKind::AudioRecorder, QStringLiteral("stop"));
    EXPECT_EQ(stopped.value.toString(), path);
    // The stopped recording is at least 44 bytes long, the size of a WAV header.
    EXPECT_GE(QFileInfo(path).size(), 44);
}

} // namespace
