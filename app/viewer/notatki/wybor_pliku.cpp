/*
 * Builds the file chooser as a function that sends openFiles to the file-selector plug-in over the
 * engine's method channel. The request asks for one file, limited to the given extensions. The
 * function hands back the first path in the reply, or none.
 */
#include "app/viewer/notatki/wybor_pliku.h"

#include "engine/channels.h"
#include "engine/registrar.h"

WyborPliku wyborPlikuKanalem(engine::Endpoint aplikacja)
{
    return [aplikacja](const QString& tytul, const QStringList& rozszerzenia,
                       std::function<void(std::optional<QString>)> wybrany) {
        using engine::Value;
        engine::ValueList ext;
        for (const QString& r : rozszerzenia)
            ext.emplace_back(r);
        // The title serves as both the dialog label and the confirm button text.
        const Value args(engine::ValueMap{{Value("label"), Value(tytul)},
                                          {Value("confirmButtonText"), Value(tytul)},
                                          {Value("extensions"), Value(std::move(ext))},
                                          {Value("multiple"), Value(false)}});
        engine::MethodChannel(aplikacja, engine::pluginChannel(engine::PluginKind::FileSelector))
            .invokeMethod(QStringLiteral("openFiles"), args, [wybrany](const engine::MethodResponse& r) {
                // An error, a reply that is not a list, an empty list or an empty first path all
                // end in nullopt. Each reply therefore calls wybrany once.
                if (r.ok() && r.value.is<engine::ValueList>() && !r.value.as<engine::ValueList>().empty()) {
                    const QString p = r.value.as<engine::ValueList>().front().toString();
                    if (!p.isEmpty())
                        return wybrany(p);
                }
                wybrany(std::nullopt);
            });
    };
}
