/*
 * Finds and removes scratch files that writers left beside their targets, and creates new ones. A
 * PlikRoboczy opens its file and takes a shared advisory lock on it through zajmijPlikRoboczy. The
 * cleaner tries an exclusive non-blocking lock on each candidate and skips the file when that
 * fails, so a file held by a live writer stays whatever its age. Targets are grouped by folder, so
 * each folder is listed only once and its files are matched against every target name in it.
 */
#include "app/plan/pliki_robocze.h"

#include "app/diag/dziennik.h"
#include "app/plan/plan_pliki.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <stdexcept>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

void zajmijPlikRoboczy(QFile& plik)
{
#ifndef _WIN32
    // handle() is -1 when the file is not open, and then no lock is taken; the result of flock is
    // not checked.
    if (plik.handle() >= 0)
        ::flock(plik.handle(), LOCK_SH | LOCK_NB);
#else
    Q_UNUSED(plik);
#endif
}

bool plikRoboczyWUzyciu(const QString& sciezka)
{
#ifndef _WIN32
    // O_NONBLOCK keeps a FIFO from stalling the open, and O_NOFOLLOW refuses a symbolic link; a
    // file that cannot be opened counts as not in use.
    const int fd = ::open(QFile::encodeName(sciezka).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // The exclusive lock fails while any other descriptor holds the shared lock; a lock taken here
    // is released by the close.
    const bool zajety = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return zajety;
#else
    Q_UNUSED(sciezka);
    return false;
#endif
}

bool jestPlikiemRoboczym(const QString& nazwaPliku, const QString& nazwaCelu)
{
    if (nazwaCelu.isEmpty() || !nazwaPliku.startsWith(nazwaCelu))
        return false;
    // "cel.tmp" or "cel.<one piece>.tmp": so "cel.pdf.base.pdf.tmp" is not taken for "cel.pdf".
    static const QRegularExpression reszta(QStringLiteral("^\\.(?:[^./\\\\]+\\.)?tmp$"));
    // Only the text after the target name is matched. For "plan.pdf", both ".tmp" and
    // ".Ab12Cd.tmp" match, but "plan.pdf.base.pdf.tmp" leaves ".base.pdf.tmp", whose middle piece
    // holds a dot, so it is refused.
    return reszta.match(QStringView(nazwaPliku).mid(nazwaCelu.size())).hasMatch();
}

QStringList usunStarePlikiRobocze(const QStringList& cele, std::chrono::seconds wiek)
{
    QStringList usuniete;
    // Files modified after this moment are too young to remove.
    const QDateTime granica = QDateTime::currentDateTimeUtc().addSecs(-wiek.count());
    QHash<QString, QStringList> wgFolderu;
    for (const QString& c : cele) {
        const QFileInfo fi(c);
        wgFolderu[fi.absolutePath()] << fi.fileName();
    }
    for (auto it = wgFolderu.cbegin(); it != wgFolderu.cend(); ++it) {
        const QDir folder(it.key());
        const QFileInfoList pliki =
            folder.entryInfoList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo& p : pliki) {
            bool nasz = false;
            for (const QString& cel : it.value())
                nasz = nasz || jestPlikiemRoboczym(p.fileName(), cel);
            // The name and age are checked first, so the open-and-lock probe runs only on old
            // files of our own targets.
            if (!nasz || p.lastModified().toUTC() > granica || plikRoboczyWUzyciu(p.filePath()))
                continue;
            if (QFile::remove(p.filePath()))
                usuniete << p.filePath();
        }
    }
    for (const QString& u : usuniete)
        Dziennik::info(QStringLiteral("PLAN usunięty pozostawiony plik tymczasowy: ") + u);
    return usuniete;
}

QStringList usunStarePlikiRoboczePlanu(const QString& pdfPath)
{
    // The project settings file lives in the same folder as the notes JSON.
    const QString zalaczniki = QFileInfo(notesJson(pdfPath)).absolutePath();
    return usunStarePlikiRobocze({pdfPath, notesJson(pdfPath), notesXlsx(pdfPath), oldNotesJson(pdfPath),
                                  zalaczniki + QStringLiteral("/ustawienia-projektu.json")});
}

PlikRoboczy::PlikRoboczy(const QString& cel)
{
    auto t = std::make_unique<QTemporaryFile>(cel + QStringLiteral(".XXXXXX.tmp"));
    t->setAutoRemove(false);
    if (!t->open())
        throw std::runtime_error(QStringLiteral("Nie można utworzyć pliku roboczego obok %1: %2")
                                     .arg(cel, t->errorString()).toStdString());
    sciezka_ = t->fileName();
    zajmijPlikRoboczy(*t);
    plik_ = std::move(t);
}

PlikRoboczy::~PlikRoboczy()
{
    if (!plik_)
        return;
    plik_->close();
    QFile::remove(sciezka_);
}
