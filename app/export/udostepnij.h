#pragma once
// Handing a plan over: the copy for sending in the temporary folder, files saved to the user's
// Downloads, the ZIP package of the annotated PDF with the plan's files, and showing the result
// in the file manager. Files in Downloads are written under a temporary name and renamed, so an
// interrupted export never leaves a truncated file under the final name.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class QFile;

struct WynikUdostepniania {
    bool ok = false;
    qint64 plikow = 0;
    qint64 bajtow = 0;
    QString komunikat;
    std::optional<QString> sciezka;

    QString rozmiar() const;
    static WynikUdostepniania porazka(const QString& powod, qint64 plikow = 0, std::optional<QString> sciezka = std::nullopt);
};

// Shows a file in the system's file manager; failures are ignored.
using PokazywaniePliku = std::function<void(const QString& sciezka)>;
void pokazPlik(const QString& sciezka);
// The file manager's own selection of the file (ShowItems over D-Bus; explorer on Windows);
// false when there is none. Safe on any thread.
bool pokazPlikPrzezMenedzer(const QString& sciezka);

// One export's own scratch folder, by default in the system's temporary folder
// ("kelvaro-eksport-XXXXXX"), so two exports at once never share a file; marked in use while it
// lives and removed with its contents when destroyed. Making one removes the folders of the same
// prefix that killed exports left in the same place (older than a minute, in use by nobody).
// Throws std::runtime_error when it cannot be made.
class FolderRoboczyEksportu {
public:
    FolderRoboczyEksportu();
    // In `rodzic`, named `przedrostek` + six random characters.
    FolderRoboczyEksportu(const QString& rodzic, const char* przedrostek);
    ~FolderRoboczyEksportu();
    FolderRoboczyEksportu(const FolderRoboczyEksportu&) = delete;
    FolderRoboczyEksportu& operator=(const FolderRoboczyEksportu&) = delete;
    QString sciezka() const { return dir_.path(); }
    // A subfolder, created.
    QString podfolder(const QString& nazwa) const;

    static constexpr const char* kPrzedrostek = "kelvaro-eksport-";
    // The hidden folder beside a ZIP's target where the archive is written before it is renamed
    // into place (on the same disk, so the rename never copies).
    static constexpr const char* kPrzedrostekZipu = ".kelvaro-zip-";
    // Removes the leftovers of killed exports under `folder`; returns how many.
    static int usunPozostawione(const QString& folder, const char* przedrostek = kPrzedrostek);

private:
    QTemporaryDir dir_;
    std::unique_ptr<QFile> znacznik_;
};

// The bytes as `nazwaPliku` (folders dropped) in `folder`; throws std::runtime_error when it
// cannot be written.
QString kopiaDoWysylki(const QByteArray& bajty, const QString& nazwaPliku, const QString& folder);

// Removes from `folder` what killed exports left there: the atomic writer's temporary files
// ("name.<16 hex>.tmp") and the ZIP's scratch folders (kPrzedrostekZipu), each older than a
// minute and in use by nobody; returns how many.
int usunPozostawioneZapisy(const QString& folder);

// "Kelvaro" in the user's Downloads folder, else in the temporary folder, else in the current
// one; created when missing.
QString katalogPobrane();

// Saves the file into `folder` (the Downloads subfolder by default) and shows it. This and the
// ZIP clear what killed exports left in the folder first (usunPozostawioneZapisy).
WynikUdostepniania udostepnijPdf(const QString& sciezka, const PokazywaniePliku& pokaz = pokazPlik,
                                 const QString& folder = {});

// The ZIP entry names: each file's name, "-2", "-3" … before the extension when a name was
// taken (compared lower-cased).
QStringList nazwyWZipie(const QStringList& pliki);

// The PDF first, then the files that exist (not the PDF again), as plan name + ".zip" in `folder`.
WynikUdostepniania spakujZipPlanu(const QString& nazwaPlanu, const QString& pdf, const QStringList& pliki,
                                  const QString& folder = {});
// Packs and, when that worked, shows the ZIP.
WynikUdostepniania udostepnijZip(const QString& nazwaPlanu, const QString& pdf, const QStringList& pliki,
                                 const PokazywaniePliku& pokaz = pokazPlik, const QString& folder = {});
