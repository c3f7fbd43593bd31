/*
 * Derives the paths of a plan's side files from the PDF path and moves files of older layouts into
 * the current "zalaczniki" folder. It also replaces whole files through ZapisAtomowy, which opens
 * a temporary file of its own, flushes it to disk and renames it over the target. Attachment names
 * are judged as text by nazwaZalacznikaBezpieczna before sciezkaZalacznika, plikZalacznika or
 * rozwiazZalacznikPlanu turn them into paths. wewnatrz compares canonical paths so that resolved
 * links stay inside their folder. planJsonFile and przywrocCzystyPlan both run migratePlanLayout
 * first, so files are looked for only after they have been moved to their current places.
 */
#include "app/plan/plan_pliki.h"

#include "app/diag/dziennik.h"
#include "app/plan/pliki_robocze.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Takes the folder part of the path as given: "/a/b/plan.pdf" gives "/a/b", and a bare "plan.pdf"
// gives ".".
QString folderPlanu(const QString& pdfPath)
{
    return QFileInfo(pdfPath).path();
}

// Keeps everything before the last dot, so "plan.v2.pdf" gives "plan.v2" and the side files keep
// every inner dot of the name.
QString nazwaBazowa(const QString& pdfPath)
{
    return QFileInfo(pdfPath).completeBaseName();
}

bool jestPlikiem(const QString& p)
{
    return QFileInfo(p).isFile();
}

bool jestFolderem(const QString& p)
{
    return QFileInfo(p).isDir();
}

// Goes through UTF-16, so names that are not ASCII reach std::filesystem without a conversion to a
// narrow encoding.
std::filesystem::path fsSciezka(const QString& p)
{
    return std::filesystem::path(p.toStdU16String());
}

// Every write failure becomes std::runtime_error carrying the target and the reason;
// przywrocCzystyPlan catches it as std::exception.
[[noreturn]] void bladZapisu(const QString& plik, const QString& powod)
{
    throw std::runtime_error(QStringLiteral("Nie mogę zapisać %1: %2").arg(plik, powod).toStdString());
}

// Flushes the file's data to the disk, so a rename never publishes an empty or partial file.
bool naDysk(QFile& f)
{
    // Qt's own buffer must first be emptied into the descriptor; only then does fsync or _commit
    // have the whole content to push to the disk.
    if (!f.flush())
        return false;
#ifdef _WIN32
    return _commit(f.handle()) == 0;
#else
    return ::fsync(f.handle()) == 0;
#endif
}

