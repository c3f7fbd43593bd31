/*
 * Keeps one process-wide Stan behind a mutex that every write, read and setup step shares. start
 * picks the first usable candidate folder, rotates an oversized file, reads and rewrites the
 * sesja.txt marker whose presence reveals an earlier unclean end, and deletes leftover
 * awaria-*.log files; czystyKoniec later removes that marker. Every line passes through zapisz,
 * which keeps a bounded in-memory tail and appends to the file when one was chosen, so logging
 * works even with no usable folder. instalujPrzechwytywanie routes Qt critical and fatal messages,
 * std::terminate and the engine's uncaught-error hook into blad, and hands each one on to the
 * handler it replaced.
 */
#include "app/diag/dziennik.h"

#include "engine/uncaught.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>

#if defined(__GLIBC__)
#include <execinfo.h>
#endif

namespace {

// All logger state; it is reached only through stan(), so it is built on first use and logging
// works before start.
struct Stan {
    QMutex mutex{};
    // Newest line last, trimmed to kLiniiWPamieci on each write; ostatnie falls back to it when
    // there is no file.
    std::deque<QString> pamiec;
    QString folder;
    // Empty until start finds a usable folder; an empty plik means memory-only logging.
    QString plik;
    // Kept open between writes; dropped when the file vanishes, rotates or a write fails, and
    // reopened on demand by plikDoPisania.
    std::unique_ptr<QFile> otwarty;
    // Makes start run once, until resetDlaTestow clears it.
    bool wystartowal = false;
    bool nieczysty = false;
    QString poprzedniStart;
    bool zamykanie = false;
    bool koniec = false;
    // The handlers replaced at install time, kept so the new handlers can pass messages and
    // terminations on to them.
    QtMessageHandler poprzedniHandler = nullptr;
    QStringList kandydaciTestowi;
    std::terminate_handler poprzedniTerminate = nullptr;
};

// A function-local static is constructed on first call, and C++ makes that initialization
// thread-safe.
Stan& stan()
{
    static Stan s;
    return s;
}

// The marker holds one ISO time; anything longer is damage and is not worth reading whole.
constexpr qint64 kMaksZnacznik = 256;

// Produces the timestamp to milliseconds, then " [LEVEL] " and the text.
QString linia(const QString& poziom, const QString& tekst)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
           QStringLiteral(" [") + poziom + QStringLiteral("] ") + tekst;
}

// A folder is usable when it is not an existing file, can be created with its parents, and has an
// app.log that opens for append; the zero-byte write leaves the contents unchanged.
bool uzywalny(const QString& folder)
{
    QFileInfo fi(folder);
    if (fi.exists() && !fi.isDir())
        return false;
    if (!QDir().mkpath(folder))
        return false;
    QFile f(folder + QStringLiteral("/app.log"));
    if (!f.open(QIODevice::Append | QIODevice::WriteOnly))
        return false;
    return f.write("", 0) == 0;
}

// Keeps one older generation: an app.log over the limit becomes app.1.log, replacing the previous
// one. The handle is dropped first, so the rename acts on a closed file and the next write opens a
// fresh app.log.
void obroc(Stan& s)
{
    if (s.plik.isEmpty())
        return;
    QFileInfo fi(s.plik);
    // Only a size strictly above kMaksRozmiar rotates; a file of exactly 2 MiB stays.
    if (!fi.exists() || fi.size() <= Dziennik::kMaksRozmiar)
        return;
    s.otwarty.reset();
    const QString stary = s.folder + QStringLiteral("/app.1.log");
    if (QFileInfo::exists(stary))
        QFile::remove(stary);
    QFile::rename(s.plik, stary);
}

// Returns null when logging is memory-only or the open fails; the line then lives only in memory.
QFile* plikDoPisania(Stan& s)
{
    if (s.plik.isEmpty())
        return nullptr;
    if (s.otwarty) {
        // Another writer may have rotated or removed the file under us.
        if (!QFileInfo::exists(s.plik))
            s.otwarty.reset();
    }
    if (!s.otwarty) {
        auto f = std::make_unique<QFile>(s.plik);
        if (!f->open(QIODevice::Append | QIODevice::WriteOnly))
            return nullptr;
        s.otwarty = std::move(f);
    }
    return s.otwarty.get();
}

