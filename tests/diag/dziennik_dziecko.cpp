// A program that keeps the log like the application does, for tests that need a real process
// to end cleanly or be killed.
//   dziennik_dziecko czekaj   start the log, print "gotowy", wait to be killed
//   dziennik_dziecko czysto   start the log, end cleanly
//   dziennik_dziecko wyjatek  capture uncaught errors, then let an exception escape
#include "app/diag/dziennik.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString tryb = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    Dziennik::start(QStringLiteral("2026.11.031"), QStringLiteral("linux"));
    Dziennik::info(QStringLiteral("dziecko: ") + tryb);
    if (tryb == QLatin1String("czekaj")) {
        std::printf("gotowy\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    if (tryb == QLatin1String("wyjatek")) {
        Dziennik::instalujPrzechwytywanie();
        throw std::runtime_error("nikt tego nie złapie");
    }
    Dziennik::czystyKoniec();
    return 0;
}