// The folder entry of a renamed file reaches the disk too (no-op where folders cannot be opened).
void folderNaDysk(const QString& folder)
{
#ifndef _WIN32
    const QByteArray nazwa = QFile::encodeName(folder);
    // O_DIRECTORY makes the open fail when the path is not a folder. A failed open or fsync is
    // ignored, because the rename has already happened by this point.
    const int fd = ::open(nazwa.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// Whole-file replacement: temp file, flush to disk, rename over the target.
void zapiszAtomowo(const QString& target, const QByteArray& bytes)
{
    // If dopisz or zakoncz throws, the destructor of z closes and removes the temporary file as
    // the exception leaves, so the target keeps its old content.
    ZapisAtomowy z(target);
    z.dopisz(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    z.zakoncz();
}

// Moves `starszy` to `obecny` when only the older one exists; a failed move is left as it was.
void przeniesJesliTrzeba(const QString& starszy, const QString& obecny)
{
    // Nothing happens when the old file is missing or the current one already exists. An existing
    // current file is never overwritten, so a file present in both places stays in both.
    if (!jestPlikiem(starszy) || QFileInfo::exists(obecny))
        return;
    // A rename can fail across devices; in that case a copy is tried, followed by removal of the
    // old file.
    if (QFile::rename(starszy, obecny))
        return;
    // When the copy succeeds but the removal fails, both files remain. The current file then
    // exists, which stops any later move of the old one.
    if (QFile::copy(starszy, obecny)) {
        if (!QFile::remove(starszy))
            return;
    }
}

// Canonical paths resolve symbolic links and "..", so a link that points outside fails the prefix
// test. A missing file has an empty canonical path and gives false. The added slash keeps "/a/bc"
// from counting as inside "/a/b".
bool wewnatrz(const QString& folder, const QString& plik)
{
    const QString f = QFileInfo(folder).canonicalFilePath();
    const QString p = QFileInfo(plik).canonicalFilePath();
    if (f.isEmpty() || p.isEmpty())
        return false;
    return p.startsWith(f.endsWith(u'/') ? f : f + u'/');
}

// Percent-decoding that refuses malformed escapes and invalid UTF-8.
std::optional<QString> dekodujProcenty(const QString& t)
{
    // Works on UTF-8 bytes because each escape stands for one byte, which may be part of a
    // multi-byte character; the bytes are turned back into text only at the end.
    const QByteArray wej = t.toUtf8();
    QByteArray wyj;
    wyj.reserve(wej.size());
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < wej.size(); ++i) {
        if (wej[i] != '%') {
            wyj += wej[i];
            continue;
        }
        // An escape needs two more bytes. For "a%4" (size 3) with i = 1, i + 2 = 3 is not below
        // the size, so the text is refused instead of being read past its end.
        if (i + 2 >= wej.size())
            return std::nullopt;
        const int a = hex(wej[i + 1]);
        const int b = hex(wej[i + 2]);
        if (a < 0 || b < 0)
            return std::nullopt;
        // For "%2F", a = 2 and b = 15 give 47, which is the byte of "/".
        wyj += static_cast<char>(a * 16 + b);
        i += 2;
    }
    QString s = QString::fromUtf8(wyj);
    // QString::fromUtf8 replaces invalid sequences instead of failing, so a round trip that does
    // not reproduce the bytes shows that the decoded bytes were not valid UTF-8.
    if (s.toUtf8() != wyj)
        return std::nullopt;
    return s;
}

// Names Windows opens as devices whatever the folder and extension ("nul.jpg", "COM1 .txt").
bool nazwaUrzadzenia(const QString& nazwa)
{
    // Only the part before the first dot counts, with trailing blanks removed and case ignored:
    // "com1 .tar.gz" gives "COM1".
    QString rdzen = nazwa.section(u'.', 0, 0);
    while (rdzen.endsWith(u' '))
        rdzen.chop(1);
    rdzen = rdzen.toUpper();
    static const QStringList stale = {QStringLiteral("CON"),     QStringLiteral("PRN"),     QStringLiteral("AUX"),
                                      QStringLiteral("NUL"),     QStringLiteral("CONIN$"),  QStringLiteral("CONOUT$"),
                                      QStringLiteral("CLOCK$")};
    if (stale.contains(rdzen))
        return true;
    // COM and LPT names count as devices only with exactly one character after them. "COM10" has
    // five characters and is not treated as a device.
    if (rdzen.size() == 4 && (rdzen.startsWith(QLatin1String("COM")) || rdzen.startsWith(QLatin1String("LPT")))) {
        const QChar c = rdzen[3];
        return (c >= u'0' && c <= u'9') || c == QChar(0xB9) || c == QChar(0xB2) || c == QChar(0xB3);
    }
    return false;
}

} // namespace

bool nazwaZalacznikaBezpieczna(const QString& nazwa)
{
    // The limit of 255 counts UTF-16 code units of the QString, not bytes on the disk.
    if (nazwa.isEmpty() || nazwa.size() > 255 || nazwa == u"." || nazwa == u"..")
        return false;
    for (const QChar c : nazwa) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        switch (c.unicode()) {
        case u'/': case u'\\': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
            return false;
        default:
            break;
        }
    }
    if (nazwa.endsWith(u'.') || nazwa.endsWith(u' '))
        return false;
    return !nazwaUrzadzenia(nazwa);
}

