/*
 * Holds the process-wide lux calibration (a, b) and its two points in function-local statics, and
 * loads them from or saves them to `QSettings` under the lux_* keys. `LuxCzujnik` subscribes to
 * the "kelvaro/light" event channel, keeps the samples of the last 4000 ms, and maps their raw
 * average through the current calibration. It reads the calibration on every `srednia()` call, so
 * a save affects live sensors at once. A shared liveness flag, copied weakly into every channel
 * callback, keeps late callbacks from reaching a destroyed sensor.
 */
#include "app/measure/lux.h"

#include "engine/channels.h"

#include <QDateTime>

#include <cmath>

namespace {

const QString kanalSwiatla = QStringLiteral("kelvaro/light");

KalibracjaLux& biezaca()
{
    static KalibracjaLux k;
    return k;
}

PunktyKalibracji& biezacePunkty()
{
    static PunktyKalibracji p;
    return p;
}

// A missing key or a value that does not convert to a number gives nullopt, so a damaged entry
// reads as an unset point.
std::optional<double> czytajLiczbe(const QSettings& s, const QString& klucz)
{
    const QVariant v = s.value(klucz);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

// An unset value removes the key instead of storing anything.
void pisz(QSettings& s, const QString& klucz, std::optional<double> v)
{
    if (v)
        s.setValue(klucz, *v);
    else
        s.remove(klucz);
}

} // namespace

KalibracjaLux kalibracjaLux() { return biezaca(); }
PunktyKalibracji punktyKalibracjiLux() { return biezacePunkty(); }

void wczytajKalibracjeLux(QSettings& s)
{
    // Unreadable settings reset both the calibration and the points to their defaults.
    if (s.status() != QSettings::NoError) {
        biezaca() = {};
        biezacePunkty() = {};
        return;
    }
    biezacePunkty() = {czytajLiczbe(s, QStringLiteral("lux_p1_surowy")), czytajLiczbe(s, QStringLiteral("lux_p1_wzorzec")),
                       czytajLiczbe(s, QStringLiteral("lux_p2_surowy")), czytajLiczbe(s, QStringLiteral("lux_p2_wzorzec"))};
    const auto a = czytajLiczbe(s, QStringLiteral("lux_kal_a"));
    const auto b = czytajLiczbe(s, QStringLiteral("lux_kal_b"));
    // The stored pair is used only when both values are present and finite and a is positive;
    // anything else falls back to the default calibration.
    if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b) || !(*a > 0))
        biezaca() = {};
    else
        biezaca() = {*a, *b};
}

void zapiszKalibracjeLux(QSettings& s, const KalibracjaLux& kalibracja, const PunktyKalibracji& punkty)
{
    biezaca() = kalibracja;
    biezacePunkty() = punkty;
    // When `tozsamosc()` holds, the a and b keys are removed, so the next load finds no pair and
    // uses the default.
    if (kalibracja.tozsamosc()) {
        s.remove(QStringLiteral("lux_kal_a"));
        s.remove(QStringLiteral("lux_kal_b"));
    } else {
        s.setValue(QStringLiteral("lux_kal_a"), kalibracja.a);
        s.setValue(QStringLiteral("lux_kal_b"), kalibracja.b);
    }
    pisz(s, QStringLiteral("lux_p1_surowy"), punkty.surowy1);
    pisz(s, QStringLiteral("lux_p1_wzorzec"), punkty.wzorzec1);
    pisz(s, QStringLiteral("lux_p2_surowy"), punkty.surowy2);
    pisz(s, QStringLiteral("lux_p2_wzorzec"), punkty.wzorzec2);
    s.sync();
}

