/*
 * Saves an export where the user can find it. It either copies a PDF into a download folder or
 * packs a plan's PDF and files into a ZIP with libzip, and then reveals the result in the file
 * manager if a callback is given. Neither write goes straight to the target: the PDF is written
 * through ZapisAtomowy, while the ZIP is built in a scratch folder (FolderRoboczyEksportu) beside
 * the target, marked in use by an open marker file, then fsynced and renamed over it. Before each
 * write, usunPozostawioneZapisy removes temporaries and scratch folders that are over a minute old
 * and not held by a running export. Exceptions are caught and returned as WynikUdostepniania with
 * ok false.
 */
#include "app/export/udostepnij.h"

#include "app/export/pdf_zalaczniki.h"
#include "app/plan/plan_pliki.h"
#include "app/plan/pliki_robocze.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusMessage>
#endif

#include <zip.h>

#include <filesystem>
#include <stdexcept>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

bool utworz(const QString& folder)
{
    // The writability check passes over a folder that exists but cannot be written, so
    // katalogPobrane tries the next location.
    return !folder.isEmpty() && QDir().mkpath(folder) && QFileInfo(folder).isWritable();
}

// Copies through a temporary file of this writer's own renamed over the target at the end.
void kopiuj(const QString& zrodlo, const QString& cel)
{
    QFile we(zrodlo);
    if (!we.open(QIODevice::ReadOnly))
        throw std::runtime_error(we.errorString().toStdString());
    ZapisAtomowy wy(cel);
    // A 1 MiB buffer means large media are streamed rather than read into memory whole.
    QByteArray bufor(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = we.read(bufor.data(), bufor.size());
        if (n < 0)
            throw std::runtime_error(we.errorString().toStdString());
        if (n == 0)
            break;
        wy.dopisz(std::string_view(bufor.constData(), static_cast<size_t>(n)));
    }
    wy.zakoncz();
}

constexpr const char* kZnacznikUzycia = ".w-uzyciu";

std::filesystem::path sciezkaFs(const QString& s)
{
#ifdef _WIN32
    return std::filesystem::path(s.toStdWString());
#else
    // On POSIX the path is the encodeName bytes; on Windows it is the wide string. This lets
    // std::filesystem name the same file as QFile does.
    return std::filesystem::path(QFile::encodeName(s).toStdString());
#endif
}

// A finished file of the same disk renamed over `cel` once its data is on the disk; the reason
// when that fails (the file then stays where it was).
std::optional<QString> przeniesNaMiejsce(const QString& plik, const QString& cel)
{
    {
        QFile f(plik);
        // The file is opened only to fsync its descriptor. The QFile closes at the end of this
        // block, before the rename.
        if (!f.open(QIODevice::ReadWrite))
            return f.errorString();
#ifndef _WIN32
        if (::fsync(f.handle()) != 0)
            return QStringLiteral("nie udało się zapisać na dysk");
#endif
    }
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing.
    std::filesystem::rename(sciezkaFs(plik), sciezkaFs(cel), ec);
    if (ec)
        return QString::fromStdString(ec.message());
    return std::nullopt;
}

bool juzSkompresowany(const QString& nazwa)
{
    // Names with these endings are stored uncompressed in the ZIP (ZIP_CM_STORE), as they are
    // already compressed formats.
    static const QStringList koncowki{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                      QStringLiteral(".webp"), QStringLiteral(".heic"), QStringLiteral(".m4a"),
                                      QStringLiteral(".aac"),  QStringLiteral(".3gp"),  QStringLiteral(".mp3"),
                                      QStringLiteral(".ogg"),  QStringLiteral(".opus"), QStringLiteral(".mp4"),
                                      QStringLiteral(".mov"),  QStringLiteral(".mkv"),  QStringLiteral(".webm"),
                                      QStringLiteral(".xlsx"), QStringLiteral(".zip")};
    // The comparison is on the lower-cased name, so "PHOTO.JPG" matches too.
    const QString m = nazwa.toLower();
    for (const QString& k : koncowki)
        if (m.endsWith(k))
            return true;
    return false;
}

} // namespace

QString WynikUdostepniania::rozmiar() const
{
    // This reuses WynikPdfZalaczniki's size formatting through a temporary that holds only the
    // byte count.
    WynikPdfZalaczniki w;
    w.bajtow = bajtow;
    return w.rozmiar();
}

WynikUdostepniania WynikUdostepniania::porazka(const QString& powod, qint64 plikow, std::optional<QString> sciezka)
{
    WynikUdostepniania w;
    w.plikow = plikow;
    w.komunikat = powod;
    w.sciezka = std::move(sciezka);
    return w;
}

