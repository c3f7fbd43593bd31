#pragma once
// Rooms on the plan screen, a tool of the page view: the room mode's taps, drags, hovers and
// menus go to the editing state machine; its answers become the plan session's commands, the
// dialogs, the bars over the page and the messages. The room layer paints from a snapshot of
// that state. The rooms panel and the jump to a room live here too.

#include "app/rooms/edycja_pomieszczen.h"
#include "app/rooms/panel_pomieszczen_dialog.h"
#include "app/rooms/warstwa_pomieszczen.h"
#include "app/viewer/narzedzia/narzedzie_planu.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ViewerPageState;
class WidokStron;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;
struct WpisMenuPlanu;

class PomieszczeniaEkranu : public QObject, public NarzedziePlanu {
    Q_OBJECT
public:
    // `ekran` is the plan screen the dialogs, menus and messages open over.
    PomieszczeniaEkranu(QWidget* ekran, ViewerPageState& stan, WidokStron& widok, QObject* parent = nullptr);
    ~PomieszczeniaEkranu() override;

    // NarzedziePlanu: answers while the room mode is on.
    int priorytet() const override { return PriorytetNarzedzia::Pomieszczenia; }
    bool zdarzenie(const ZdarzenieStrony& z) override;
    bool anuluj() override;
    bool pozwalaPrzesuwac() const override;
    QVector<WarstwaNarzedzia> warstwy(int strona) override;
    QVector<Skutek> obslugiwaneSkutki() const override;
    void skutek(Skutek k, const SkutkiPrzelaczenia& s) override;
    void trybyZmienione(const TrybyWidoku& t) override;

    // The bars over the page (outline in progress, vertex editing); the screen lays it out.
    QWidget* paski() const;

    // ---- what the screen and the panel call ----
    void pokazPanel();
    PanelPomieszczen* panel() const { return panel_; }
    QVector<WpisMenuPlanu> wpisyMenu(int64_t id) const;
    void wybierzZMenu(int64_t id, const QString& wartosc, std::function<void()> poZmianie = {});
    void otworzMenu(int64_t id, QPoint globalny, std::function<void()> poZmianie = {});
    void otworzDialog(int64_t id);
    void usunZPytaniem(int64_t id);
    void skokDoPomieszczenia(int64_t id, bool zachowajZoom = false);
    void obrysyPrzelacz(bool widoczne);
    void togglePomieszczeniaWPdf();

    const EdycjaPomieszczen& edycja() const { return edycja_; }
    // The snapshot the layer paints from, as it is now.
    const ObrazPomieszczen& obraz();

    // Entry points of the rooms' other screens (exchange file, import from the drawing); one
    // left empty shows its panel button disabled.
    std::function<void()> wczytajJson, zapiszJson, importPdf;
    // Fills in the panel's controls that other tools bring (the light grid, the scale).
    std::function<void(ZrodloPanelu&)> uzupelnijPanel;
    // The screen's mode switch (vertex editing turns the room mode on).
    std::function<void(Przelaczenie)> przelacz;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

signals:
    // The rooms or what is shown of them changed (counts and entries on the screen are stale).
    void zmieniono();

private:
    void wykonajOdpowiedz(const OdpowiedzEdycji& o);
    void zmienObrys(const ZmianaObrysu& z);
    void zamknijObrys();
    void usun(int64_t id);
    void przerysuj();
    void odswiezPaski();
    void poZmianiePlanu(unsigned czesci);
    void komunikat(const QString& tekst);
    void pozniej(std::function<void()> f);
    const QList<Pomieszczenie>& pomieszczenia() const;
    int notatekWSrodku(const Pomieszczenie& p) const;
    int kolorNowego() const;

    QPointer<QWidget> ekran_;
    ViewerPageState& stan_;
    WidokStron& widok_;
    EdycjaPomieszczen edycja_;
    WarstwaPomieszczen warstwa_;
    ObrazPomieszczen obraz_;
    bool widocznoscZPreferencji_ = true;
    bool tryb_ = false;
    bool skalowanie_ = false;
    bool dialogOtwarty_ = false;
    QPointer<PanelPomieszczen> panel_;
    const QList<Pomieszczenie> brakPlanu_;

    QPointer<QFrame> paski_;  // a child of the view's parent, which may go first
    QFrame* pasekObrysu_ = nullptr;
    QLabel* ikonaObrysu_ = nullptr;
    QLabel* tekstObrysu_ = nullptr;
    QPushButton* zamknijObrys_ = nullptr;
    QFrame* pasekEdycji_ = nullptr;
    QLabel* tekstEdycji_ = nullptr;
    QPushButton* przelaczDodawanie_ = nullptr;
};
