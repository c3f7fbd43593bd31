#pragma once
// Where a plan's files lie beside its PDF, the migration of older layouts, safe whole-file
// writes, attachment names and the resolution of attachment links.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

// The attachments folder "zalaczniki" beside the plan, after moving files from the former "foto".
QString fotoDir(const QString& pdfPath);

QString notesJson(const QString& pdfPath);
QString notesXlsx(const QString& pdfPath);
QString planBaseCopy(const QString& pdfPath);
QString oldNotesJson(const QString& pdfPath);
QString oldNotesXlsx(const QString& pdfPath);
QString oldPlanBaseCopy(const QString& pdfPath);
QString legacyJson(const QString& pdfPath);
QString legacyPhotos(const QString& pdfPath);

// Runs the layout migration, then the first existing of the current, older and oldest JSON file.
std::optional<QString> planJsonFile(const QString& pdfPath);
// Moves files of older layouts into the current one; never fails.
void migratePlanLayout(const QString& pdfPath);

// Writes the whole text to a temporary file of its own beside the target (target + "." + 16 hex
// digits + ".tmp", unique per writer), flushes it to disk and renames it over the target.
// Throws std::runtime_error; the target then keeps its old content.
void zapiszJsonAtomowo(const QString& target, const QByteArray& text);
// The same for any whole file the program writes (workbook, project data, exchange files,
// exports): every whole-file write goes through here or through ZapisAtomowy.
void zapiszPlikAtomowo(const QString& target, const QByteArray& bajty);

// The same replacement with the text given in pieces, so a big text is never held whole.
// Pieces go to the writer's own temporary file; zakoncz() flushes it to disk and renames it over
// the target. Throws std::runtime_error; left unfinished (an exception on the way), the temporary
// file is removed and the target keeps its old content.
class ZapisAtomowy {
public:
    explicit ZapisAtomowy(const QString& target);
    ~ZapisAtomowy();
    ZapisAtomowy(const ZapisAtomowy&) = delete;
    ZapisAtomowy& operator=(const ZapisAtomowy&) = delete;

    void dopisz(std::string_view kawalek);
    // The temporary file itself, for a writer that fills it by name (an encoder library) in
    // place of dopisz(); zakoncz() then flushes and renames what that writer left in it.
    const QString& sciezkaRobocza() const { return tmp_; }
    void zakoncz();

private:
    QString target_;
    QString tmp_;
    std::unique_ptr<QFile> plik_;
};

// What tells one version of a file from the next (every writer renames a new file over it).
struct PodpisPliku {
    bool istnieje = false;
    qint64 rozmiar = 0;
    qint64 zmiana = 0;  // modification time in nanoseconds where the system has them
    quint64 wezel = 0;  // the file's identity on its disk, where the system has one
    friend bool operator==(const PodpisPliku&, const PodpisPliku&) = default;
};
PodpisPliku podpisPliku(const QString& plik);

// Puts the clean copy back over a plan PDF that carries the program's marker.
void przywrocCzystyPlan(const QString& pdfPath);
// True when the file exists, can be read and its first 4,000,000 bytes lack "kelvaro".
bool pdfLooksUntouched(const QString& file);

// "YYYYMMDD_HHMMSS" of a local time.
QString photoStamp(const QDateTime& czas);
// A free attachment name in `folder`: stamp + extension, else stamp + "_2", "_3", ... + extension.
QString nazwaZalacznika(const QString& folder, const QDateTime& czas, const QString& rozszerzenie);
// The lower-cased extension (with its dot) of a picked file, or `domyslne` when it has none.
QString rozszerzenieZalacznika(const QString& plik, const QString& domyslne);

// "zalaczniki/" + the name percent-encoded as a URI component.
QString zalacznikUri(const QString& nazwa);
QString zalacznikRelPath(const QString& prefiks, const QString& nazwa);
// The attachment's path in a cloud folder, beside the plan's relative path.
QString zalacznikPlanuWChmurze(const QString& relPdf, const QString& nazwa);

// True when a stored attachment name can only mean one file directly inside the attachments
// folder, on every system: not empty, no "/" "\\" ":" (drives, streams, UNC and "\\?\" paths),
// no "." or "..", no control characters or Windows wildcards, no trailing dot or blank (Windows
// drops them), and no name Windows keeps for a device ("CON", "nul.jpg", "COM1" ...).
// A pure test of the text: it never touches the file system.
bool nazwaZalacznikaBezpieczna(const QString& nazwa);

// The one way from a stored attachment name to a path: the name must pass
// nazwaZalacznikaBezpieczna, and a symbolic link of that name must lead to a file inside the
// folder. None otherwise. Existence is not checked.
std::optional<QString> sciezkaZalacznika(const QString& folder, const QString& nazwa);
// The same path only when it is an existing regular file (no folder, pipe or device), for readers.
std::optional<QString> plikZalacznika(const QString& folder, const QString& nazwa);

// The existing attachment a link of the plan PDF points to. Only files inside the plan's folder
// are ever returned: a link cannot reach other files of the computer.
std::optional<QString> rozwiazZalacznikPlanu(const QString& sciezkaLinku, const QString& folderPlanu,
                                             const QString& folderZalacznikow);

// The display path of the plan's folder (written into photo metadata).
QString planFolderPath(const std::optional<QString>& relPath, const QString& pdfPath,
                       const std::optional<QString>& nazwaFolderuChmury);
