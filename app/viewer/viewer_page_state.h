#pragma once
// The plan screen's state: the load of the plan's PDF into the page view with its watchdog, the
// display copy and its reloads, the version notice, and the closing order. The plan document,
// its edits and the commit chain are the plan session's, which this state owns.

#include "app/home/ustawienia_projektu.h"
#include "app/plan/kopia_chmury.h"
#include "app/plan/otwarcie.h"
#include "app/plan/sesja_planu.h"
#include "app/viewer/obrot.h"
#include "app/viewer/preferencje_planu.h"
#include "app/viewer/renderer_planu.h"
#include "app/viewer/tap_guard.h"
#include "app/viewer/tryby.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>
#include <functional>
#include <memory>
#include <optional>

// The plan's edit lock as the screen uses it.
class BlokadaPlanu {
public:
    virtual ~BlokadaPlanu() = default;
    // The name of another device that holds the plan now, or none.
    virtual std::optional<QString> innyPosiadacz() = 0;
    virtual void zwolnij() = 0;
};

class ViewerPageState : public QObject {
    Q_OBJECT
public:
    ViewerPageState(QString pdfPath, std::unique_ptr<BlokadaPlanu> blokada, QObject* parent = nullptr);
    ~ViewerPageState() override;

    void ustawRenderer(RendererPlanu* renderer) { renderer_ = renderer; }
    // A plan from a cloud folder: every save uploads the plan JSON a while later through `klient`.
    void ustawChmure(std::shared_ptr<SafKlient> klient, const QString& drzewo, std::optional<QString> relPath);
    const WysylkaJsonu* wysylka() const { return wysylka_.get(); }
    // Whether the screen is on top; the watchdog only fails a load the user is looking at.
    void ustawWidoczny(bool w) { widoczny_ = w; }

    // Opening a plan: every step in order; the renderer gets the bytes at the end.
    void otworz();
    // Renderer reports.
    void poWczytaniu(int stron);
    void poBledzieWczytania(const QString& blad, const QString& stos = {});

    void retryLoad();
    void reloadViewer(std::optional<int> strona = std::nullopt);
    void odswiezSumePliku();

    bool pokazOstrzezenieWersji() const;
    void ukryjOstrzezenieWersji();
    void planWersjaPrzyjmij();

    // The session's saves (the version notice, the rotation and the tools go through these).
    void saveJson();
    void queueInkSave();
    // Appends one commit to the session's chain; the future finishes when that link has.
    QFuture<void> commit();
    // Ctrl+Z and Ctrl+Shift+Z: the plan's edits since the screen opened, back and forth. A
    // rotation taken back or redone rebuilds the display copy.
    void cofnij();
    void ponow();

    SesjaPlanu& sesja() { return *sesja_; }

    // The preferences a mode switch changes, stored through the screen's preferences.
    void zapiszPreferencje(const SkutkiPrzelaczenia& s);
    // The light grid shown or not, and the hidden note types of this plan; stored at once.
    void ustawSiatkeSwiatla(bool pokaz);
    void ustawTypyOff(const QSet<QString>& typy);

    // The rotation command for one page (none: all pages).
    void obrocPdf(std::optional<int> strona);
    void otworzLinkPlanu(const QString& uri);

    // Closing: timers, the pending cloud upload at once, the meter, the final write when dirty and
    // whatever the commit chain still holds, then the lock. `gotowe` runs after the release, and
    // after a running upload has finished, so that the state can go away. Called again, it only
    // adds `gotowe` to the end of the closing under way.
    void zamknij(std::function<void()> gotowe = {});
    // The same closing, waited for in a loop of its own: the program is quitting and its event
    // loop is not coming back.
    void zamknijIPoczekaj();
    bool zamykany() const { return zamykanie_; }

    // ---- state read by the screen and the tools ----
    const QString& pdfPath() const { return pdfPath_; }
    bool wczytany() const { return wczytany_; }
    bool nieudany() const { return nieudany_; }
    // Why the last load failed, in Polish, for the error panel; empty while none failed.
    const QString& powodBledu() const { return powodBledu_; }
    // 1 for the first load, raised by every "Wczytaj ponownie".
    int probaWczytania() const { return probaWczytania_; }
    bool dokumentZaladowany() const { return sesja_->otwarty(); }
    bool brudny() const { return sesja_->brudny(); }
    quint64 licznikPrzeladowan() const { return licznikPrzeladowan_; }
    const QByteArray& bajtyPodgladu() const { return bajtyPodgladu_; }
    std::optional<QString> sumaZapisana() const;
    const std::optional<QString>& sumaPliku() const { return sumaPliku_; }
    MapaObrotu obrot() const;
    OtwartyPlan* plan() { return sesja_->plan(); }
    const OtwartyPlan* plan() const { return sesja_->plan(); }
    const std::optional<UstawieniaProjektu>& ustawieniaProjektu() const { return projekt_; }
    const PreferencjePlanu& preferencje() const { return preferencje_; }
    PreferencjePlanu& preferencje() { return preferencje_; }

    TrybyWidoku tryby;
    TapGuard tapGuard;

    static constexpr int kWatchdogMs = 12000;
    // Shortens the watchdog and the debounce; for tests that cannot wait 12 s.
    void ustawCzasyDlaTestow(int watchdogMs, int debounceMs);
    static constexpr int kDebounceMs = SesjaPlanu::kDebounceMs;

    // Opens an attachment with the system's default application; false with a reason on failure.
    std::function<bool(const QString& plik, QString* powod)> otworzPlik;
    // Detaches, stops and disposes of the screen's meter client; installed by the screen that has one.
    std::function<void()> odlaczMiernik;

signals:
    void komunikat(const QString& tekst);
    // Anything shown changed: load state, notice, dirty flag.
    void zmiana();
    // A commit finished (successful or not), for the screen's redraw.
    void zapisZakonczony();
    // An edit, undo or redo changed these values of the plan (czesc::…).
    void planZmieniony(unsigned czesci);

private:
    void startWatchdog(bool zLogiem);
    void zbudujBajty(bool rzuc);
    void wyslijDoRenderera();
    QString folderPlanu() const;
    void poCofnieciu(unsigned czesci);

    QString pdfPath_;
    QString powodBledu_;
    int probaWczytania_ = 1;
    std::unique_ptr<BlokadaPlanu> blokada_;
    std::shared_ptr<SafKlient> klientChmury_;
    std::unique_ptr<WysylkaJsonu> wysylka_;
    RendererPlanu* renderer_ = nullptr;
    std::unique_ptr<SesjaPlanu> sesja_;
    std::optional<UstawieniaProjektu> projekt_;
    PreferencjePlanu preferencje_;
    QByteArray bajtyPodgladu_;
    quint64 licznikPrzeladowan_ = 0;
    bool wczytany_ = false;
    bool nieudany_ = false;
    bool pierwszeWczytanie_ = true;
    bool widoczny_ = true;
    bool zamykanie_ = false;
    bool zamkniety_ = false;
    std::vector<std::function<void()>> poZamknieciu_;
    std::optional<int> stronaDoPokazania_;
    std::optional<std::pair<QPointF, double>> pozycjaDoPrzywrocenia_;
    std::optional<QString> sumaPliku_;
    bool ostrzezenieUkryte_ = false;
    QTimer watchdog_;
    QTimer czekanieNaRenderer_;
    int probyCzekania_ = 0;
};
