#include "app/plan/blokada_pliku.h"

#include "app/plan/plan_pliki.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <mutex>
#include <unordered_map>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// One lock file of this process: threads queue on the mutex, the first holder takes the system
// lock and the last one lets it go.
struct BlokadaPliku::Wpis {
    QString plik;
    std::recursive_timed_mutex zamek;
    int glebokosc = 0;
#ifdef _WIN32
    HANDLE uchwyt = INVALID_HANDLE_VALUE;
#else
    int fd = -1;
#endif
};

namespace {

struct Rejestr {
    std::mutex zamek;
    std::unordered_map<QString, std::weak_ptr<BlokadaPliku::Wpis>> wpisy;
};

Rejestr& rejestr()
{
    static Rejestr r;
    return r;
}

std::shared_ptr<BlokadaPliku::Wpis> wpisDla(const QString& plik)
{
    Rejestr& r = rejestr();
    const std::lock_guard blokada(r.zamek);
    auto& slabe = r.wpisy[plik];
    auto w = slabe.lock();
    if (!w) {
        w = std::make_shared<BlokadaPliku::Wpis>();
        w->plik = plik;
        slabe = w;
    }
    return w;
}

[[noreturn]] void zajety(const QString& plik)
{
    throw BladBlokady(QStringLiteral("Plik planu jest zapisywany przez inny program lub okno (blokada %1) — spróbuj ponownie")
                          .arg(QDir::toNativeSeparators(plik))
                          .toStdString());
}

#ifdef _WIN32

void zablokuj(BlokadaPliku::Wpis& w, QDeadlineTimer termin)
{
    const std::wstring nazwa = QDir::toNativeSeparators(w.plik).toStdWString();
    for (;;) {
        HANDLE h = CreateFileW(nazwa.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return;  // no lock where none can be made: the write goes on as before
        OVERLAPPED o{};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) {
            w.uchwyt = h;
            return;
        }
        const DWORD blad = GetLastError();
        CloseHandle(h);
        if (blad != ERROR_LOCK_VIOLATION && blad != ERROR_IO_PENDING)
            return;
        if (termin.hasExpired())
            zajety(w.plik);
        QThread::msleep(10);
    }
}

void odblokuj(BlokadaPliku::Wpis& w)
{
    if (w.uchwyt == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED o{};
    UnlockFileEx(w.uchwyt, 0, 1, 0, &o);
    CloseHandle(w.uchwyt);
    w.uchwyt = INVALID_HANDLE_VALUE;
}

#else

void zablokuj(BlokadaPliku::Wpis& w, QDeadlineTimer termin)
{
    const QByteArray nazwa = QFile::encodeName(w.plik);
    for (;;) {
        const int fd = ::open(nazwa.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return;  // no lock where none can be made: the write goes on as before
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us may have removed the file after we opened it: the lock is then
            // on a file nobody else sees, and the path must be opened again.
            struct stat naszego {};
            struct stat sciezki {};
            if (::fstat(fd, &naszego) == 0 && ::stat(nazwa.constData(), &sciezki) == 0 &&
                naszego.st_ino == sciezki.st_ino && naszego.st_dev == sciezki.st_dev) {
                w.fd = fd;
                return;
            }
            ::close(fd);
            continue;
        }
        const int blad = errno;
        ::close(fd);
        if (blad != EWOULDBLOCK && blad != EINTR)
            return;  // a file system without locks
        if (termin.hasExpired())
            zajety(w.plik);
        QThread::msleep(5);
    }
}

void odblokuj(BlokadaPliku::Wpis& w)
{
    if (w.fd < 0)
        return;
    // Removed while still held, so the next writer never finds a file left behind.
    ::unlink(QFile::encodeName(w.plik).constData());
    ::close(w.fd);
    w.fd = -1;
}

#endif

} // namespace

BlokadaPliku::BlokadaPliku(const QString& plikBlokady, int limitMs) : wpis_(wpisDla(plikBlokady))
{
    const QDeadlineTimer termin(limitMs);
    if (!wpis_->zamek.try_lock_for(std::chrono::milliseconds(limitMs)))
        zajety(plikBlokady);
    if (wpis_->glebokosc == 0) {
        try {
            zablokuj(*wpis_, termin);
        } catch (...) {
            wpis_->zamek.unlock();
            throw;
        }
    }
    ++wpis_->glebokosc;
}

BlokadaPliku::~BlokadaPliku()
{
    if (--wpis_->glebokosc == 0)
        odblokuj(*wpis_);
    wpis_->zamek.unlock();
}

QString plikBlokadyPlanu(const QString& pdfPath)
{
    return notesJson(pdfPath) + QStringLiteral(".lock");
}

namespace {

QString przygotowanaBlokada(const QString& pdfPath)
{
    // The former attachments folder is renamed first, so that making the lock's folder never
    // leaves two of them.
    fotoDir(pdfPath);
    const QString plik = plikBlokadyPlanu(pdfPath);
    QDir().mkpath(QFileInfo(plik).absolutePath());
    return plik;
}

} // namespace

BlokadaPlikuPlanu::BlokadaPlikuPlanu(const QString& pdfPath, int limitMs) : BlokadaPliku(przygotowanaBlokada(pdfPath), limitMs)
{
}
