#pragma once
// The plan list: the first and only root screen. It remembers one folder of plans, lists its
// PDFs with the plans other devices hold, opens a plan after taking its lock, and carries the
// folder choice, the project data and the update check.

#include "app/home/aktualizacja.h"
#include "app/home/lock.h"
#include "app/home/plan_lista.h"
#include "app/home/ustawienia_projektu.h"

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

class Home : public QWidget {
    Q_OBJECT
public:
    explicit Home(engine::Engine* engine, QWidget* parent = nullptr);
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

    const QList<WpisPlanu>& plany() const { return plany_; }
    const QHash<QString, LockOwner>& trzymane() const { return trzymane_; }
    const QString& folder() const { return folder_; }
    const std::optional<Wydanie>& nowszeWydanie() const { return nowsze_; }
    const std::optional<UstawieniaProjektu>& ustawienia() const { return ustawienia_; }
    bool zajety() const { return zajety_ > 0; }
    bool sprawdzanie() const { return sprawdzanie_; }

    // The system's folder picker; tests put their own choice here.
    static std::function<QString(QWidget* rodzic)>& wyborFolderu();
    // A cloud folder client for tests; without one the screen uses the client of the
    // channel "kelvaro/saf" (or, without an engine, the results of an absent provider).
    static std::optional<KlientChmury>& klientTestowy();

protected:
    void showEvent(QShowEvent* ev) override;

private:
    void zbudujPasek(QWidget* pasek);
    void pokazTytul();
    void pokazPlany();
    void ustawZajety(bool z);
    void pokaz(const QString& tekst, std::optional<int> czasMs = std::nullopt);
    bool wChmurze() const { return rozpoznajFolder(folder_).chmura; }
    QString drzewo() const { return rozpoznajFolder(folder_).wartosc; }
    void odswiezChmure(bool user);
    void otworzDysk();
    void otworzZChmury(const WpisPlanu& wpis);
    void otworzRamke(const QString& sciezkaPdf, std::unique_ptr<PlanLock> blokada, const QString& drzewo,
                     const QString& relPath);

    engine::Engine* engine_;
    QString folder_;
    QString nazwaFolderu_;
    QString sciezkaFolderu_;
    std::optional<UstawieniaProjektu> ustawienia_;
    QList<WpisPlanu> plany_;
    QHash<QString, LockOwner> trzymane_;
    std::optional<Wydanie> nowsze_;
    int zajety_ = 0;
    bool sprawdzanie_ = false;
    bool odswiezPoPowrocie_ = false;
    bool pokazany_ = false;
    KlientChmury klient_;
    int pokolenie_ = 0; // drops the answers of a refresh that a newer one replaced

    QLabel* tytul_ = nullptr;
    QLabel* podtytul_ = nullptr;
    QWidget* tytulBox_ = nullptr;
    QProgressBar* postep_ = nullptr;
    QToolButton* dysk_ = nullptr;
    PrzyciskAktualizacji* aktualizuj_ = nullptr;
    QListWidget* lista_ = nullptr;
    QLabel* pusty_ = nullptr;
};