// Every level goes through here. The mutex is held for the whole append, so lines from different
// threads never interleave in memory or in the file. Memory is written first, so it still holds
// the line when the file step fails.
void zapisz(const QString& poziom, const QString& tekst)
{
    try {
        Stan& s = stan();
        QMutexLocker lock(&s.mutex);
        const QString l = linia(poziom, tekst);
        s.pamiec.push_back(l);
        // With 600 kept, the 601st line drops the oldest one.
        while (s.pamiec.size() > static_cast<size_t>(Dziennik::kLiniiWPamieci))
            s.pamiec.pop_front();
        if (s.plik.isEmpty())
            return;
        // An open file is checked through its handle's size. With no handle, obroc checks the size
        // on disk, so a file grown by another writer is rotated before it is reopened.
        if (s.otwarty && s.otwarty->size() > Dziennik::kMaksRozmiar)
            obroc(s);
        else if (!s.otwarty)
            obroc(s);
        QFile* f = plikDoPisania(s);
        if (!f)
            return;
        QByteArray bajty = l.toUtf8();
        bajty.append('\n');
        // A short write or a failed flush drops the handle, so the next line reopens the file
        // instead of reusing a broken handle.
        if (f->write(bajty) != bajty.size() || !f->flush())
            s.otwarty.reset();
    } catch (...) {
        // The log must never take the program down.
    }
}

// On glibc, collects up to 48 frames as symbol strings, one per line, starting with this
// function's own frame. It returns empty on other platforms or when no symbols can be made.
QString stosTeraz()
{
#if defined(__GLIBC__)
    void* adresy[48];
    const int n = backtrace(adresy, 48);
    char** nazwy = backtrace_symbols(adresy, n);
    if (!nazwy)
        return {};
    QStringList linie;
    for (int i = 0; i < n; ++i)
        linie << QString::fromLocal8Bit(nazwy[i]);
    // backtrace_symbols returns one malloc block that holds the array and its strings, so a single
    // free releases all of it.
    free(nazwy);
    return linie.join(QLatin1Char('\n'));
#else
    return {};
#endif
}

void obslugaKomunikatowQt(QtMsgType typ, const QMessageLogContext& ctx, const QString& tekst)
{
    // Only critical and fatal messages reach the log, and only fatal ones carry a stack; every
    // type is still forwarded below.
    if (typ == QtCriticalMsg || typ == QtFatalMsg) {
        QString opis = QStringLiteral("%1 (Qt)").arg(typ == QtFatalMsg ? QStringLiteral("QtFatal") : QStringLiteral("QtCritical"));
        // The category is appended only when it is something other than "default".
        if (ctx.category && qstrcmp(ctx.category, "default") != 0)
            opis += QLatin1Char(' ') + QString::fromLatin1(ctx.category);
        Dziennik::blad(opis, tekst, typ == QtFatalMsg ? stosTeraz() : QString());
    }
    if (QtMessageHandler poprzedni = stan().poprzedniHandler)
        poprzedni(typ, ctx, tekst);
    else
        fprintf(stderr, "%s\n", qPrintable(tekst));
    // A fatal message must not return, so the process aborts after logging and forwarding it.
    if (typ == QtFatalMsg)
        std::abort();
}

// Rethrows the exception in flight to read its what(), logs it with the stack, then calls the
// previous terminate handler; the abort is reached only if that handler returns.
[[noreturn]] void obslugaTerminate()
{
    // Stays this placeholder when terminate runs with no active exception, for example when it is
    // called directly.
    QString tresc = QStringLiteral("(brak wyjątku)");
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            tresc = QString::fromUtf8(ex.what());
        } catch (...) {
            tresc = QStringLiteral("(nieznany typ)");
        }
    }
    Dziennik::blad(QStringLiteral("nieprzechwycony błąd platformy"), tresc, stosTeraz());
    if (std::terminate_handler poprzedni = stan().poprzedniTerminate)
        poprzedni();
    std::abort();
}

} // namespace

// A test list, when set, replaces all real candidates. Otherwise the order is: LOCALAPPDATA when
// that variable is set, the application's local data folder, the temp folder, and the executable's
// folder. The last one is added only when an application object exists, which applicationDirPath
// needs.
QStringList Dziennik::kandydaci()
{
    if (!stan().kandydaciTestowi.isEmpty())
        return stan().kandydaciTestowi;
    QStringList k;
    const QString lad = qEnvironmentVariable("LOCALAPPDATA");
    if (!lad.isEmpty())
        k << QDir::cleanPath(lad + QStringLiteral("/Kelvaro/logi"));
    const QString wsparcie = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!wsparcie.isEmpty())
        k << QDir::cleanPath(wsparcie + QStringLiteral("/logi"));
    k << QDir::cleanPath(QDir::tempPath() + QStringLiteral("/kelvaro-logi"));
    if (QCoreApplication::instance())
        k << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/logi"));
    return k;
}

