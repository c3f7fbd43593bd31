#pragma once
// The plan screen's state: the plan document while the plan is open, the load of its PDF into
// the page view, the saves and the serial chain of workbook writes, and the closing order.

#include "app/home/ustawienia_projektu.h"
#include "app/plan/kopia_chmury.h"
#include "app/plan/otwarcie.h"
#include "app/viewer/obrot.h"
#include "app/viewer/preferencje_planu.h"
#include "app/viewer/renderer_planu.h"
#include "app/viewer/tap_guard.h"
#include "app/viewer/tryby.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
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

    void saveJson();
    void queueInkSave();
    // Appends one workbook write to the chain; the future finishes when that write has.
    QFuture<void> commit();

    // The rotation command for one page (none: all pages).
    void obrocPdf(std::optional<int> strona);
    void otworzLinkPlanu(const QString& uri);

    // Closing: timers, the pending cloud upload at once, the meter, the final write when dirty and
    // whatever the commit chain still holds, then the lock. `gotowe` runs after the release, and
    // after a running upload has finished, so that the state can go away.
    void zamknij(std::function<void()> gotowe = {});
    bool zamykany() const { return zamykanie_; }

    // ---- state read by the screen and the tools ----
    const QString& pdfPath() const { return pdfPath_; }
    bool wczytany() const { return wczytany_; }
    bool nieudany() const { return nieudany_; }
    bool dokumentZaladowany() const { return danePlanu_.has_value(); }
    bool brudny() const { return brudny_; }
    quint64 licznikPrzeladowan() const { return licznikPrzeladowan_; }
    const QByteArray& bajtyPodgladu() const { return bajtyPodgladu_; }
    std::optional<QString> sumaZapisana() const;
    const std::optional<QString>& sumaPliku() const { return sumaPliku_; }
    MapaObrotu obrot() const;
    OtwartyPlan* plan() { return danePlanu_ ? &*danePlanu_ : nullptr; }
    const std::optional<UstawieniaProjektu>& ustawieniaProjektu() const { return projekt_; }
    const PreferencjePlanu& preferencje() const { return preferencje_; }

    TrybyWidoku tryby;
    TapGuard tapGuard;

    static constexpr int kWatchdogMs = 12000;
    // Shortens the watchdog and the debounce; for tests that cannot wait 12 s.
    void ustawCzasyDlaTestow(int watchdogMs, int debounceMs);
    static constexpr int kDebounceMs = 1200;

    // The workbook write of a chain link (the notes workbook writer; replaceable in tests).
    std::function<void(const QString& pdfPath, const OtwartyPlan& plan, const std::optional<UstawieniaProjektu>& projekt)>
        zapiszSkoroszyt;
    // Opens an attachment with the system's default application; false with a reason on failure.
    std::function<bool(const QString& plik, QString* powod)> otworzPlik;
    // Detaches, stops and disposes of the screen's meter client; installed by the screen that has one.
    std::function<void()> odlaczMiernik;

signals:
    void komunikat(const QString& tekst);
    // Anything shown changed: load state, notice, dirty flag.
    void zmiana();
    // A workbook write finished (successful or not), for the screen's redraw.
    void zapisZakonczony();

private:
    void startWatchdog(bool zLogiem);
    void zbudujBajty(bool rzuc);
    void wyslijDoRenderera();
    void nastepneOgniwo();
    void writeOriginal(std::function<void()> gotowe);
    QString folderPlanu() const;

    QString pdfPath_;
    std::unique_ptr<BlokadaPlanu> blokada_;
    std::shared_ptr<SafKlient> klientChmury_;
    std::unique_ptr<WysylkaJsonu> wysylka_;
    RendererPlanu* renderer_ = nullptr;
    std::optional<OtwartyPlan> danePlanu_;
    std::optional<UstawieniaProjektu> projekt_;
    PreferencjePlanu preferencje_;
    QByteArray bajtyPodgladu_;
    quint64 licznikPrzeladowan_ = 0;
    bool wczytany_ = false;
    bool nieudany_ = false;
    bool pierwszeWczytanie_ = true;
    bool widoczny_ = true;
    bool zamykanie_ = false;
    std::optional<int> stronaDoPokazania_;
    std::optional<std::pair<QPointF, double>> pozycjaDoPrzywrocenia_;
    std::optional<QString> sumaPliku_;
    bool ostrzezenieUkryte_ = false;
    bool brudny_ = false;
    QTimer watchdog_;
    QTimer debounce_;
    QTimer czekanieNaRenderer_;
    int probyCzekania_ = 0;
    // The commit chain: queued links run one at a time in call order.
    std::deque<std::function<void(std::function<void()>)>> ogniwa_;
    bool ogniwoTrwa_ = false;
};
