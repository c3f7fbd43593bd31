/*
 * Opens a Qt main window whose central widget is the engine's view and runs data/app.so beside the
 * executable with the arguments. The window is shown only at the engine's next frame; a failed run
 * exits with 1.
 */
#include "engine/engine.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvaro"));
    engine::Engine eng;
    window.setCentralWidget(eng.view());
    QStringList args = QCoreApplication::arguments().mid(1);
    QString err;
    if (!eng.run(QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so"), args, &err)) {
        qCritical("%s", qPrintable(err));
        return 1;
    }
    window.resize(1440, 900);
    eng.onNextFrame([&window] { window.show(); });
    return qapp.exec();
}
