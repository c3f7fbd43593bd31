// The application's entries: the window (called by the engine once the window exists) and the
// headless commands.
#include "app/diag/dziennik.h"
#include "app/diag/nazwy_przyciskow.h"
#include "app/help/licencje.h"
#include "app/home/home_ekran.h"
#include "app/home/version.h"
#include "app/komendy.h"
#include "app/measure/lux.h"
#include "app/proba_otwarcia.h"
#include "engine/engine.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QTextStream>

#include <cstdio>
#include <exception>

extern "C" Q_DECL_EXPORT void kelvaro_app_main(engine::Engine* engine, const QStringList* arguments)
{
    Q_UNUSED(arguments);
    if (QCoreApplication::organizationName().isEmpty()) {
        QCoreApplication::setOrganizationName(QStringLiteral("Kelvaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Kelvaro"));
    }
    Dziennik::start(wersjaProgramu(), nazwaPlatformy());
    Dziennik::instalujPrzechwytywanie();
    Dziennik::info(QStringLiteral("uruchamiam: wersja=") + wersjaProgramu() + QStringLiteral(" system=") +
                   nazwaPlatformy() + QLatin1Char(' ') + QSysInfo::prettyProductName());
    try {
        Dziennik::zainstalujZamykanie();
        QObject::connect(engine->view(), &QObject::destroyed, [] { Dziennik::czystyKoniec(); });
        wlaczNazwyPrzyciskow();
        // Qt PDF needs no global set-up: each document opens its own renderer.
        zarejestrujLicencje();
        // A failure here leaves the calibration at its defaults; the zone below logs it.
        wczytajKalibracjeLux();
        Dziennik::info(QStringLiteral("start zakończony — pokazuję listę planów"));
        engine->view()->window()->setWindowTitle(QStringLiteral("Kelvaro"));
        auto* home = new Home(engine);
        engine->view()->setRoot(home);
        // Measuring the opening of a plan from outside.
        uruchomProbeOtwarcia(*home);
    } catch (const std::exception& e) {
        Dziennik::blad(QStringLiteral("błąd w strefie głównej (start lub UI)"), QString::fromUtf8(e.what()));
    } catch (...) {
        Dziennik::blad(QStringLiteral("błąd w strefie głównej (start lub UI)"), QStringLiteral("(nieznany typ)"));
    }
}

extern "C" Q_DECL_EXPORT int kelvaro_app_command(const QStringList* arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int kod = uruchomKomende(arguments ? *arguments : QStringList(), out, err);
    out.flush();
    err.flush();
    return kod;
}
