// A stand-in application library for the program tests: reports what the program gave it.
#include "engine/engine.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QWidget>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class WatchShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Size of the client area, position of the frame.
            const QRect g = w->geometry();
            const QPoint p = w->frameGeometry().topLeft();
            say(QStringLiteral("pokazane: %1 %2x%3+%4+%5").arg(w->windowTitle()).arg(g.width()).arg(g.height()).arg(p.x()).arg(p.y()));
        }
        return false;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT int kelvaro_app_command(const QStringList* arguments)
{
    say(QStringLiteral("argumenty: ") + arguments->join(QLatin1Char('|')));
    say(QStringLiteral("platforma: ") + QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")));
    return 3;
}

extern "C" Q_DECL_EXPORT void kelvaro_app_main(engine::Engine* engine, const QStringList* arguments)
{
    // The application opens the shared log with its start line, as the real one does.
    const QString logi = qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Kelvaro/logi");
    QDir().mkpath(logi);
    QFile log(logi + QStringLiteral("/app.log"));
    if (log.open(QIODevice::Append))
        log.write("[INFO] === start próba\n");
    QWidget* okno = engine->view()->window();
    say(QStringLiteral("wejście: argumentów %1, okno widoczne %2").arg(arguments->size()).arg(okno->isVisible()));
    say(QStringLiteral("wtyczki: ") + engine->registrar().registered().join(QLatin1Char(' ')));
    okno->installEventFilter(new WatchShow(okno));
    engine->view()->setRoot(new QLabel(QStringLiteral("próba")));
}
