// The program Kelvaro: without arguments the main window with the application; with arguments
// a headless command of the application.
#include "runner/aplikacja.h"
#include "runner/komenda.h"
#include "runner/native_log.h"
#include "runner/okno_glowne.h"
#include "runner/system.h"

#include <QTextStream>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    runner::attachConsole();

    // Taken before the application object, which removes the options Qt knows from argv.
    QStringList argumenty;
    for (int i = 1; i < argc; ++i)
        argumenty << QString::fromLocal8Bit(argv[i]);
    if (!argumenty.isEmpty())
        return runner::uruchomKomende(argc, argv, argumenty);

    runner::ComApartment com;
    runner::AplikacjaKelvaro aplikacja(argc, argv);
    runner::OknoGlowne okno;
    QString blad;
    if (!okno.utworz(QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so"), argumenty, &blad)) {
        runner::nativeLog("start: " + blad.toStdString());
        QTextStream(stderr) << QStringLiteral("Nie udało się uruchomić programu: %1\n").arg(blad);
        return 1;
    }
    // Start-time measurement: the wall clock at the first picture, then quit.
    if (qEnvironmentVariable("KELVARO_START_PROBE") == QLatin1String("1")) {
        okno.poPierwszymObrazie([] {
            const auto teraz = std::chrono::system_clock::now().time_since_epoch();
            std::printf("pierwszy obraz: %.3f\n", std::chrono::duration<double, std::milli>(teraz).count());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    // The application may end the program with a code of its own (a measurement that failed).
    return aplikacja.exec();
}
