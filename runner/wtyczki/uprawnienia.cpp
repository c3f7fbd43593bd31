// Permission handler. A desktop program has no per-application permission prompts: the kinds
// the application asks for are granted; unknown kinds are an error.
#include "runner/wtyczki/wtyczki.h"

#include "engine/channels.h"

namespace runner {
namespace {

// Status numbers as the application reads them.
enum Status : int32_t { Denied = 0, Granted = 1, Restricted = 2, Limited = 3, PermanentlyDenied = 4 };

// Exact, case-sensitive lookup in the fixed list of four kinds. For example, "Camera" counts as
// unknown.
bool znane(const QString& nazwa)
{
    static const QStringList rodzaje{QStringLiteral("microphone"), QStringLiteral("camera"),
                                     QStringLiteral("storage"), QStringLiteral("photos")};
    return rodzaje.contains(nazwa);
}

} // namespace

void ustawUprawnienia(engine::Endpoint platforma)
{
    engine::MethodChannel kanal(platforma, engine::pluginChannel(engine::PluginKind::PermissionHandler));
    kanal.setMethodCallHandler([](const engine::MethodCall& call, std::shared_ptr<engine::MethodResult> wynik) {
        if (call.method == QLatin1String("checkPermissionStatus")) {
            const QString nazwa = call.arguments.toString();
            if (!znane(nazwa))
                return wynik->error(QStringLiteral("unknown_permission"), QStringLiteral("Nieznane uprawnienie: ") + nazwa);
            // Every known kind reports Granted (1). Nothing records earlier requests, so a check
            // never depends on whether a request came first.
            wynik->success(engine::Value(int32_t{Granted}));
        } else if (call.method == QLatin1String("requestPermissions")) {
            // The argument must be a list. A single string or a map is rejected before any entry
            // is looked at.
            if (!call.arguments.is<engine::ValueList>())
                return wynik->error(QStringLiteral("bad_args"), QStringLiteral("Oczekiwano listy uprawnień"));
            engine::ValueMap odpowiedz;
            for (const engine::Value& v : call.arguments.as<engine::ValueList>()) {
                // One unknown kind fails the whole request. The map built so far is dropped and no
                // partial answer is sent.
                if (!znane(v.toString()))
                    return wynik->error(QStringLiteral("unknown_permission"),
                                        QStringLiteral("Nieznane uprawnienie: ") + v.toString());
                // Each entry is appended in the request's order, keyed by the requested value
                // itself.
                odpowiedz.emplace_back(v, engine::Value(int32_t{Granted}));
            }
            wynik->success(engine::Value(std::move(odpowiedz)));
        } else {
            // Any other method name answers "not implemented" rather than an error, so the caller
            // can tell an unsupported call from a bad argument.
            wynik->notImplemented();
        }
    });
}

} // namespace runner