std::optional<QString> sciezkaZalacznika(const QString& folder, const QString& nazwa)
{
    if (folder.isEmpty() || !nazwaZalacznikaBezpieczna(nazwa))
        return std::nullopt;
    // The name holds no separator, so joining it to the folder always names one entry directly
    // inside that folder.
    const QString sciezka = QDir(folder).absoluteFilePath(nazwa);
    // A symbolic link inside the folder must not lead out of it either.
    const QFileInfo fi(sciezka);
    // Only a symbolic link is followed through canonical paths, and a dangling one is refused
    // because its canonical path is empty. A plain entry passes even when it does not exist yet,
    // so writers can create it.
    if (fi.isSymLink() && !wewnatrz(folder, sciezka))
        return std::nullopt;
    return sciezka;
}

std::optional<QString> plikZalacznika(const QString& folder, const QString& nazwa)
{
    auto sciezka = sciezkaZalacznika(folder, nazwa);
    // isFile follows links, so a link that passed the check counts when its target is a regular
    // file.
    if (!sciezka || !jestPlikiem(*sciezka))
        return std::nullopt;
    return sciezka;
}

QString fotoDir(const QString& pdfPath)
{
    const QString d = folderPlanu(pdfPath);
    const QString z = d + QStringLiteral("/zalaczniki");
    const QString f = d + QStringLiteral("/foto");
    const bool zJest = jestFolderem(z);
    const bool fJest = jestFolderem(f);
    // When both folders exist, each file of "foto" whose name is still free in "zalaczniki" is
    // moved across. Files whose names clash stay in "foto", and subfolders are left where they
    // are. Rename results are not checked, so a file that cannot be moved simply remains.
    if (zJest && fJest) {
        // Hidden and System are included so that dot files and system-flagged files move too.
        QDirIterator it(f, QDir::Files | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            const QString plik = it.next();
            const QString cel = z + u'/' + it.fileName();
            if (QFileInfo::exists(cel))
                continue;
            QFile::rename(plik, cel);
        }
        return z;
    }
    // With only the old folder present, it is renamed as a whole; if that fails, the old folder is
    // returned so that attachments can still be found.
    if (!zJest && fJest) {
        if (QDir().rename(f, z))
            return z;
        return f;
    }
    // When neither folder exists, or only the new one, the new path is returned even if it does
    // not exist yet.
    return z;
}

QString notesJson(const QString& pdfPath)
{
    return folderPlanu(pdfPath) + QStringLiteral("/zalaczniki/") + nazwaBazowa(pdfPath) + QStringLiteral(".json");
}

QString notesXlsx(const QString& pdfPath)
{
    return folderPlanu(pdfPath) + QStringLiteral("/zalaczniki/") + nazwaBazowa(pdfPath) + QStringLiteral(".xlsx");
}

QString planBaseCopy(const QString& pdfPath)
{
    return folderPlanu(pdfPath) + QStringLiteral("/zalaczniki/") + nazwaBazowa(pdfPath) +
           QStringLiteral(".base.pdf");
}

QString oldNotesJson(const QString& pdfPath)
{
    return folderPlanu(pdfPath) + u'/' + nazwaBazowa(pdfPath) + QStringLiteral(".json");
}

QString oldNotesXlsx(const QString& pdfPath)
{
    return folderPlanu(pdfPath) + u'/' + nazwaBazowa(pdfPath) + QStringLiteral(".xlsx");
}

QString oldPlanBaseCopy(const QString& pdfPath)
{
    // Unlike the other paths, this one keeps the full PDF name: "plan.pdf" gives
    // "plan.pdf.base.pdf" in the same folder.
    return pdfPath + QStringLiteral(".base.pdf");
}

QString legacyJson(const QString& pdfPath)
{
    return folderPlanu(pdfPath) + u'/' + nazwaBazowa(pdfPath) + QStringLiteral("_notatki/notes.json");
}

QString legacyPhotos(const QString& pdfPath)
{
    return folderPlanu(pdfPath) + u'/' + nazwaBazowa(pdfPath) + QStringLiteral("_notatki/photos");
}