bool pokazPlikPrzezMenedzer(const QString& sciezka)
{
#if defined(Q_OS_WIN)
    // The "/select," argument asks Explorer to open the folder with the file highlighted. The
    // result tells only whether the process started.
    return QProcess::startDetached(QStringLiteral("explorer.exe"), {QStringLiteral("/select,") + QDir::toNativeSeparators(sciezka)});
#elif defined(Q_OS_LINUX)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                    QStringLiteral("/org/freedesktop/FileManager1"),
                                                    QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    m << QStringList{QUrl::fromLocalFile(sciezka).toString()} << QString();
    // The ShowItems call takes a list of file URIs and an empty startup id. It blocks for at most
    // 3 s and counts as success only when a reply comes back.
    return bus.call(m, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
#else
    Q_UNUSED(sciezka);
    return false;
#endif
}

void pokazPlik(const QString& sciezka)
{
    // When the file manager cannot be asked, the containing folder is opened instead, without the
    // file selected.
    if (!pokazPlikPrzezMenedzer(sciezka))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(sciezka).absolutePath()));
}

int FolderRoboczyEksportu::usunPozostawione(const QString& folder, const char* przedrostek)
{
    int ile = 0;
    const QDateTime granica = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList foldery =
        QDir(folder).entryInfoList({QString::fromLatin1(przedrostek) + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& f : foldery) {
        // Symlinks are skipped, as are folders modified within the last 60 s, which may still be
        // in creation. The count includes only folders actually removed.
        if (f.isSymLink() || f.lastModified().toUTC() > granica)
            continue;
        const QString znacznik = QDir(f.absoluteFilePath()).filePath(QString::fromLatin1(kZnacznikUzycia));
        // A folder whose marker is held by a running export (a live FolderRoboczyEksportu) is left
        // alone.
        if (plikRoboczyWUzyciu(znacznik))
            continue;
        if (QDir(f.absoluteFilePath()).removeRecursively())
            ++ile;
    }
    return ile;
}

FolderRoboczyEksportu::FolderRoboczyEksportu() : FolderRoboczyEksportu(QDir::tempPath(), kPrzedrostek) {}

FolderRoboczyEksportu::FolderRoboczyEksportu(const QString& rodzic, const char* przedrostek)
    : dir_(QDir(rodzic).filePath(QString::fromLatin1(przedrostek) + QStringLiteral("XXXXXX")))
{
    // Leftovers are cleared before the new folder is made. The new folder is younger than a
    // minute, so a later sweep leaves it alone.
    usunPozostawione(rodzic, przedrostek);
    if (!dir_.isValid())
        throw std::runtime_error("nie można utworzyć folderu roboczego: " + dir_.errorString().toStdString());
    znacznik_ = std::make_unique<QFile>(QDir(dir_.path()).filePath(QString::fromLatin1(kZnacznikUzycia)));
    // NewOnly makes opening fail if the marker already exists. The marker stays open for the
    // object's lifetime, and zajmijPlikRoboczy claims it, so usunPozostawione in other exports
    // sees the folder as in use.
    if (!znacznik_->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error("nie można utworzyć folderu roboczego: " + znacznik_->errorString().toStdString());
    zajmijPlikRoboczy(*znacznik_);
}

FolderRoboczyEksportu::~FolderRoboczyEksportu()
{
    // Closing the marker releases the claim, so once the folder is a minute old a later sweep may
    // remove it.
    if (znacznik_)
        znacznik_->close();
}

QString FolderRoboczyEksportu::podfolder(const QString& nazwa) const
{
    const QString f = QDir(dir_.path()).filePath(nazwa);
    // mkpath also succeeds when the subfolder already exists, so asking twice for the same name is
    // allowed.
    if (!QDir().mkpath(f))
        throw std::runtime_error("nie można utworzyć folderu roboczego " + f.toStdString());
    return f;
}

QString kopiaDoWysylki(const QByteArray& bajty, const QString& nazwaPliku, const QString& folder)
{
    // Only the last path component is kept, with backslashes treated as separators too. For
    // example, "a\\b\\c.pdf" becomes "c.pdf", so a name cannot point outside the folder.
    const QString nazwa = QFileInfo(QString(nazwaPliku).replace(u'\\', u'/')).fileName();
    if (nazwa.isEmpty() || nazwa == QLatin1String(".") || nazwa == QLatin1String(".."))
        throw std::runtime_error("zła nazwa pliku do wysyłki");
    // The folder is this export's own: nobody else writes or reads it meanwhile.
    const QString cel = QDir(folder).filePath(nazwa);
    QFile f(cel);
    // This writes in place, not through a temporary. A short write or a failed flush throws with
    // the target path.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bajty) != bajty.size() || !f.flush())
        throw std::runtime_error("nie udało się zapisać " + cel.toStdString() + ": " + f.errorString().toStdString());
    return cel;
}

int usunPozostawioneZapisy(const QString& folder)
{
    // Only names ending in a dot, 16 lowercase hex digits and ".tmp" match, such as
    // "x.pdf.0123456789abcdef.tmp". Other .tmp files in the folder are never touched.
    static const QRegularExpression tymczasowy(QStringLiteral("\\.[0-9a-f]{16}\\.tmp$"));
    const QDateTime granica = QDateTime::currentDateTimeUtc().addSecs(-60);
    int ile = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!tymczasowy.match(f.fileName()).hasMatch() || f.lastModified().toUTC() > granica || plikRoboczyWUzyciu(f.filePath()))
            continue;
        if (QFile::remove(f.filePath()))
            ++ile;
    }
    // ZIP scratch folders left in the same folder are swept too, and their count is added.
    return ile + FolderRoboczyEksportu::usunPozostawione(folder, FolderRoboczyEksportu::kPrzedrostekZipu);
}