// The mutex is held for the folder choice and marker handling, then released before the info
// calls. zapisz, sciezka and nieczystyKoniec lock the same non-recursive QMutex.
void Dziennik::start(const QString& wersja, const QString& platforma)
{
    try {
        {
            Stan& s = stan();
            QMutexLocker lock(&s.mutex);
            if (s.wystartowal)
                return;
            // Set before the folder search, so a start that finds no usable folder still counts
            // and is not retried.
            s.wystartowal = true;
            for (const QString& k : kandydaci()) {
                if (uzywalny(k)) {
                    s.folder = k;
                    s.plik = k + QStringLiteral("/app.log");
                    break;
                }
            }
            // Rotation happens before this session's first line, so a full file is moved aside
            // before anything new is written.
            obroc(s);
            if (!s.folder.isEmpty()) {
                const QString znacznik = s.folder + QStringLiteral("/sesja.txt");
                QFileInfo zi(znacznik);
                // A marker left behind means the previous run never reached czystyKoniec. Its
                // content is the start time written below, read up to kMaksZnacznik bytes.
                if (zi.exists()) {
                    s.nieczysty = true;
                    QFile f(znacznik);
                    if (zi.isFile() && f.open(QIODevice::ReadOnly))
                        s.poprzedniStart = QString::fromUtf8(f.read(kMaksZnacznik)).trimmed();
                    // A directory in the marker's place would make the write below fail, so it is
                    // removed.
                    if (zi.isDir())
                        QDir(znacznik).removeRecursively();
                }
                QFile f(znacznik);
                // Truncate replaces the old start time with this run's.
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    f.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8());
                    f.flush();
                }
                const QDir d(s.folder);
                // Each start deletes every awaria-*.log file in the folder.
                for (const QString& n : d.entryList({QStringLiteral("awaria-*.log")}, QDir::Files))
                    QFile::remove(d.filePath(n));
            }
        }
        const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        info(QStringLiteral("=== start ") + wersja + QStringLiteral(" platforma=") + platforma + QLatin1Char(' ') +
             QSysInfo::prettyProductName() + QStringLiteral(" exe=") + exe);
        info(QStringLiteral("dziennik: ") + sciezka());
        if (nieczystyKoniec()) {
            const QString kiedy = poprzedniStart().isEmpty() ? QStringLiteral("?") : poprzedniStart();
            ostrzezenie(QStringLiteral("poprzednie uruchomienie (") + kiedy +
                        QStringLiteral(") nie zakończyło się czysto — ogon powyżej w tym samym pliku"));
        }
    } catch (...) {
    }
}

void Dziennik::info(const QString& tekst) { zapisz(QStringLiteral("INFO"), tekst); }

void Dziennik::ostrzezenie(const QString& tekst) { zapisz(QStringLiteral("UWAGA"), tekst); }

// A headline line, then the trimmed stack: with 45 stack lines only the first 30 are logged, each
// trimmed and indented by four spaces as its own BŁĄD line. A blank stack logs only the headline.
void Dziennik::blad(const QString& tekst, const QString& blad, const QString& stos)
{
    zapisz(QStringLiteral("BŁĄD"), tekst + QStringLiteral(": ") + blad);
    const QString s = stos.trimmed();
    if (s.isEmpty())
        return;
    const QStringList linie = s.split(QLatin1Char('\n'));
    for (int i = 0; i < linie.size() && i < kLiniiStosu; ++i)
        zapisz(QStringLiteral("BŁĄD"), QStringLiteral("    ") + linie[i].trimmed());
}

QStringList Dziennik::ostatnieLinie(const QByteArray& bajty, int ile)
{
    const QStringList wszystkie = QString::fromUtf8(bajty).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Empty lines are dropped before counting. With 10 lines, ile 4 gives mid(6), the last 4; an
    // ile above the count returns all lines, and a negative ile returns none.
    return wszystkie.mid(qMax<qsizetype>(0, wszystkie.size() - qMax(ile, 0)));
}

