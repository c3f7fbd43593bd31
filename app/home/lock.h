#pragma once
// Advisory plan locks for shared folders: a small JSON file beside the plan names the device
// that edits it; a heartbeat keeps it fresh while the plan is open, and a lock whose heartbeat
// stopped long ago counts as free.

#include "engine/messenger.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

inline constexpr qint64 kSwiezoscBlokadySek = 150;
inline constexpr int kTetnoBlokadyMs = 45 * 1000;
// A heartbeat further ahead than this is a broken clock or file, not a live holder.
inline constexpr qint64 kMaksPrzyszloscBlokadySek = 24 * 3600;

// The clock of the lock code in whole seconds since the Unix epoch; replaceable for tests
// (an empty function restores the system clock).
qint64 teraz();
void ustawZegarBlokad(std::function<qint64()> zegar);

// ---- device identity ----

struct TozsamoscUrzadzenia {
    QString id;    // "device_id": 8 hexadecimal digits
    QString nazwa; // "device_name"
};

// The identity of this device, read once per run from the preferences (a missing or short
// id is created from a secure random source; the name defaults to the stored one, else the
// host name).
const TozsamoscUrzadzenia& tozsamoscUrzadzenia();
// Forgets the value read, so that the next use reads the preferences again.
void zapomnijTozsamosc();

// How the platform's device service answered the question for the device's name.
struct OdpowiedzNazwyUrzadzenia {
    enum class Rodzaj { Nazwa, NieZaimplementowano, Blad };
    Rodzaj rodzaj = Rodzaj::NieZaimplementowano;
    QString nazwa;
};
// Applies the platform's answer: not implemented → host name; a failure or an empty answer →
// the stored name, else "telefon". A changed name is stored.
QString ustalNazweUrzadzenia(const OdpowiedzNazwyUrzadzenia& odpowiedz);
QString nazwaHosta();
// Asks the platform's device service ("kelvaro/device", "name") from the application's end
// and applies the answer; `gotowe` then gets the name.
void zapytajONazweUrzadzenia(const engine::Endpoint& aplikacja, std::function<void(const QString&)> gotowe = {});

// ---- stores ----

class LockStore {
public:
    virtual ~LockStore() = default;
    // The lock text, none when there is no lock; throws std::runtime_error when unreadable.
    virtual std::optional<QString> czytaj() const = 0;
    // Throws std::runtime_error on failure.
    virtual void zapisz(const QString& tekst) = 0;
    virtual void usun() = 0;
};

// The lock of a local plan: the PDF's path followed by ".lock".
class FileLockStore : public LockStore {
public:
    explicit FileLockStore(const QString& sciezkaPdf);
    const QString& sciezka() const { return sciezka_; }
    std::optional<QString> czytaj() const override;
    void zapisz(const QString& tekst) override;
    void usun() override;

private:
    QString sciezka_;
};

// How a cloud lock reaches its folder (text file by name in the folder).
struct CloudLockIo {
    std::function<std::optional<QString>(const QString& drzewo, const QString& nazwa)> czytaj;
    std::function<void(const QString& drzewo, const QString& nazwa, const QString& tekst)> zapisz;
    std::function<void(const QString& drzewo, const QString& nazwa)> usun;
};

// The lock file name of a plan in a cloud folder: "/" → "__", then ".lock".
QString lockName(const QString& relPath);

class CloudLockStore : public LockStore {
public:
    CloudLockStore(QString drzewo, const QString& relPath, CloudLockIo io);
    const QString& nazwa() const { return nazwa_; }
    std::optional<QString> czytaj() const override;
    void zapisz(const QString& tekst) override;
    void usun() override;

private:
    QString drzewo_;
    QString nazwa_;
    CloudLockIo io_;
};

// ---- lock as read ----

struct LockOwner {
    QString id;
    QString name;
    qint64 ts = 0;
    bool wlasna = false; // this device's own lock

    // The heartbeat is less than 150 s old (and not implausibly far ahead).
    bool isFresh() const;
    // "teraz", "42 s temu", "3 min temu", "2 h temu".
    QString ago() const;
};

// The lock content: {"id", "name", "ts"} in this order, compact.
QString trescBlokady(const QString& id, const QString& nazwa, qint64 ts);
// None for a blank, malformed or unusable text.
std::optional<LockOwner> odczytajBlokade(const QString& tekst);

// ---- the lock held by this device ----

class PlanLock;

struct AcquireResult {
    std::unique_ptr<PlanLock> lock;
    std::optional<LockOwner> owner; // set when another device holds the plan
};

class PlanLock : public QObject {
    Q_OBJECT
public:
    ~PlanLock() override;

    static std::shared_ptr<LockStore> forFile(const QString& sciezkaPdf);
    static std::shared_ptr<LockStore> forCloud(const QString& drzewo, const QString& relPath, CloudLockIo io);

    static std::optional<LockOwner> holder(const LockStore& store);
    static std::optional<LockOwner> otherHolder(const LockStore& store);
    static AcquireResult acquire(std::shared_ptr<LockStore> store, bool force = false);

    // Rewrites the lock with the current time unless another device has taken it over.
    void beat();
    // Stops the heartbeat and deletes the lock unless it names another device. Never fails.
    void release();

    LockStore& store() const { return *store_; }
    bool heartbeatRunning() const { return tetno_.isActive(); }
    const QString& deviceId() const { return id_; }
    const QString& deviceName() const { return nazwa_; }

private:
    PlanLock(std::shared_ptr<LockStore> store, QString id, QString nazwa);
    bool zapiszTeraz();

    std::shared_ptr<LockStore> store_;
    QString id_;
    QString nazwa_;
    QTimer tetno_;
    bool zwolniona_ = false;
};
