#pragma once
// "Kalibracja luksomierza": two points measured with the device sensor and a class B meter
// give the linear mapping of the sensor onto the meter.

#include "app/measure/lux.h"

#include <QDialog>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class KalibracjaLuxDialog : public QDialog {
    Q_OBJECT
public:
    KalibracjaLuxDialog(engine::Endpoint czujnik, QWidget* parent = nullptr);
    ~KalibracjaLuxDialog() override;

    // Fields: point 1 sensor, point 1 meter, point 2 sensor, point 2 meter.
    QLineEdit* pole(int i) const { return pola_[i]; }
    QPushButton* zlap(int punkt) const { return zlap_[punkt]; }
    QPushButton* zapisz() const { return zapisz_; }
    QPushButton* anuluj() const { return anuluj_; }
    QPushButton* usun() const { return usun_; }
    QLabel* wzor() const { return wzor_; }
    QLabel* sprawdzenie() const { return sprawdzenie_; }
    QLabel* uwaga() const { return uwaga_; }
    std::optional<KalibracjaLux> kalibracja() const;

private:
    void przelicz();
    void zlapPunkt(int punkt);
    void koniecLapania(int punkt);
    PunktyKalibracji punkty() const;

    engine::Endpoint endpoint_;
    std::array<QLineEdit*, 4> pola_{};
    std::array<QPushButton*, 2> zlap_{};
    QPushButton* zapisz_ = nullptr;
    QPushButton* anuluj_ = nullptr;
    QPushButton* usun_ = nullptr;
    QLabel* wzor_ = nullptr;
    QLabel* sprawdzenie_ = nullptr;
    QLabel* uwaga_ = nullptr;
    QWidget* wiersz_ = nullptr;
    std::unique_ptr<LuxCzujnik> lapany_;
    QTimer* zegar_ = nullptr;
    int proby_ = 0;
};

// Opens the dialog; true when the calibration was saved or removed.
bool pokazOknoKalibracjiLux(QWidget* rodzic, engine::Endpoint czujnik);