void wczytajKalibracjeLux()
{
    // Organization and application are both "Kelvaro"; the save path below uses the same store.
    QSettings s(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    wczytajKalibracjeLux(s);
}

void zapiszKalibracjeLux(const KalibracjaLux& kalibracja, const PunktyKalibracji& punkty)
{
    QSettings s(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    zapiszKalibracjeLux(s, kalibracja, punkty);
}

// Saves the default calibration and empty points; every point key is removed because all four
// points are nullopt.
void wyczyscKalibracjeLux() { zapiszKalibracjeLux(KalibracjaLux{}, PunktyKalibracji{}); }

LuxCzujnik::LuxCzujnik(engine::Endpoint endpoint, std::function<int64_t()> zegar, QObject* parent)
    : QObject(parent), endpoint_(endpoint), zegar_(std::move(zegar))
{
    // Without an injected clock, wall-clock milliseconds stamp any event that carries no "t".
    if (!zegar_)
        zegar_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

LuxCzujnik::~LuxCzujnik()
{
    *zywy_ = false;
    // Cancels only a live subscription that `dispose` has not already cancelled, so cancel is sent
    // at most once.
    if (subskrybowany_ && !zwolniony_)
        engine::EventChannel(endpoint_, kanalSwiatla).cancel();
}

void LuxCzujnik::start()
{
    // Subscribes once; a disposed sensor cannot restart.
    if (subskrybowany_ || zwolniony_)
        return;
    subskrybowany_ = true;
    const std::weak_ptr<bool> zywy = zywy_;
    engine::EventChannel::Listener l;
    l.onEvent = [this, zywy](const engine::Value& v) {
        if (zywy.lock() && *zywy.lock())
            zdarzenie(v);
    };
    l.onError = [this, zywy](const engine::MethodResponse& r) {
        if (zywy.lock() && *zywy.lock())
            bladStrumienia(r.message.isEmpty() ? r.code : r.message);
    };
    engine::EventChannel(endpoint_, kanalSwiatla)
        .listen({}, l, [this, zywy](const engine::MethodResponse& r) {
            if (!zywy.lock() || !*zywy.lock())
                return;
            if (r.kind == engine::MethodResponse::Kind::Error)
                bladStrumienia(r.message.isEmpty() ? r.code : r.message);
            else if (r.kind == engine::MethodResponse::Kind::NotImplemented)
                bladStrumienia(QStringLiteral("Brak obsługi metody listen na kanale %1").arg(kanalSwiatla));
        });
}

void LuxCzujnik::dispose()
{
    // Repeated calls do nothing.
    if (zwolniony_)
        return;
    zwolniony_ = true;
    if (subskrybowany_)
        engine::EventChannel(endpoint_, kanalSwiatla).cancel();
}

void LuxCzujnik::zdarzenie(const engine::Value& v)
{
    // Events are ignored after dispose, when not a map, without "lux", or with a non-numeric or
    // non-finite lux value.
    if (zwolniony_ || v.type() != engine::Value::Type::Map)
        return;
    const engine::Value* lux = v.find(QStringLiteral("lux"));
    if (!lux)
        return;
    const auto liczba = [](const engine::Value& x) -> std::optional<double> {
        switch (x.type()) {
        case engine::Value::Type::Int32:
        case engine::Value::Type::Int64:
        case engine::Value::Type::Double:
            return x.toDouble();
        default:
            return std::nullopt;
        }
    };
    const auto wartosc = liczba(*lux);
    if (!wartosc || !std::isfinite(*wartosc))
        return;
    int64_t t = zegar_();
    if (const engine::Value* tv = v.find(QStringLiteral("t")); tv && liczba(*tv))
        t = static_cast<int64_t>(*liczba(*tv));
    if (const engine::Value* m = v.find(QStringLiteral("max")); m && liczba(*m))
        maks_ = liczba(*m);
    if (const engine::Value* r = v.find(QStringLiteral("res")); r && liczba(*r))
        res_ = liczba(*r);
    // A valid sample clears any earlier stream error.
    blad_ = false;
    tekstBledu_.clear();
    probki_.push_back({t, *wartosc});
    // Keeps only samples no older than 4000 ms before the newest; with t=10000, samples at 6000
    // and later stay.
    std::erase_if(probki_, [t](const ProbkaLux& p) { return p.t < t - 4000; });
    sredniaSurowa_ = sredniaProbek(probki_, t);
    emit zmieniono();
}

void LuxCzujnik::bladStrumienia(const QString& tekst)
{
    if (zwolniony_)
        return;
    blad_ = true;
    tekstBledu_ = tekst;
    emit zmieniono();
}

std::optional<double> LuxCzujnik::srednia() const
{
    if (!sredniaSurowa_)
        return std::nullopt;
    const KalibracjaLux k = kalibracjaLux();
    // Maps the raw average linearly, e.g. a=1.1, b=-2, raw 100 gives 108; non-finite or negative
    // results become 0.
    const double v = k.a * *sredniaSurowa_ + k.b;
    if (!std::isfinite(v) || v < 0)
        return 0.0;
    return v;
}

// Ready requires an average and no pending stream error.
bool LuxCzujnik::gotowy() const { return srednia().has_value() && !blad_; }

QString LuxCzujnik::tekstSredniej() const
{
    const auto s = srednia();
    if (!s)
        return QStringLiteral("—");
    return fmtLuxZMaks(maks_, *s);
}