QString katalogPobrane()
{
    // The fallback order is a fixed-name subfolder of Downloads, then the same name under the temp
    // folder, then under the current folder.
    const QString pobrane = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!pobrane.isEmpty() && utworz(QDir(pobrane).filePath(QStringLiteral("Kelvaro"))))
        return QDir(pobrane).filePath(QStringLiteral("Kelvaro"));
    const QString tmp = QDir(QDir::tempPath()).filePath(QStringLiteral("Kelvaro"));
    if (utworz(tmp))
        return tmp;
    const QString biezacy = QDir::current().filePath(QStringLiteral("Kelvaro"));
    // The last resort is returned even if mkpath fails, and the write that follows then reports
    // the error.
    QDir().mkpath(biezacy);
    return biezacy;
}

WynikUdostepniania udostepnijPdf(const QString& sciezka, const PokazywaniePliku& pokaz, const QString& folder)
{
    const QFileInfo zrodlo(sciezka);
    if (!zrodlo.isFile())
        return WynikUdostepniania::porazka(QStringLiteral("brak pliku: ") + sciezka);
    try {
        const QString katalog = folder.isEmpty() ? katalogPobrane() : folder;
        if (!QDir().mkpath(katalog))
            throw std::runtime_error("nie można utworzyć folderu " + katalog.toStdString());
        usunPozostawioneZapisy(katalog);
        const QString cel = QDir(katalog).absoluteFilePath(zrodlo.fileName());
        // When the source is already at the target path, nothing is copied, since copying a file
        // onto itself would be pointless.
        if (QFileInfo(cel).absoluteFilePath() != zrodlo.absoluteFilePath())
            kopiuj(zrodlo.absoluteFilePath(), cel);
        if (pokaz)
            pokaz(cel);
        WynikUdostepniania w;
        w.ok = true;
        w.plikow = 1;
        w.bajtow = QFileInfo(cel).size();
        w.komunikat = QStringLiteral("zapisano: ") + cel;
        w.sciezka = cel;
        return w;
    } catch (const std::exception& e) {
        // The failure keeps the source path in sciezka.
        return WynikUdostepniania::porazka(QString::fromUtf8(e.what()), 0, sciezka);
    }
}

// Duplicate file names, compared case-insensitively, get -2, -3 and so on before the extension.
// For example, "a.jpg","A.JPG","a.jpg" become "a.jpg","A-2.JPG","a-3.jpg". A name with a leading
// dot only, such as ".notes", keeps its whole name as the stem: ".notes-2".
QStringList nazwyWZipie(const QStringList& pliki)
{
    QSet<QString> uzyte;
    QStringList wynik;
    for (const QString& p : pliki) {
        const QString nazwa = QFileInfo(p).fileName();
        QString kandydat = nazwa;
        if (uzyte.contains(kandydat.toLower())) {
            const qsizetype kropka = nazwa.lastIndexOf(u'.');
            const QString rdzen = kropka > 0 ? nazwa.left(kropka) : nazwa;
            const QString rozszerzenie = kropka > 0 ? nazwa.mid(kropka) : QString();
            for (int n = 2;; ++n) {
                kandydat = rdzen + u'-' + QString::number(n) + rozszerzenie;
                if (!uzyte.contains(kandydat.toLower()))
                    break;
            }
        }
        uzyte.insert(kandydat.toLower());
        wynik << kandydat;
    }
    return wynik;
}

