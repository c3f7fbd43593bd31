#pragma once
// The plan list: the first and only root screen. It remembers one folder of plans, lists its
// PDFs with the plans other devices hold, opens a plan after taking its lock, and carries the
// folder choice, the project data and the update check.

#include "app/home/stan_home.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Engine;
}

class QLabel;
class QListWidget;
class QProgressBar;
class QToolButton;
class PrzyciskAktualizacji;

// What the plan list is given from outside: the cloud folder client and the folder picker.
struct UslugiHome {
    // None: the client of the channel "kelvaro/saf" (without an engine: an absent provider).
    std::optional<KlientChmury> klient;
    // The chosen folder, or an empty text when the user cancelled. None: the system's picker.
    std::function<QString(QWidget* rodzic)> wyborFolderu;
};

class Home : public QWidget {
    Q_OBJECT
public:
    explicit Home(engine::Engine* engine, UslugiHome uslugi = {}, QWidget* parent = nullptr);
    ~Home() override;

    void refresh(bool user = false);
    void open(const WpisPlanu& wpis);
    void pickFolder();
    void loadLocks();
    void wczytajUstawienia();
    void sprawdzWersje(bool cicho);
    void edytujUstawienia();
    // Takes the lock of a store; asks the user when another device holds it. `gotowe` gets
    // the lock, or none when the user closed the dialog.
    void lockFor(std::shared_ptr<LockStore> store, std::function<void(std::unique_ptr<PlanLock>)> gotowe);

    StanHome& stan() { return stan_; }
    const QList<WpisPlanu>& plany() const { return stan_.plany(); }
    const QHash<QString, LockOwner>& trzymane() const { return stan_.trzymane(); }
    const QString& folder() const { return stan_.folder(); }
    const std::optional<Wydanie>& nowszeWydanie() const { return stan_.nowszeWydanie(); }
    const std::optional<UstawieniaProjektu>& ustawienia() const { return stan_.ustawienia(); }
    bool zajety() const { return stan_.zajety(); }
    bool sprawdzanie() const { return stan_.sprawdzanie(); }

protected:
    void showEvent(QShowEvent* ev) override;

private:
    void zbudujPasek(QWidget* pasek);
    void pokazTytul();
    void pokazPlany();
    void pokaz(const QString& tekst, std::optional<int> czasMs = std::nullopt);
    void otworzZChmury(const WpisPlanu& wpis);
    void otworzRamke(const QString& sciezkaPdf, std::unique_ptr<PlanLock> blokada, const QString& drzewo,
                     const QString& relPath);

    engine::Engine* engine_;
    StanHome stan_;
    std::function<QString(QWidget*)> wyborFolderu_;
    bool pokazany_ = false;

    QLabel* tytul_ = nullptr;
    QLabel* podtytul_ = nullptr;
    QWidget* tytulBox_ = nullptr;
    QProgressBar* postep_ = nullptr;
    QToolButton* dysk_ = nullptr;
    PrzyciskAktualizacji* aktualizuj_ = nullptr;
    QListWidget* lista_ = nullptr;
    QLabel* pusty_ = nullptr;
};