void migratePlanLayout(const QString& pdfPath)
{
    // fotoDir runs before mkpath, so an old "foto" folder is renamed as a whole. Creating
    // "zalaczniki" first would turn that rename into a file-by-file move.
    const QString z = fotoDir(pdfPath);
    if (!jestFolderem(z))
        QDir().mkpath(z);
    przeniesJesliTrzeba(oldNotesJson(pdfPath), notesJson(pdfPath));
    przeniesJesliTrzeba(oldNotesXlsx(pdfPath), notesXlsx(pdfPath));
    przeniesJesliTrzeba(oldPlanBaseCopy(pdfPath), planBaseCopy(pdfPath));
}

std::optional<QString> planJsonFile(const QString& pdfPath)
{
    migratePlanLayout(pdfPath);
    // The order sets the priority: the current location first, then the older ones. After the
    // migration, the older JSON remains only where its move failed or where both files existed.
    // legacyJson is searched here but never moved.
    for (const QString& p : {notesJson(pdfPath), oldNotesJson(pdfPath), legacyJson(pdfPath)})
        if (jestPlikiem(p))
            return p;
    return std::nullopt;
}

void zapiszJsonAtomowo(const QString& target, const QByteArray& text)
{
    zapiszAtomowo(target, text);
}

void zapiszPlikAtomowo(const QString& target, const QByteArray& bajty)
{
    zapiszAtomowo(target, bajty);
}

static QString nazwaTymczasowa(const QString& target)
{
    // Unique per writer, so two writers of one file never share or truncate each other's copy.
    const quint64 los = QRandomGenerator::system()->generate64();
    // Writes 64 random bits as exactly 16 hex digits, padded with zeros: 0xabc gives
    // "0000000000000abc".
    return target + u'.' + QString::number(los, 16).rightJustified(16, u'0') + QStringLiteral(".tmp");
}

ZapisAtomowy::ZapisAtomowy(const QString& target) : target_(target)
{
    // NewOnly refuses an existing file, so a name taken by another writer or by a leftover file
    // leads to a new random name, with at most nine attempts (proba 0 to 8). When the name did not
    // exist, the failure has another cause, and it throws at once.
    for (int proba = 0;; ++proba) {
        tmp_ = nazwaTymczasowa(target_);
        plik_ = std::make_unique<QFile>(tmp_);
        if (plik_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            zajmijPlikRoboczy(*plik_);
            return;
        }
        if (proba >= 8 || !QFileInfo::exists(tmp_)) {
            const QString powod = plik_->errorString();
            // plik_ is cleared before throwing; no destructor runs for an object whose constructor
            // throws, and this attempt created no file.
            plik_.reset();
            bladZapisu(target_, powod);
        }
    }
}

// Does anything only while plik_ is set, meaning zakoncz never finished: the temporary file is
// closed and deleted, and the target is left as it was.
ZapisAtomowy::~ZapisAtomowy()
{
    if (!plik_)
        return;
    plik_->close();
    QFile::remove(tmp_);
}

void ZapisAtomowy::dopisz(std::string_view kawalek)
{
    if (!plik_)
        throw std::logic_error("zapis już zakończony");
    // Any short write counts as a failure, so the temporary file never silently misses part of the
    // text.
    if (plik_->write(kawalek.data(), static_cast<qint64>(kawalek.size())) != static_cast<qint64>(kawalek.size()))
        bladZapisu(target_, plik_->errorString());
}

void ZapisAtomowy::zakoncz()
{
    if (!plik_)
        throw std::logic_error("zapis już zakończony");
    // The data reaches the disk before the rename, so the target name only ever points to a
    // complete file.
    if (!naDysk(*plik_))
        bladZapisu(target_, plik_->errorString());
    plik_->close();
    // With plik_ cleared, the destructor no longer touches the temporary file, which is why a
    // failed rename removes it explicitly.
    plik_.reset();
    std::error_code ec;
    // std::filesystem::rename replaces an existing target, unlike QFile::rename, which refuses
    // one.
    std::filesystem::rename(fsSciezka(tmp_), fsSciezka(target_), ec);
    if (ec) {
        QFile::remove(tmp_);
        bladZapisu(target_, QString::fromStdString(ec.message()));
    }
    // Makes the new folder entry durable as well; a failure at this step is not reported.
    folderNaDysk(QFileInfo(target_).absolutePath());
}

