#pragma once
// Light measurement on the plan screen: the screen's meter client, the measurement bar (or the
// USB-off button while no meter is visible), the bar's code and number, the light grid with its
// layer and its switch.

#include "app/measure/pasek_pomiarow_page.h"
#include "app/measure/pomiary.h"
#include "app/viewer/siatka_swiatla_warstwa.h"

#include <QObject>
#include <QDialog>
#include <QPointer>

#include <memory>

class PlanNotatek;
class ViewerPageState;
class WidokStron;
class QMenu;

class PomiaryEkranu : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kKluczSiatki = "siatka_swiatla_pokaz";

    PomiaryEkranu(QWidget* ekran, ViewerPageState& stan, WidokStron& widok, QObject* parent = nullptr);
    ~PomiaryEkranu() override;

    // The program's channels; without them the client talks to a messenger that answers nothing.
    void ustawKanaly(engine::Endpoint aplikacja);

    PasekPomiarow* pasek() const { return pasek_; }
    SonelMiernik* miernik() const { return miernik_.get(); }
    WarstwaStrony* warstwa() { return &warstwa_; }

    // The measurement chip: off waits for stop, on chooses "ROZ" without a code and starts.
    void przelaczPomiar();
    // Another tool took over: measurement off, the meter stopped.
    void wylaczPomiar();
    // The code picker under the bar's code button.
    QMenu* pokazListeKodow();
    void wybierzInstalacje(const QString& kod);
    // After a note was saved: the number field follows the code's next free number.
    void odswiezPasek();

    const QString& kodPaska() const { return kod_; }
    bool aPlus() const { return aPlus_; }
    int pomiarNumerTeraz() const;

    // Where new notes go (the plan screen's notes).
    void ustawNotatki(PlanNotatek* notatki) { notatki_ = notatki; }
    // A tap on the page view; true when measuring took it (or the grid explained why not).
    bool stuknieto(QPointF punktUkladu, bool mysz = false);
    // A tap at a stored position: snapped to the nearest free grid point (then used ones) while
    // the grid is shown, else placed where it fell.
    void punktPomiaruZSiatki(int strona, PunktPdf pozycja);
    void punktPomiaru(int strona, PunktPdf pozycja);
    // The grid point a tap at this stored position hits at the view's zoom.
    std::optional<TrafienieSiatki> trafienieWSiatke(int strona, PunktPdf pozycja, bool takzeUzyte);
    // The dialog of the point being placed, while it is open.
    QDialog* dialogPunktu() const { return dialog_; }

    // The grid switch; false with a message when it cannot be switched on.
    bool siatkaPrzelacz(bool wlacz);
    bool siatkaPokazana() const { return siatka_; }
    QString siatkaPodsumowanie();
    SiatkiPlanu& siatki() { return siatki_; }

signals:
    void zmieniono();

private:
    void poZmianieMiernika();
    void dodajPunkt(const QString& tekst, const QString& kod, int n, int strona, PunktPdf pozycja);
    void odswiez();
    void komunikat(const QString& t);

    std::optional<std::pair<int, PunktPdf>> naStronie(QPointF punktUkladu) const;

    QPointer<QWidget> ekran_;
    PlanNotatek* notatki_ = nullptr;
    QPointer<QDialog> dialog_;
    ViewerPageState& stan_;
    WidokStron& widok_;
    PasekPomiarow* pasek_ = nullptr;
    std::unique_ptr<engine::BinaryMessenger> bezSilnika_;
    std::unique_ptr<SonelMiernik> miernik_;
    QString kod_;
    bool kodUstawiony_ = false;
    bool aPlus_ = false;
    bool siatka_ = false;
    SiatkiPlanu siatki_;
    SiatkaSwiatlaPainter warstwa_;
};