// Reads from the file first; memory is used only when there is no path or the file cannot be
// opened.
QStringList Dziennik::ostatnie()
{
    QStringList wynik;
    try {
        const QString p = sciezka();
        bool zPliku = false;
        if (!p.isEmpty()) {
            QFile f(p);
            if (QFileInfo(p).isFile() && f.open(QIODevice::ReadOnly)) {
                const qint64 rozmiar = f.size();
                QByteArray bajty;
                // Example: a 10 MiB file with the 8 MiB cap seeks to 2 MiB, reads 8 MiB and then
                // drops the partial first line.
                if (rozmiar > kMaksOdczytu && f.seek(rozmiar - kMaksOdczytu)) {
                    bajty = f.read(kMaksOdczytu);
                    // The first line was cut by the seek.
                    bajty.remove(0, bajty.indexOf('\n') + 1);
                } else {
                    // A small file, or a failed seek, is read from its start, up to kMaksOdczytu
                    // bytes.
                    bajty = f.read(std::min(rozmiar, kMaksOdczytu));
                }
                wynik = ostatnieLinie(bajty, kLiniiNaEkranie);
                zPliku = true;
            }
        }
        if (!zPliku) {
            Stan& s = stan();
            QMutexLocker lock(&s.mutex);
            // With 600 lines in memory and 400 to show, copying starts at index 200.
            const size_t od = s.pamiec.size() > static_cast<size_t>(kLiniiNaEkranie) ? s.pamiec.size() - kLiniiNaEkranie : 0;
            for (size_t i = od; i < s.pamiec.size(); ++i)
                wynik << s.pamiec[i];
        }
    } catch (...) {
    }
    return wynik;
}

QString Dziennik::sciezka()
{
    Stan& s = stan();
    QMutexLocker lock(&s.mutex);
    return s.plik;
}

QString Dziennik::folder()
{
    Stan& s = stan();
    QMutexLocker lock(&s.mutex);
    return s.folder;
}

bool Dziennik::nieczystyKoniec()
{
    Stan& s = stan();
    QMutexLocker lock(&s.mutex);
    return s.nieczysty;
}

QString Dziennik::poprzedniStart()
{
    Stan& s = stan();
    QMutexLocker lock(&s.mutex);
    return s.poprzedniStart;
}

void Dziennik::instalujPrzechwytywanie()
{
    Stan& s = stan();
    if (s.poprzedniTerminate || s.poprzedniHandler)
        return;
    s.poprzedniHandler = qInstallMessageHandler(obslugaKomunikatowQt);
    s.poprzedniTerminate = std::set_terminate(obslugaTerminate);
    // Uncaught engine errors are logged as a single BŁĄD line with no stack.
    engine::setUncaughtHandler([](const QString& typ, const QString& tresc) { Dziennik::blad(typ, tresc); });
}

void Dziennik::zainstalujZamykanie()
{
    Stan& s = stan();
    if (s.zamykanie)
        return;
    s.zamykanie = true;
    // aboutToQuit fires when the event loop ends normally; that path is what removes the marker
    // and records a clean end.
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { Dziennik::czystyKoniec(); });
}

// The flag is set under the lock and the lock is released before info, which takes the same mutex.
// Removing sesja.txt is what lets the next start see a clean end.
void Dziennik::czystyKoniec()
{
    {
        Stan& s = stan();
        QMutexLocker lock(&s.mutex);
        if (s.koniec)
            return;
        s.koniec = true;
    }
    info(QStringLiteral("=== koniec"));
    const QString f = folder();
    if (!f.isEmpty())
        QFile::remove(f + QStringLiteral("/sesja.txt"));
}

void Dziennik::ustawKandydatowDlaTestow(const QStringList& k)
{
    // Takes effect at the next start, which reads it through kandydaci.
    stan().kandydaciTestowi = k;
}

// Leaves the installed handlers, the shutdown flag and kandydaciTestowi untouched, so none of them
// is installed or connected again after a reset.
void Dziennik::resetDlaTestow()
{
    Stan& s = stan();
    QMutexLocker lock(&s.mutex);
    s.pamiec.clear();
    s.folder.clear();
    s.plik.clear();
    s.otwarty.reset();
    s.wystartowal = false;
    s.nieczysty = false;
    s.poprzedniStart.clear();
    s.koniec = false;
}