// On Windows it records only existence, size and the modification time in milliseconds, and wezel
// stays 0. Elsewhere stat supplies nanoseconds and the inode, so a file renamed over the old one
// is told apart even when size and time match. A path that cannot be stat'ed gives the default
// signature with istnieje false.
PodpisPliku podpisPliku(const QString& plik)
{
    PodpisPliku p;
#ifdef _WIN32
    const QFileInfo info(plik);
    if (!info.exists())
        return p;
    p.istnieje = true;
    p.rozmiar = info.size();
    p.zmiana = info.lastModified().toMSecsSinceEpoch();
#else
    struct stat st {};
    if (::stat(QFile::encodeName(plik).constData(), &st) != 0)
        return p;
    p.istnieje = true;
    p.rozmiar = static_cast<qint64>(st.st_size);
    // Combines seconds and nanoseconds into one count: 2 s and 500 ns give 2000000500.
    p.zmiana = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    p.wezel = static_cast<quint64>(st.st_ino);
#endif
    return p;
}

bool pdfLooksUntouched(const QString& file)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    // Only the first 4,000,000 bytes are searched. A file that cannot be opened or read counts as
    // not untouched.
    const QByteArray poczatek = f.read(4'000'000);
    if (f.error() != QFileDevice::NoError)
        return false;
    return !poczatek.contains("kelvaro");
}

void przywrocCzystyPlan(const QString& pdfPath)
{
    // The clean copy of an older layout is found only after it is moved to its current place.
    migratePlanLayout(pdfPath);
    const QString baza = planBaseCopy(pdfPath);
    // Restores only when both files exist, the clean copy has no marker and the PDF carries it; in
    // every other case the PDF stays as it is.
    if (!jestPlikiem(pdfPath) || !jestPlikiem(baza) || !pdfLooksUntouched(baza) || pdfLooksUntouched(pdfPath))
        return;
    try {
        QFile f(baza);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(f.errorString().toStdString());
        const QByteArray bajty = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw std::runtime_error(f.errorString().toStdString());
        // Goes through the atomic write, so a failure leaves the marked PDF whole instead of half
        // replaced.
        zapiszAtomowo(pdfPath, bajty);
        Dziennik::info(QStringLiteral("PLAN przywrócony czysty oryginał (zmiany zostają w JSON): ") + pdfPath);
    } catch (const std::exception& e) {
        // A failed write has removed its own temporary file already.
        Dziennik::ostrzezenie(QStringLiteral("PLAN nie udało się przywrócić czystego oryginału (") + pdfPath +
                              QStringLiteral("): ") + QString::fromUtf8(e.what()));
    }
}

