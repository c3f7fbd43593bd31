#include "app/proba_otwarcia.h"

#include "app/home/home_ekran.h"
#include "app/home/plan_lista.h"
#include "app/viewer/widok_stron_ekran.h"
#include "engine/navigator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cstdio>

#if defined(Q_OS_LINUX)
#include <QFile>
#include <ctime>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

// The first probe call when the system does not say when the process started.
QElapsedTimer& zegarZapasowy()
{
    static QElapsedTimer t = [] {
        QElapsedTimer z;
        z.start();
        return z;
    }();
    return t;
}

void zakoncz(const char* linia, int kod)
{
    std::fputs(linia, kod == 0 ? stdout : stderr);
    std::fflush(kod == 0 ? stdout : stderr);
    QCoreApplication::exit(kod);
}

// Watches the page view's paints: the first one made with every visible tile at the fitted
// zoom in memory is the one the measurement ends on, once it has been flushed to the window.
class StrazPierwszejStrony : public QObject {
public:
    explicit StrazPierwszejStrony(WidokStron* widok) : QObject(widok), widok_(widok)
    {
        widok->viewport()->installEventFilter(this);
        QObject::connect(widok, &WidokStron::bladWczytania, this, [](const QString& blad) {
            zakoncz(("pierwsza strona: nie wczytano planu: " + blad.toStdString() + "\n").c_str(), 1);
        });
    }

protected:
    bool eventFilter(QObject* obiekt, QEvent* e) override
    {
        if (!zgloszone_ && e->type() == QEvent::Paint && obiekt == widok_->viewport() && widok_->gotowy() &&
            widok_->dopasowanyDoSzerokosci() && widok_->wszystkoNarysowane()) {
            zgloszone_ = true;
            // The queued call runs after this paint has reached the window.
            // The resolution goes with it, so that others can draw the page at the same one.
            QTimer::singleShot(0, this, [dpi = widok_->zoom() * 72.0] {
                char linia[128];
                std::snprintf(linia, sizeof linia, "pierwsza strona: %.1f\nrozdzielczość: %.3f dpi\n",
                              msOdStartuProcesu(), dpi);
                zakoncz(linia, 0);
            });
        }
        return QObject::eventFilter(obiekt, e);
    }

private:
    WidokStron* widok_;
    bool zgloszone_ = false;
};

} // namespace

double msOdStartuProcesu()
{
#if defined(Q_OS_LINUX)
    // Field 22 of /proc/self/stat: the start in clock ticks after boot, on the boot-time clock.
    QFile f(QStringLiteral("/proc/self/stat"));
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray s = f.readAll();
        const qsizetype koniecNazwy = s.lastIndexOf(')');
        const QList<QByteArray> pola = s.mid(koniecNazwy + 2).split(' ');
        // After the name the fields start at number 3.
        bool ok = false;
        const qulonglong tyki = pola.size() > 19 ? pola[19].toULongLong(&ok) : 0;
        const long naSekunde = sysconf(_SC_CLK_TCK);
        timespec teraz{};
        if (ok && naSekunde > 0 && clock_gettime(CLOCK_BOOTTIME, &teraz) == 0) {
            const double terazMs = static_cast<double>(teraz.tv_sec) * 1e3 + static_cast<double>(teraz.tv_nsec) / 1e6;
            return terazMs - static_cast<double>(tyki) * 1e3 / static_cast<double>(naSekunde);
        }
    }
#elif defined(Q_OS_WIN)
    FILETIME start, koniec, jadro, uzytkownik, teraz;
    if (GetProcessTimes(GetCurrentProcess(), &start, &koniec, &jadro, &uzytkownik)) {
        GetSystemTimePreciseAsFileTime(&teraz);
        auto wartosc = [](FILETIME t) { return (static_cast<quint64>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        return static_cast<double>(wartosc(teraz) - wartosc(start)) / 1e4;
    }
#endif
    return static_cast<double>(zegarZapasowy().nsecsElapsed()) / 1e6;
}

namespace {
// As a tap on the plan's row; the plan screen is on top when the lock was free.
void otworzPlan(Home& home, const QString& sciezka)
{
    const QFileInfo plik(sciezka);
    if (!plik.isFile()) {
        zakoncz("pierwsza strona: nie ma pliku planu\n", 1);
        return;
    }
    WpisPlanu wpis;
    wpis.nazwa = plik.fileName();
    wpis.sciezka = plik.absoluteFilePath();
    home.open(wpis);
    const engine::Navigator* nav = engine::Navigator::of(&home);
    auto* widok = nav && nav->top() != &home ? nav->top()->findChild<WidokStron*>() : nullptr;
    if (!widok) {
        zakoncz("pierwsza strona: plan nie został otwarty\n", 1);
        return;
    }
    new StrazPierwszejStrony(widok);
}

// The plan is opened once the list has been painted in the shown window, as a user taps it.
class CzekanieNaListe : public QObject {
public:
    CzekanieNaListe(Home& home, QString sciezka) : QObject(&home), home_(home), sciezka_(std::move(sciezka))
    {
        home.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obiekt, QEvent* e) override
    {
        if (obiekt == &home_ && e->type() == QEvent::Paint && !zlecone_) {
            zlecone_ = true;
            QTimer::singleShot(0, this, [this] {
                home_.removeEventFilter(this);
                otworzPlan(home_, sciezka_);
            });
        }
        return QObject::eventFilter(obiekt, e);
    }

private:
    Home& home_;
    QString sciezka_;
    bool zlecone_ = false;
};
} // namespace

bool uruchomProbeOtwarcia(Home& home)
{
    const QString sciezka = qEnvironmentVariable("KELVARO_OPEN_PROBE");
    if (sciezka.isEmpty())
        return false;
    zegarZapasowy();
    new CzekanieNaListe(home, sciezka);
    return true;
}
