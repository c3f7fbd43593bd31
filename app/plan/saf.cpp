/*
 * Implements the cloud folder client over a method channel. Each channel call packs its arguments
 * into a string-keyed map. Its reply handler turns any failed call or answer of the wrong type
 * into the empty result the interface promises. Calls that have no channel method return a fixed
 * result. Those that take a callback deliver it through a zero-delay timer, so the callback runs
 * on a later turn of the event loop and never inside the call.
 */
#include "app/plan/saf.h"

#include <QTimer>

using engine::MethodResponse;
using engine::Value;
using engine::ValueMap;

namespace {

// Each pair becomes one string entry, and the entries are appended in the order they are given.
Value mapa(std::initializer_list<std::pair<const char*, QString>> pary)
{
    ValueMap m;
    for (const auto& [k, v] : pary)
        m.emplace_back(Value(k), Value(v));
    return Value(std::move(m));
}

// Answers that do not come from the channel are still delivered on a later turn.
template <typename F>
void pozniej(F f)
{
    // A zero-delay single shot runs the callable once control returns to the event loop.
    QTimer::singleShot(0, std::move(f));
}

} // namespace

SafKanal::SafKanal(engine::Endpoint strona) : kanal_(strona, QString::fromLatin1(kKanalSaf)) {}

QString SafKanal::bladEksportu()
{
    return QStringLiteral("Zapis do chmury jest dostępny tylko na Androidzie");
}

void SafKanal::openDriveApp(const QString& tree, std::function<void(bool)> gotowe)
{
    kanal_.invokeMethod(QStringLiteral("openDrive"), mapa({{"tree", tree}}), [gotowe](const MethodResponse& r) {
        // The result is true only when the call succeeded and answered with a boolean true; any
        // other answer gives false.
        gotowe(r.ok() && r.value.is<bool>() && r.value.as<bool>());
    });
}

void SafKanal::safReadText(const QString& tree, const QString& name, std::function<void(std::optional<QString>)> gotowe)
{
    kanal_.invokeMethod(QStringLiteral("readText"), mapa({{"tree", tree}, {"name", name}}),
                        [gotowe](const MethodResponse& r) {
                            // Any failure, "not found" included, means there is no text.
                            if (r.ok() && r.value.is<QString>())
                                gotowe(r.value.as<QString>());
                            else
                                gotowe(std::nullopt);
                        });
}

void SafKanal::safTreePath(const QString& tree, std::function<void(std::optional<QString>)> gotowe)
{
    kanal_.invokeMethod(QStringLiteral("treePath"), mapa({{"tree", tree}}), [gotowe](const MethodResponse& r) {
        // An answer made only of whitespace is treated like an empty answer or a non-string
        // answer: it gives no path.
        const QString t = r.ok() && r.value.is<QString>() ? r.value.as<QString>().trimmed() : QString();
        gotowe(t.isEmpty() ? std::nullopt : std::optional<QString>(t));
    });
}

void SafKanal::recoverSafFolder(const QString& hint, std::function<void(std::optional<SafFolder>)> gotowe)
{
    kanal_.invokeMethod(QStringLiteral("recoverTree"), mapa({{"hint", hint}}), [gotowe](const MethodResponse& r) {
        // The reply must hold a non-empty string under "uri"; a failed call or any other shape
        // means no folder.
        const Value* uri = r.ok() ? r.value.find(QStringLiteral("uri")) : nullptr;
        if (!uri || !uri->is<QString>() || uri->as<QString>().isEmpty()) {
            gotowe(std::nullopt);
            return;
        }
        const Value* nazwa = r.value.find(QStringLiteral("name"));
        QString n = nazwa && nazwa->is<QString>() ? nazwa->as<QString>() : QString();
        // Without a usable name, the folder is labelled by its URI.
        if (n.isEmpty())
            n = uri->as<QString>();
        gotowe(SafFolder{uri->as<QString>(), n});
    });
}

void SafKanal::copyTo(const QString& uri, const QString& dest, std::function<void(std::optional<QString>)> gotowe)
{
    kanal_.invokeMethod(QStringLiteral("copyTo"), mapa({{"uri", uri}, {"dest", dest}}),
                        [gotowe](const MethodResponse& r) {
                            switch (r.kind) {
                            case MethodResponse::Kind::Success: gotowe(std::nullopt); break;
                            case MethodResponse::Kind::Error:
                                // The code and message are joined: code "E1" with message "denied"
                                // gives "E1: denied", and an empty message leaves only the code.
                                gotowe(r.message.isEmpty() ? r.code : r.code + QStringLiteral(": ") + r.message);
                                break;
                            case MethodResponse::Kind::NotImplemented:
                                // When the platform has no such method, the callback gets a fixed
                                // Polish reason instead of a code.
                                gotowe(QStringLiteral("usługa chmury niedostępna na tym systemie"));
                                break;
                            }
                        });
}

void SafKanal::safReadTextAt(const QString&, const QString&, std::function<void(std::optional<QString>)> gotowe)
{
    // There is no channel method for reading at a relative path, so this always reports no text,
    // on a later turn.
    pozniej([gotowe] { gotowe(std::nullopt); });
}

void SafKanal::safExport(const QString&, const QString&, const QString&, std::function<void(std::optional<QString>)> gotowe)
{
    // Export always fails on this client, with the same text that bladEksportu gives.
    pozniej([gotowe] { gotowe(bladEksportu()); });
}
