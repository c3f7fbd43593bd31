// URL launcher: hands one address to the desktop (no shell involved); only web, mail and file
// addresses are opened, so a text from outside cannot start an arbitrary handler.
#include "runner/wtyczki/wtyczki.h"

#include "engine/channels.h"

#include <QDesktopServices>
#include <QUrl>

namespace runner {
namespace {

QUrl adres(const engine::Value& args)
{
    const engine::Value* v = args.find(QStringLiteral("url"));
    const QUrl url(v ? v->toString() : args.toString(), QUrl::StrictMode);
    static const QStringList dozwolone{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                       QStringLiteral("file")};
    if (!url.isValid() || !dozwolone.contains(url.scheme().toLower()))
        return {};
    return url;
}

} // namespace

void ustawOtwieranieAdresow(engine::Endpoint platforma)
{
    engine::MethodChannel kanal(platforma, engine::pluginChannel(engine::PluginKind::UrlLauncher));
    kanal.setMethodCallHandler([](const engine::MethodCall& call, std::shared_ptr<engine::MethodResult> wynik) {
        const QUrl url = adres(call.arguments);
        if (call.method == QLatin1String("canLaunch"))
            wynik->success(engine::Value(!url.isEmpty()));
        else if (call.method == QLatin1String("launch"))
            wynik->success(engine::Value(!url.isEmpty() && QDesktopServices::openUrl(url)));
        else
            wynik->notImplemented();
    });
}

} // namespace runner
