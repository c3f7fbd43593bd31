#pragma once
// The lux calibration kept in the preferences, and the client of the device light sensor
// on the event channel "kelvaro/light".

#include "app/measure/lux_obliczenia.h"
#include "engine/messenger.h"
#include "engine/value.h"

#include <QObject>
#include <QSettings>

#include <functional>
#include <optional>
#include <vector>

// The application's current calibration and calibration points.
KalibracjaLux kalibracjaLux();
PunktyKalibracji punktyKalibracjiLux();

// Preferences of the program ("Kelvaro"/"Kelvaro").
void wczytajKalibracjeLux();
void zapiszKalibracjeLux(const KalibracjaLux& kalibracja, const PunktyKalibracji& punkty);
void wyczyscKalibracjeLux();
// The same against a given store (tests, other scopes).
void wczytajKalibracjeLux(QSettings& ustawienia);
void zapiszKalibracjeLux(QSettings& ustawienia, const KalibracjaLux& kalibracja, const PunktyKalibracji& punkty);

class LuxCzujnik : public QObject {
    Q_OBJECT
public:
    // `zegar` gives the current time in ms; the default is the system clock.
    explicit LuxCzujnik(engine::Endpoint endpoint, std::function<int64_t()> zegar = {},
                        QObject* parent = nullptr);
    ~LuxCzujnik() override;

    void start();
    void dispose();

    std::optional<double> srednia() const;
    bool gotowy() const;
    QString tekstSredniej() const;

    std::optional<double> sredniaSurowa() const { return sredniaSurowa_; }
    const std::vector<ProbkaLux>& probki() const { return probki_; }
    std::optional<double> maks() const { return maks_; }
    std::optional<double> rozdzielczosc() const { return res_; }
    bool blad() const { return blad_; }
    const QString& tekstBledu() const { return tekstBledu_; }
    bool zwolniony() const { return zwolniony_; }

signals:
    void zmieniono();

private:
    void zdarzenie(const engine::Value& v);
    void bladStrumienia(const QString& tekst);

    engine::Endpoint endpoint_;
    std::function<int64_t()> zegar_;
    std::vector<ProbkaLux> probki_;
    std::optional<double> sredniaSurowa_, maks_, res_;
    bool blad_ = false;
    QString tekstBledu_;
    bool zwolniony_ = false;
    bool subskrybowany_ = false;
    std::shared_ptr<bool> zywy_ = std::make_shared<bool>(true);
};
