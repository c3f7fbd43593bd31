#pragma once
// The plan screen: the top bar, the page view with its overlays and the bottom strip, over the
// screen's state object.

#include "app/viewer/viewer_page_state.h"

#include <QWidget>

#include <memory>
#include <optional>

class NotatkiEkranu;
class PomiaryEkranu;
class PasekPlanu;
class WidokStron;
class QLabel;
class QFrame;
class QPushButton;

class ViewerPage : public QWidget {
    Q_OBJECT
public:
    // `nazwaWyswietlana` replaces the PDF path in the title; `folderChmury` names the cloud
    // folder the plan came from (none for a local plan).
    ViewerPage(const QString& pdfPath, std::unique_ptr<BlokadaPlanu> blokada,
               std::optional<QString> nazwaWyswietlana = std::nullopt,
               std::optional<QString> folderChmury = std::nullopt, QWidget* parent = nullptr);
    ~ViewerPage() override;

    ViewerPageState& stan() { return *stan_; }
    WidokStron& widok() { return *widok_; }
    PasekPlanu& pasek() { return *pasek_; }
    NotatkiEkranu& notatki() { return *notatki_; }
    PomiaryEkranu& pomiary() { return *pomiary_; }

    // The main menu's and the pen menu's entries as they are now.
    QVector<struct WpisMenuPlanu> wpisyMenu() const;
    QVector<struct WpisMenuPlanu> wpisyMenuPisaka() const;
    void wybierzZMenu(const QString& wartosc);
    void wybierzZMenuPisaka(const QString& wartosc);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void odswiez();
    void przelaczTryb(int przelaczenie, bool punktowo = false);
    void dopasujNakladki();

    ViewerPageState* stan_;  // outlives the screen until its closing writes are done
    std::optional<QString> folderChmury_;
    PasekPlanu* pasek_ = nullptr;
    QWidget* cialo_ = nullptr;
    WidokStron* widok_ = nullptr;
    NotatkiEkranu* notatki_ = nullptr;
    PomiaryEkranu* pomiary_ = nullptr;
    QWidget* wczytywanie_ = nullptr;
    QWidget* panelBledu_ = nullptr;
    QFrame* ostrzezenie_ = nullptr;
    QLabel* sumyOstrzezenia_ = nullptr;
    QFrame* dolnyPasek_ = nullptr;
    bool barrelWcisniety_ = false;
};
