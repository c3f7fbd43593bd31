// The application's entry: called by the engine once the window and the engine exist.
#include "engine/engine.h"

#include <QLabel>

extern "C" Q_DECL_EXPORT void kelvaro_app_main(engine::Engine* engine, const QStringList* arguments)
{
    Q_UNUSED(arguments);
    engine->view()->setRoot(new QLabel(QStringLiteral("Kelvaro")));
}
