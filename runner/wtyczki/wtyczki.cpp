#include "runner/wtyczki/wtyczki.h"

namespace runner {

void registerPlatformPlugins(engine::Registrar& registrar, QWidget* okno)
{
    using engine::PluginKind;
    registrar.registerPlugin(PluginKind::FileSelector, [okno](engine::Endpoint e) { ustawWyborPlikow(e, okno); });
    registrar.registerPlugin(PluginKind::PermissionHandler, [](engine::Endpoint e) { ustawUprawnienia(e); });
    registrar.registerPlugin(PluginKind::AudioRecorder, [okno](engine::Endpoint e) { ustawNagrywanie(e, okno); });
    // No speech recognition on this platform: the kind is there, its calls answer "not implemented".
    registrar.registerPlugin(PluginKind::SpeechToText, {});
    registrar.registerPlugin(PluginKind::UrlLauncher, [](engine::Endpoint e) { ustawOtwieranieAdresow(e); });
}

} // namespace runner
