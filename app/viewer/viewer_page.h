#pragma once
// The plan screen: the top bar, the page view with its overlays and the bottom strip, over the
// screen's state object.

#include "app/viewer/uslugi_planu.h"
#include "app/viewer/viewer_page_state.h"

#include <QWidget>

#include <memory>
#include <optional>

class EksportEkranu;
class NotatkiEkranu;
class PomieszczeniaEkranu;
class PomiaryEkranu;
class PisakEkranu;
class PasekPlanu;
class WidokStron;
class QLabel;
class QFrame;
class QPushButton;
namespace kelvaro::drawing {
class ImportPomieszczenEkran;
}

class ViewerPage : public QWidget {
    Q_OBJECT
public:
    // Everything the screen's tools and its session need from outside comes in `uslugi`; a plan
    // from a cloud folder shows its path there as the title.
    ViewerPage(const QString& pdfPath, std::unique_ptr<BlokadaPlanu> blokada, UslugiPlanu uslugi = {},
               QWidget* parent = nullptr);
    ~ViewerPage() override;

    ViewerPageState& stan() { return *stan_; }
    WidokStron& widok() { return *widok_; }
    PasekPlanu& pasek() { return *pasek_; }
    NotatkiEkranu& notatki() { return *notatki_; }
    PomieszczeniaEkranu& pomieszczenia() { return *pomieszczenia_; }
    PomiaryEkranu& pomiary() { return *pomiary_; }
    PisakEkranu& pisak() { return *pisak_; }
    EksportEkranu& eksport() { return *eksport_; }

    // The main menu's and the pen menu's entries as they are now.
    QVector<struct WpisMenuPlanu> wpisyMenu() const;
    QVector<struct WpisMenuPlanu> wpisyMenuPisaka() const;
    // The rooms exchange button's menu.
    QVector<struct WpisMenuPlanu> wpisyWymiany() const;
    class WymianaPomieszczen& wymianaPomieszczen() { return *wymiana_; }
    kelvaro::drawing::ImportPomieszczenEkran& importPomieszczen() { return *importPomieszczen_; }
    void wybierzZMenu(const QString& wartosc);
    void wybierzZMenuPisaka(const QString& wartosc);

    // How long the loading indicator shows after "Wczytaj ponownie" at least.
    static constexpr int kPokazPonowieniaMs = 600;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void odswiez();
    void przelaczTryb(int przelaczenie, bool punktowo = false);
    void dopasujNakladki();
    void ulozPasekPomiarow();

    ViewerPageState* stan_;  // outlives the screen until its closing writes are done
    std::optional<QString> folderChmury_;
    PasekPlanu* pasek_ = nullptr;
    QWidget* cialo_ = nullptr;
    WidokStron* widok_ = nullptr;
    NotatkiEkranu* notatki_ = nullptr;
    PomieszczeniaEkranu* pomieszczenia_ = nullptr;
    PomiaryEkranu* pomiary_ = nullptr;
    PisakEkranu* pisak_ = nullptr;
    class WymianaPomieszczen* wymiana_ = nullptr;
    kelvaro::drawing::ImportPomieszczenEkran* importPomieszczen_ = nullptr;
    EksportEkranu* eksport_ = nullptr;
    QWidget* wczytywanie_ = nullptr;
    QWidget* panelBledu_ = nullptr;
    QLabel* powodBledu_ = nullptr;
    QLabel* probaBledu_ = nullptr;
    QLabel* wersja_ = nullptr;
    // Set for a moment after "Wczytaj ponownie": the loading indicator shows meanwhile.
    bool ponawianie_ = false;
    QFrame* ostrzezenie_ = nullptr;
    QLabel* sumyOstrzezenia_ = nullptr;
    QFrame* dolnyPasek_ = nullptr;
    bool barrelWcisniety_ = false;
};
