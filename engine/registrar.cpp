/*
 * Maps each plug-in kind to a fixed channel name and records registrations by that name, in order.
 * registerPlugin runs the set-up with the platform endpoint before recording. An empty set-up is
 * still recorded, and a kind registered twice appears twice.
 */
#include "engine/registrar.h"

namespace engine {

QString pluginChannel(PluginKind kind)
{
    switch (kind) {
    case PluginKind::FileSelector: return QStringLiteral("kelvaro/file_selector");
    case PluginKind::PermissionHandler: return QStringLiteral("kelvaro/permissions");
    case PluginKind::AudioRecorder: return QStringLiteral("kelvaro/record");
    case PluginKind::SpeechToText: return QStringLiteral("kelvaro/speech_to_text");
    case PluginKind::UrlLauncher: return QStringLiteral("kelvaro/url_launcher");
    }
    return {};
}

void Registrar::registerPlugin(PluginKind kind, const std::function<void(Endpoint)>& setUp)
{
    if (setUp)
        setUp(platform());
    order_.append(pluginChannel(kind));
}

bool Registrar::isRegistered(PluginKind kind) const { return order_.contains(pluginChannel(kind)); }

} // namespace engine