WynikUdostepniania spakujZipPlanu(const QString& nazwaPlanu, const QString& pdf, const QStringList& pliki, const QString& folder)
{
    QStringList wpisy;
    const QString pdfAbs = QFileInfo(pdf).absoluteFilePath();
    // The PDF goes in first, so it keeps its own name if anything clashes. Later copies of the
    // same path are skipped, and anything that is not an existing file is silently dropped.
    if (QFileInfo(pdf).isFile())
        wpisy << pdfAbs;
    for (const QString& p : pliki) {
        const QFileInfo fi(p);
        if (fi.isFile() && fi.absoluteFilePath() != pdfAbs)
            wpisy << fi.absoluteFilePath();
    }
    if (wpisy.isEmpty())
        return WynikUdostepniania::porazka(QStringLiteral("brak plików do spakowania"));
    const QString katalog = folder.isEmpty() ? katalogPobrane() : folder;
    usunPozostawioneZapisy(katalog);
    // An earlier archive of the same plan name is replaced by the final rename.
    const QString cel = QDir(katalog).absoluteFilePath(nazwaPlanu + QStringLiteral(".zip"));
    // libzip writes the archive to a temporary file beside the path it is given and renames it
    // there on close. That path is in a scratch folder of this export beside the target, marked
    // in use, so what a killed export leaves is recognised and removed by the next one; the
    // finished archive is then renamed over the target.
    std::unique_ptr<FolderRoboczyEksportu> roboczy;
    try {
        // The scratch folder is made inside the target folder, so the final rename stays on one
        // disk.
        roboczy = std::make_unique<FolderRoboczyEksportu>(katalog, FolderRoboczyEksportu::kPrzedrostekZipu);
    } catch (const std::exception& e) {
        return WynikUdostepniania::porazka(QStringLiteral("ZIP: ") + QString::fromUtf8(e.what()), 0, cel);
    }
    const QString archiwum = QDir(roboczy->sciezka()).filePath(QFileInfo(cel).fileName());
    int blad = 0;
    zip_t* zip = zip_open(QFile::encodeName(archiwum).constData(), ZIP_CREATE | ZIP_TRUNCATE, &blad);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, blad);
        const QString tekst = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return WynikUdostepniania::porazka(QStringLiteral("ZIP: ") + tekst, 0, cel);
    }
    const QStringList nazwy = nazwyWZipie(wpisy);
    qint64 zapisane = 0;
    for (qsizetype i = 0; i < wpisy.size(); ++i) {
        // On success, zip_file_add takes ownership of the source. On failure the source is still
        // the caller's and is freed here. The file is read only during zip_close, so it must still
        // exist then.
        zip_source_t* zrodlo = zip_source_file(zip, QFile::encodeName(wpisy[i]).constData(), 0, -1);
        zip_int64_t indeks = zrodlo ? zip_file_add(zip, nazwy[i].toUtf8().constData(), zrodlo, ZIP_FL_ENC_UTF_8) : -1;
        if (indeks < 0) {
            if (zrodlo)
                zip_source_free(zrodlo);
            const QString tekst = QString::fromUtf8(zip_strerror(zip));
            // zip_discard frees the archive without writing it, so nothing is left at the archive
            // path.
            zip_discard(zip);
            return WynikUdostepniania::porazka(QStringLiteral("ZIP: ") + tekst, zapisane, cel);
        }
        // Compression is chosen per entry by its name inside the archive, after it has been added.
        if (juzSkompresowany(nazwy[i]))
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(indeks), ZIP_CM_STORE, 0);
        ++zapisane;
    }
    // zip_close is where the entries are actually read and written. On failure the handle stays
    // open, so it is discarded.
    if (zip_close(zip) != 0) {
        const QString tekst = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        return WynikUdostepniania::porazka(QStringLiteral("ZIP: ") + tekst, zapisane, cel);
    }
    if (const auto powod = przeniesNaMiejsce(archiwum, cel))
        return WynikUdostepniania::porazka(QStringLiteral("ZIP: ") + *powod, zapisane, cel);
    const QFileInfo wynik(cel);
    // A missing or empty target after the rename counts as a failure.
    if (!wynik.isFile() || wynik.size() == 0)
        return WynikUdostepniania::porazka(QStringLiteral("archiwum nie powstało"), zapisane, cel);
    WynikUdostepniania w;
    w.ok = true;
    w.plikow = zapisane;
    w.bajtow = wynik.size();
    w.komunikat = QStringLiteral("zapisano: ") + cel;
    w.sciezka = cel;
    return w;
}

WynikUdostepniania udostepnijZip(const QString& nazwaPlanu, const QString& pdf, const QStringList& pliki,
                                 const PokazywaniePliku& pokaz, const QString& folder)
{
    WynikUdostepniania w = spakujZipPlanu(nazwaPlanu, pdf, pliki, folder);
    // The result is revealed only on success, when sciezka is set.
    if (w.ok && pokaz)
        pokaz(*w.sciezka);
    return w;
}
