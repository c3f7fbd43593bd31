#pragma once
// The plan list's state without any widget: the remembered folder, its plans in display order,
// the plans other devices hold, the folder's project data, the busy indicator and the update
// check's result. The screen shows it and asks it to act; the state never opens a dialog.

#include "app/home/aktualizacja.h"
#include "app/home/lock.h"
#include "app/home/plan_lista.h"
#include "app/home/ustawienia_projektu.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class StanHome : public QObject {
    Q_OBJECT
public:
    explicit StanHome(KlientChmury klient, QObject* parent = nullptr);

    // Reads the remembered folder (an older cloud reference is recovered first), then loads the
    // project data and lists the plans on the next turn; `dalej` runs after them (the screen's
    // update check).
    void start(std::function<void()> dalej = {});
    void refresh(bool user = false);
    void loadLocks();
    void wczytajUstawienia();
    // A local folder chosen: remembered, its project data read and its plans listed.
    void ustawFolderLokalny(const QString& wybrany);
    // The project data edited: kept, and saved into a local folder; false when not saved.
    bool zapiszUstawienia(const UstawieniaProjektu& u);
    // Opens the provider's app at the folder; the list refreshes when the program is back.
    void otworzDysk();
    // The program is in front again.
    void poPowrocie();
    // The update check: false when one is running already; its result when it ends.
    bool zacznijSprawdzanie();
    void poSprawdzeniu(std::optional<Wydanie> wydanie, const QString& wlasnaWersja);
    // The busy indicator, counted (a listing and an opening may overlap).
    void ustawZajety(bool z);

    KlientChmury& klient() { return klient_; }
    const QString& folder() const { return folder_; }
    const QString& nazwaFolderu() const { return nazwaFolderu_; }
    const QString& sciezkaFolderu() const { return sciezkaFolderu_; }
    const std::optional<UstawieniaProjektu>& ustawienia() const { return ustawienia_; }
    const QList<WpisPlanu>& plany() const { return plany_; }
    const QHash<QString, LockOwner>& trzymane() const { return trzymane_; }
    const std::optional<Wydanie>& nowszeWydanie() const { return nowsze_; }
    bool zajety() const { return zajety_ > 0; }
    bool sprawdzanie() const { return sprawdzanie_; }
    bool wChmurze() const { return rozpoznajFolder(folder_).chmura; }
    QString drzewo() const { return rozpoznajFolder(folder_).wartosc; }

signals:
    // The folder, its names or the project data changed: the title is stale.
    void tytulZmieniony();
    void planyZmienione();
    void zajetyZmieniony();
    void sprawdzanieZmienione();
    // A message for the user; `czasMs` ≤ 0: the default time.
    void komunikat(const QString& tekst, int czasMs);

private:
    void odswiezChmure(bool user);

    KlientChmury klient_;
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
    int pokolenie_ = 0; // drops the answers of a refresh that a newer one replaced
};
