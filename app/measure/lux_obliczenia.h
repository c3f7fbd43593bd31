#pragma once
// Light arithmetic shared by the measurement screens and the protocol workbook: lux texts in
// the Polish decimal style, sample averaging, two-point calibration and room illuminance.

#include "app/model/pomieszczenia.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Calibrated value = a × raw + b; the identity stands for "no calibration".
struct KalibracjaLux {
    double a = 1.0;
    double b = 0.0;
    bool tozsamosc() const { return a == 1.0 && b == 0.0; }
    QString toString() const;
    friend bool operator==(const KalibracjaLux&, const KalibracjaLux&) = default;
};

struct PunktyKalibracji {
    std::optional<double> surowy1, wzorzec1, surowy2, wzorzec2;
    friend bool operator==(const PunktyKalibracji&, const PunktyKalibracji&) = default;
};

struct ProbkaLux {
    int64_t t = 0;  // ms since the epoch
    double lux = 0; // raw
    QString toString() const;
};

QString fmtLux(double lux);
QString fmtLuxZMaks(std::optional<double> maks, double lux);
QString fmtLiczba(int miejsca, double x);
std::optional<double> liczbaPL(const QString& tekst);
std::optional<double> sredniaProbek(const std::vector<ProbkaLux>& probki, int64_t t);
std::optional<KalibracjaLux> kalibracjaZPunktow(const PunktyKalibracji& punkty);

// Illuminance read from a room's free-text parameters.
std::optional<double> natezenieWymagane(const ParametryPomieszczenia& parametry);
std::optional<double> natezenieAwaryjne(const ParametryPomieszczenia& parametry);

// Room label texts.
QString luxDoPodpisu(std::optional<double> wartosc);
QString hpDoPodpisu(std::optional<double> wartosc);
