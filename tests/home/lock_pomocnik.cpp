// Another device for the lock tests: takes the lock of the plan given, reports the outcome on
// one line and, when it holds the lock, releases it on the line "zwolnij".
//   lock_pomocnik PLAN.pdf DEVICE-NAME
#include "app/home/lock.h"

#include <QCoreApplication>
#include <QSettings>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "użycie: lock_pomocnik PLAN.pdf NAZWA\n";
        return 2;
    }
    QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"))
        .setValue(QStringLiteral("device_name"), QString::fromLocal8Bit(argv[2]));
    auto wynik = PlanLock::acquire(PlanLock::forFile(QString::fromLocal8Bit(argv[1])));
    if (!wynik.lock) {
        std::cout << "ZAJETA " << wynik.owner->name.toStdString() << std::endl;
        return 0;
    }
    std::cout << "WZIETA" << std::endl;
    std::string linia;
    while (std::getline(std::cin, linia) && linia != "zwolnij") {
    }
    wynik.lock->release();
    std::cout << "ZWOLNIONA" << std::endl;
    return 0;
}
