/*
 * Runs the application library's exported command without a window and returns that command's exit
 * code.
 */
#include "runner/komenda.h"

#include "runner/aplikacja.h"

#include <QLibrary>
#include <QTextStream>

#include <cstdlib>

namespace runner {

int uruchomKomende(int& argc, char** argv, const QStringList& argumenty)
{
    // With neither display variable set, Qt gets the offscreen platform unless the user already
    // chose one. This has to happen before the application object exists, because that is when the
    // platform is picked.
    const bool brakEkranu = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (brakEkranu && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    AplikacjaKelvaro aplikacja(argc, argv);
    QTextStream bledy(stderr);
    const QString sciezka = QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so");
    QLibrary biblioteka(sciezka);
    if (!biblioteka.load()) {
        bledy << QStringLiteral("Nie można wczytać biblioteki aplikacji %1: %2\n").arg(sciezka, biblioteka.errorString());
        return 1;
    }
    auto komenda = reinterpret_cast<AppCommand>(biblioteka.resolve(kAppCommandSymbol));
    if (!komenda) {
        bledy << QStringLiteral("Biblioteka aplikacji %1 nie udostępnia funkcji %2\n")
                     .arg(sciezka, QLatin1String(kAppCommandSymbol));
        return 1;
    }
    return komenda(&argumenty);
}

} // namespace runner
