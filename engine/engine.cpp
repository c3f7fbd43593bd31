#include "engine/engine.h"

#include <QPointer>
#include <QTimer>

namespace engine {

Engine::Engine(QObject* parent) : QObject(parent), registrar_(&messenger_) {}

Engine::~Engine() = default;

Navigator* Engine::view()
{
    if (!view_)
        view_ = new Navigator();
    return view_;
}

bool Engine::run(const QString& libraryPath, const QStringList& arguments, QString* error)
{
    library_ = std::make_unique<QLibrary>(libraryPath);
    if (!library_->load()) {
        if (error)
            *error = library_->errorString();
        return false;
    }
    auto entry = reinterpret_cast<AppEntry>(library_->resolve(kAppEntrySymbol));
    if (!entry) {
        if (error)
            *error = QStringLiteral("brak punktu wejścia %1 w %2").arg(QLatin1String(kAppEntrySymbol), libraryPath);
        return false;
    }
    runEntry(entry, arguments);
    return true;
}

void Engine::runEntry(AppEntry entry, const QStringList& arguments)
{
    arguments_ = arguments;
    entry(this, &arguments_);
}

void Engine::onNextFrame(std::function<void()> callback)
{
    // The first picture exists once the pending layout and start-up work has run and the view
    // has been rendered once; render it off screen so showing the window paints no blank frame.
    QPointer<Engine> self(this);
    QTimer::singleShot(0, this, [self, callback = std::move(callback)]() {
        if (!self)
            return;
        if (self->view_) {
            self->view_->ensurePolished();
            self->view_->grab();
        }
        callback();
    });
}

} // namespace engine