QString photoStamp(const QDateTime& czas)
{
    return czas.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString nazwaZalacznika(const QString& folder, const QDateTime& czas, const QString& rozszerzenie)
{
    const QString stamp = photoStamp(czas);
    QString nazwa = stamp + rozszerzenie;
    // Tries the bare stamp first, then numbers from 2: when "STAMP.jpg" is taken, the next try is
    // "STAMP_2.jpg".
    for (int i = 2; QFileInfo::exists(folder + u'/' + nazwa); ++i)
        nazwa = stamp + u'_' + QString::number(i) + rozszerzenie;
    return nazwa;
}

QString rozszerzenieZalacznika(const QString& plik, const QString& domyslne)
{
    const QString nazwa = QFileInfo(plik).fileName();
    const qsizetype kropka = nazwa.lastIndexOf(u'.');
    // A dot at position 0 (".bashrc") or at the end ("photo.") means there is no extension, so
    // both give domyslne; "IMG.JPG" gives ".jpg".
    if (kropka <= 0 || kropka == nazwa.size() - 1)
        return domyslne;
    return nazwa.mid(kropka).toLower();
}

QString zalacznikUri(const QString& nazwa)
{
    // Characters outside the unreserved set are percent-encoded, apart from the listed ones, which
    // are kept as they are: a space becomes "%20" and "/" becomes "%2F".
    return QStringLiteral("zalaczniki/") + QString::fromLatin1(QUrl::toPercentEncoding(nazwa, "!~*'()"));
}

QString zalacznikRelPath(const QString& prefiks, const QString& nazwa)
{
    return prefiks + QStringLiteral("zalaczniki/") + nazwa;
}

QString zalacznikPlanuWChmurze(const QString& relPdf, const QString& nazwa)
{
    const qsizetype i = relPdf.lastIndexOf(u'/');
    // The prefix keeps its trailing slash: "a/b/plan.pdf" gives "a/b/zalaczniki/NAME", and a path
    // without a slash gives "zalaczniki/NAME".
    return zalacznikRelPath(i < 0 ? QString() : relPdf.left(i + 1), nazwa);
}

std::optional<QString> rozwiazZalacznikPlanu(const QString& sciezkaLinku, const QString& folderPlanu,
                                             const QString& folderZalacznikow)
{
    QString t = sciezkaLinku;
    if (t.contains(u'%'))
        t = dekodujProcenty(t).value_or(t);
    if (t.startsWith(QStringLiteral("file:"))) {
        qsizetype i = 5;
        while (i < t.size() && t[i] == u'/')
            ++i;
        if (i > 5)
            t = t.mid(i);
    }
    if (t.startsWith(QStringLiteral("./")))
        t = t.mid(2);
    qsizetype i = 0;
    while (i < t.size() && t[i] == u'/')
        ++i;
    // Leading slashes are removed, which makes an absolute link relative to the plan folder.
    t = t.mid(i);
    if (t.isEmpty())
        return std::nullopt;
    // Parts are judged as text before any file is looked at, so no drive, share or device is
    // ever asked about: the last part for the attachments folder, every part for the plan's.
    const QStringList czesci = t.split(u'/');
    const QString& ostatni = czesci.last();
    if (!nazwaZalacznikaBezpieczna(ostatni))
        return std::nullopt;
    // The attachments folder is tried first with only the last part, so "x/y/photo.jpg" finds
    // "zalaczniki/photo.jpg" whatever the parts before it say.
    const QString wZalacznikach = QDir::cleanPath(folderZalacznikow + u'/' + ostatni);
    if (jestPlikiem(wZalacznikach) && wewnatrz(folderZalacznikow, wZalacznikach))
        return wZalacznikach;
    // Only for the plan folder must every part be a safe name, which also keeps ".." and drive
    // parts out of the joined path.
    for (const QString& c : czesci)
        if (!nazwaZalacznikaBezpieczna(c))
            return std::nullopt;
    const QString wPlanie = QDir::cleanPath(QDir(folderPlanu).filePath(t));
    if (jestPlikiem(wPlanie) && wewnatrz(folderPlanu, wPlanie))
        return wPlanie;
    return std::nullopt;
}

QString planFolderPath(const std::optional<QString>& relPath, const QString& pdfPath,
                       const std::optional<QString>& nazwaFolderuChmury)
{
    if (relPath) {
        const qsizetype i = relPath->lastIndexOf(u'/');
        // "a/b/plan.pdf" gives "a/b". "/plan.pdf" gives "/", which is then cleared like ".", so a
        // file at the root adds no folder part.
        QString folder = i < 0 ? QString() : (i == 0 ? QStringLiteral("/") : relPath->left(i));
        if (folder == u"." || folder == u"/" || folder == u"\\")
            folder.clear();
        QStringList czesci;
        const QString nazwa = nazwaFolderuChmury.value_or(QString()).trimmed();
        if (!nazwa.isEmpty())
            czesci << nazwa;
        if (!folder.isEmpty())
            czesci << folder;
        // The trimmed cloud folder name goes first: the name "Cloud" with "a/b" gives "Cloud/a/b".
        if (!czesci.isEmpty())
            return czesci.join(u'/');
    }
    // With no relPath, or with neither part present, the local folder of pdfPath is used; an empty
    // pdfPath gives an empty string.
    if (pdfPath.isEmpty())
        return QString();
    return QFileInfo(pdfPath).path();
}
