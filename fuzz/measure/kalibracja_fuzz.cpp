// The lux calibration is read from the preferences, which anyone can edit: any store gives
// either no calibration or one that turns every reading into a finite value.
#include "app/measure/lux.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar)
{
    static QTemporaryDir dir;
    const QString plik = dir.path() + QStringLiteral("/kelvaro.ini");
    {
        QFile f(plik);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(dane), static_cast<qint64>(rozmiar));
    }
    QSettings s(plik, QSettings::IniFormat);
    wczytajKalibracjeLux(s);
    const KalibracjaLux k = kalibracjaLux();
    if (!k.tozsamosc() && (!std::isfinite(k.a) || !std::isfinite(k.b) || !(k.a > 0)))
        __builtin_trap();
    (void)punktyKalibracjiLux();
    return 0;
}
