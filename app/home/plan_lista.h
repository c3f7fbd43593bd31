#pragma once
// The plan list's logic: which folder is remembered, which plans it holds and in what order,
// and the texts of the title and of the rows.

#include "app/home/lock.h"

#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Preference keys of the remembered folder.
inline constexpr char kPrefFolder[] = "folder";
inline constexpr char kPrefFolderName[] = "folder_name";
inline constexpr char kPrefFolderPath[] = "folder_path";

// A PDF of a cloud folder as the cloud folder client describes it.
struct PlikWChmurze {
    QString uri;
    QString relPath;
    qint64 rozmiar = 0;
    qint64 mtime = 0;
};

struct WpisPlanu {
    QString nazwa;                      // file name; for a cloud entry its relative path
    QString sciezka;                    // local path; empty for a cloud entry
    std::optional<PlikWChmurze> chmura; // set for a cloud entry
    QString drzewo;                     // the cloud folder reference of a cloud entry

    bool wChmurze() const { return chmura.has_value(); }
};

// The PDFs directly in a local folder (name ends in ".pdf" in any case), ordered by their
// full path compared lower-cased. Empty when the folder does not exist or cannot be read.
QList<WpisPlanu> planyLokalne(const QString& folder);

// Several listings of a cloud folder as one: one entry per relative path (the first seen
// wins), ordered by relative path compared lower-cased.
QList<WpisPlanu> scalListyChmury(const QList<QList<PlikWChmurze>>& listy, const QString& drzewo);

// The stored "folder" value understood.
struct FolderPlanow {
    QString wartosc;           // the value without a leading "saf:"
    bool chmura = false;       // a cloud folder reference
    bool doOdzyskania = false; // a cloud reference in an older form the client must recover
};
FolderPlanow rozpoznajFolder(const QString& zapisany);

// A cloud folder of the provider's drive (its reference contains "docs").
bool czyFolderDysku(const QString& referencja);

// The last component of a folder path or reference.
QString ostatniCzlon(const QString& folder);

// The two title lines and the title's tooltip.
QString tytulGlowny(const QString& naglowek, const QString& nazwaFolderu, const QString& folder);
QString tytulDrugi(const QString& sciezkaFolderu, const QString& folder, const QString& nazwaFolderu);
QString tytulPodpowiedz(const QString& sciezkaFolderu, const QString& nazwaFolderu);

// The row's second line; empty when there is nothing to show.
QString drugaLiniaWpisu(const WpisPlanu& wpis, const std::optional<LockOwner>& trzyma);

// The centred text of an empty list.
QString tekstPustejListy(bool chmura);

// The message after a refresh of a cloud folder the user asked for (M now, N before).
QString podsumowanieOdswiezenia(qsizetype teraz, qsizetype przed, const QTime& czas);

// What the plan list needs of the cloud folder client. Every answer arrives through its
// callback on the UI thread.
struct SafFolderInfo {
    qint64 a = 0, b = 0, c = 0; // the provider's three counts
};
class SafKlient;

struct KlientChmury {
    // The PDFs of a folder; on failure the list is none and the text says why.
    std::function<void(const QString& drzewo, std::function<void(std::optional<QList<PlikWChmurze>>, QString)>)> listSafPdfs;
    std::function<void(const QString& drzewo, std::function<void(std::optional<SafFolderInfo>)>)> safFolderInfo;
    std::function<void(const QString& drzewo, std::function<void(bool)>)> openDriveApp;
    // A reference in an older form → the new reference and its name.
    std::function<void(const QString& hint, std::function<void(std::optional<std::pair<QString, QString>>)>)> recoverSafFolder;
    std::function<void(const QString& drzewo, std::function<void(std::optional<QString>)>)> safTreePath;
    // A local copy of the cloud PDF; on failure the path is empty and the text says why.
    std::function<void(const QString& drzewo, const PlikWChmurze& plik, std::function<void(QString, QString)>)> safMaterialize;
    CloudLockIo lockIo;
    // The service itself, for the plan screen's uploads; none where there is no provider.
    std::shared_ptr<SafKlient> saf;
};

// The client where the platform has no cloud provider (this one): empty listings, zero counts,
// nothing recovered or opened, and no download.
KlientChmury klientChmuryBezDostawcy();

// The text of the lock dialog.
QString tekstDialoguBlokady(const LockOwner& wlasciciel);
