#pragma once
// The measurement bar of the plan screen: the measurement chip, the code button, the number
// field, the A+ chip and the meter's status. While no meter is visible only the small USB-off
// button stands in its place and opens the meter's diagnostics.

#include "app/measure/pomiary.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

class PasekPomiarow : public QWidget {
    Q_OBJECT
public:
    explicit PasekPomiarow(QWidget* parent = nullptr);

    // Redraws from the screen's state and the meter client.
    void odswiez(bool trybPomiaru, const QString& kod, bool aPlus, const SonelMiernik* miernik);

    QToolButton* chipPomiaru() const { return chip_; }
    QToolButton* przyciskKodu() const { return kod_; }
    QLineEdit* poleNumeru() const { return numer_; }
    QToolButton* chipAPlus() const { return aPlus_; }
    QLabel* status() const { return status_; }
    QToolButton* usbOff() const { return usbOff_; }
    QWidget* rzad() const { return rzad_; }
    unsigned kolorKropki() const { return kolorKropki_; }

signals:
    void przelaczPomiar();
    void wybierzKod();
    void przelaczAPlus();
    void diagnostyka();

private:
    QWidget* rzad_ = nullptr;
    QToolButton* chip_ = nullptr;
    QToolButton* kod_ = nullptr;
    QLineEdit* numer_ = nullptr;
    QToolButton* aPlus_ = nullptr;
    QLabel* kropka_ = nullptr;
    QLabel* status_ = nullptr;
    QToolButton* usbOff_ = nullptr;
    unsigned kolorKropki_ = kKolorStatusuOffline;
};
