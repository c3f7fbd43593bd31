#pragma once
// Serialises the read-modify-write of one file between processes and threads: an operating-system
// lock on a small file beside it, held from the read to the rename. The system drops the lock of
// a process that dies, so a killed writer never leaves a lock behind.

#include <QString>

#include <memory>
#include <stdexcept>

// The file stayed locked by another writer for the whole waiting time.
class BladBlokady : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BlokadaPliku {
public:
    // Waits up to `limitMs` for the lock; throws BladBlokady after that. Taken again by the same
    // thread it only counts (the outer holder keeps it). A file system without locks is used
    // without one.
    explicit BlokadaPliku(const QString& plikBlokady, int limitMs = 15000);
    ~BlokadaPliku();
    BlokadaPliku(const BlokadaPliku&) = delete;
    BlokadaPliku& operator=(const BlokadaPliku&) = delete;

    struct Wpis;

private:
    std::shared_ptr<Wpis> wpis_;
};

// The lock file of a plan's JSON file: "<B>.json.lock" in the attachments folder.
QString plikBlokadyPlanu(const QString& pdfPath);

// The lock of a plan's JSON file; its folder is made when missing.
class BlokadaPlikuPlanu : public BlokadaPliku {
public:
    explicit BlokadaPlikuPlanu(const QString& pdfPath, int limitMs = 15000);
};
