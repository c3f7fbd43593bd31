#pragma once
// Temporary files a plan's writers leave beside their targets while they work, and their removal
// once the writer is gone: a killed save or report must not leave its scratch for ever.

#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

// Marks an open temporary file as in use for as long as it stays open (an advisory lock of the
// operating system, which also ends when the process dies). Nothing where the system has none;
// there an open file cannot be deleted anyway.
void zajmijPlikRoboczy(QFile& plik);
// True when a live writer holds the file open through zajmijPlikRoboczy.
bool plikRoboczyWUzyciu(const QString& sciezka);

// The temporary files of `cel` in its folder: cel + ".tmp" and cel + "." + anything + ".tmp".
bool jestPlikiemRoboczym(const QString& nazwaPliku, const QString& nazwaCelu);

// Removes the temporary files of the given targets that are older than `wiek` and in use by no
// writer; returns the removed paths. Failures are skipped.
QStringList usunStarePlikiRobocze(const QStringList& cele, std::chrono::seconds wiek = std::chrono::seconds(60));
// The same for every file a plan writes: its JSON, workbook, project data and the PDF itself.
QStringList usunStarePlikiRoboczePlanu(const QString& pdfPath);

// A fresh scratch file beside `cel` (cel + ".XXXXXX.tmp"), marked in use; removed when destroyed.
// Throws std::runtime_error with the reason when it cannot be made.
class PlikRoboczy {
public:
    explicit PlikRoboczy(const QString& cel);
    ~PlikRoboczy();
    PlikRoboczy(const PlikRoboczy&) = delete;
    PlikRoboczy& operator=(const PlikRoboczy&) = delete;
    QString sciezka() const { return sciezka_; }

private:
    std::unique_ptr<QFile> plik_;
    QString sciezka_;
};
