#pragma once
// The engine: owns the messenger, the plug-in registrar and the view (the navigator) that
// the application draws its screens into, and starts the application library.

#include "engine/messenger.h"
#include "engine/navigator.h"
#include "engine/registrar.h"

#include <QLibrary>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace engine {

class Engine;

// The application library exports this C function under this name.
using AppEntry = void (*)(Engine* engine, const QStringList* arguments);
inline constexpr const char* kAppEntrySymbol = "kelvaro_app_main";

class Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(QObject* parent = nullptr);
    ~Engine() override;

    BinaryMessenger* messenger() { return &messenger_; }
    Endpoint app() { return Endpoint(&messenger_, Side::App); }
    Endpoint platform() { return Endpoint(&messenger_, Side::Platform); }
    Registrar& registrar() { return registrar_; }

    // The view widget; created on first use, owned by whoever the caller parents it to.
    Navigator* view();

    // Loads the application library and calls its entry. False with a reason on failure.
    bool run(const QString& libraryPath, const QStringList& arguments, QString* error);
    // Calls the entry directly (for an application linked into the same program).
    void runEntry(AppEntry entry, const QStringList& arguments);

    // Runs `callback` once the view has produced its first complete picture.
    void onNextFrame(std::function<void()> callback);

private:
    BinaryMessenger messenger_;
    Registrar registrar_;
    Navigator* view_ = nullptr;
    std::unique_ptr<QLibrary> library_;
    QStringList arguments_;
};

} // namespace engine
