#pragma once
// The plug-in registrar: the platform side registers each plug-in kind, which sets up the
// handlers of its channel on the platform end of the messenger.

#include "engine/messenger.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace engine {

enum class PluginKind { FileSelector, PermissionHandler, AudioRecorder, SpeechToText, UrlLauncher };

// The channel each plug-in kind answers on.
QString pluginChannel(PluginKind kind);

class Registrar {
public:
    explicit Registrar(BinaryMessenger* messenger) : messenger_(messenger) {}

    Endpoint platform() const { return Endpoint(messenger_, Side::Platform); }
    // Runs `setUp` with the platform end and records the kind as registered.
    void registerPlugin(PluginKind kind, const std::function<void(Endpoint)>& setUp);
    bool isRegistered(PluginKind kind) const;
    // The kinds in registration order, by channel name.
    QStringList registered() const { return order_; }

private:
    BinaryMessenger* messenger_;
    QStringList order_;
};

} // namespace engine
