#pragma once
// Light measurement on the plan screen, a tool of the page view: the screen's meter client, the
// measurement bar (or the USB-off button while no meter is visible) with its code and number, a
// tap that turns the live reading into a numbered measurement point, the light grid as a layer
// with its switch and summary.

#include "app/measure/pasek_pomiarow_page.h"
#include "app/measure/pomiary.h"
#include "app/viewer/narzedzia/narzedzie_planu.h"
#include "app/viewer/siatka_swiatla_warstwa.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ViewerPageState;
struct ZrodloPanelu;
class QMenu;

class PomiaryEkranu : public QObject, public NarzedziePlanu {
    Q_OBJECT
public:
    // `ekran` is the plan screen the bar lives in and the dialogs open over.
    PomiaryEkranu(QWidget* ekran, ViewerPageState& stan, QObject* parent = nullptr);
    ~PomiaryEkranu() override;

    // The program's channels; without them the client talks to a messenger that answers nothing.
    void ustawKanaly(engine::Endpoint aplikacja);
    // How the tool asks the screen for a mode switch (the screen tells every tool).
    std::function<void(Przelaczenie)> przelaczTryb;

    // NarzedziePlanu: taps in measurement mode, and on a free grid point outside it.
    int priorytet() const override { return PriorytetNarzedzia::Pomiar; }
    bool zdarzenie(const ZdarzenieStrony& z) override;
    QVector<WarstwaNarzedzia> warstwy(int strona) override;
    QVector<Skutek> obslugiwaneSkutki() const override { return {Skutek::WylaczPomiar}; }
    void skutek(Skutek s, const SkutkiPrzelaczenia&) override;
    void trybyZmienione(const TrybyWidoku&) override;

    PasekPomiarow* pasek() const { return pasek_; }
    SonelMiernik* miernik() const { return miernik_.get(); }

    // The measurement chip: off stops the meter, on chooses "ROZ" without a code and starts it.
    void przelaczPomiar();
    // The code picker under the bar's code button.
    QMenu* pokazListeKodow();
    void wybierzInstalacje(const QString& kod);
    // After a note was saved: the number field follows the code's next free number.
    void odswiezPasek();

    const QString& kodPaska() const { return kod_; }
    bool aPlus() const { return aPlus_; }
    int pomiarNumerTeraz() const;

    // A tap at a stored position: snapped to the nearest free grid point (then a used one) while
    // the grid is shown, else placed where it fell. `zoom` is view pixels per point.
    void punktPomiaruZSiatki(int strona, PunktPdf pozycja, double zoom);
    void punktPomiaru(int strona, PunktPdf pozycja);
    std::optional<TrafienieSiatki> trafienieWSiatke(int strona, PunktPdf pozycja, double zoom, bool takzeUzyte);
    // The page's grids as the layer paints them and taps meet them, kept until the plan's rooms,
    // notes or scale change.
    std::shared_ptr<const SiatkiStrony> siatkiStrony(int strona);
    // The dialog of the point being placed, while it is open.
    QDialog* dialogPunktu() const { return dialog_; }

    // The grid switch; false with a message when it cannot be switched on.
    bool siatkaPrzelacz(bool wlacz);
    bool siatkaPokazana() const;
    QString siatkaPodsumowanie();
    SiatkiPlanu& siatki() { return siatki_; }
    const SiatkaSwiatlaPainter& warstwaSiatki() const { return warstwa_; }
    // The rooms panel's grid row: its state, its switch and the summary under it.
    void dolaczDoPanelu(ZrodloPanelu& z);

signals:
    // The bar or the grid changed: the screen redraws.
    void zmieniono();

private:
    void poZmianieMiernika();
    void dodajPunkt(const QString& tekst, const QString& kod, int n, int strona, PunktPdf pozycja);
    void odswiez();
    void komunikat(const QString& t);
    void przelacz(Przelaczenie p);

    QPointer<QWidget> ekran_;
    ViewerPageState& stan_;
    QPointer<QDialog> dialog_;
    PasekPomiarow* pasek_ = nullptr;
    std::unique_ptr<engine::BinaryMessenger> bezSilnika_;
    std::unique_ptr<SonelMiernik> miernik_;
    QString kod_;
    bool kodUstawiony_ = false;
    bool aPlus_ = false;
    SiatkiPlanu siatki_;
    SiatkaSwiatlaPainter warstwa_;
};
