/*
 * Formats lux values and plain numbers with a decimal comma, parses typed numbers back, averages
 * the last second of sensor samples, derives a linear calibration from two reference points, and
 * reads the required and emergency illuminance from a room's free-text parameters. Both
 * illuminance readers share one lookup of the illuminance entry, split its value on "/" and use
 * the "aw" plus digit marker to tell emergency parts from normal ones. The label helpers turn
 * those results into room captions.
 */
#include "app/measure/lux_obliczenia.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace {

// Shortest decimal text that reads back to the same double, with a decimal comma.
QString najkrotszy(double v)
{
    char bufor[64];
    // With no format argument std::to_chars writes the shortest text that parses back to exactly
    // v, so 0.1 gives "0.1" and 0.0 gives "0"; 64 bytes is far more than that text needs.
    const auto r = std::to_chars(bufor, bufor + sizeof bufor, v);
    return QString::fromLatin1(bufor, static_cast<int>(r.ptr - bufor)).replace(u'.', u',');
}

bool calkowita(double v) { return std::isfinite(v) && v == std::floor(v); }

} // namespace

QString KalibracjaLux::toString() const
{
    // The debug text keeps a dot, so the comma from najkrotszy is turned back: a = 1.5, b = 0
    // gives "KalibracjaLux(1.5, 0)".
    return QStringLiteral("KalibracjaLux(%1, %2)").arg(najkrotszy(a).replace(u',', u'.'),
                                                       najkrotszy(b).replace(u',', u'.'));
}

QString ProbkaLux::toString() const
{
    return QStringLiteral("ProbkaLux(%1, %2)").arg(t).arg(najkrotszy(lux).replace(u',', u'.'));
}

QString fmtLux(double lux)
{
    if (!std::isfinite(lux))
        return QStringLiteral("—");
    if (lux < 0)
        lux = 0;
    // Rounding to a tenth comes before the threshold test, so 99.96 becomes 100.0 and prints as
    // "100lx", while 99.94 prints as "99,9lx"; a negative reading prints as "0,0lx".
    const double r = std::round(lux * 10.0) / 10.0;
    if (r >= 100.0)
        return QString::number(r, 'f', 0) + QStringLiteral("lx");
    return QString::number(r, 'f', 1).replace(u'.', u',') + QStringLiteral("lx");
}

QString fmtLuxZMaks(std::optional<double> maks, double lux)
{
    // A reading within 0.5% of the sensor's maximum is shown as a lower bound: with maks 1000, a
    // lux of 996 gives "≥1000lx". A missing or non-positive maximum disables this.
    if (maks && *maks > 0 && lux >= 0.995 * *maks)
        return QStringLiteral("≥") + fmtLux(*maks);
    return fmtLux(lux);
}

QString fmtLiczba(int miejsca, double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("—");
    QString s = QString::number(x, 'f', miejsca);
    // Trailing zeros are stripped only when there is a decimal point, so an integer such as "100"
    // keeps its zeros: (2, 1.50) gives "1,5" and (2, 3.00) gives "3".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A small negative value can round to "-0.00", which the stripping turns into "-0"; it is
    // shown as "0".
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    return s.replace(u'.', u',');
}

std::optional<double> liczbaPL(const QString& tekst)
{
    // Accepts text like " 12,5 LX " or "1 200": the unit and every space are removed and the comma
    // becomes a point. Text that is empty after this, unparsable, or not finite gives no value.
    QString s = tekst.trimmed().toLower();
    s.remove(QStringLiteral("lx"));
    s.replace(u',', u'.');
    s.remove(u' ');
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> sredniaProbek(const std::vector<ProbkaLux>& probki, int64_t t)
{
    double suma = 0;
    int n = 0;
    for (const auto& p : probki) {
        // The window is the 1000 ms ending at t, both ends included: for t = 5000, samples at 4000
        // and 5000 count, one at 3999 does not, and one after t is ignored. Non-finite samples are
        // skipped.
        if (p.t >= t - 1000 && p.t <= t && std::isfinite(p.lux)) {
            suma += p.lux;
            ++n;
        }
    }
    if (n == 0)
        return std::nullopt;
    return suma / n;
}

std::optional<KalibracjaLux> kalibracjaZPunktow(const PunktyKalibracji& p)
{
    if (!p.surowy1 || !p.wzorzec1 || !p.surowy2 || !p.wzorzec2)
        return std::nullopt;
    const double r1 = *p.surowy1, w1 = *p.wzorzec1, r2 = *p.surowy2, w2 = *p.wzorzec2;
    if (!std::isfinite(r1) || !std::isfinite(w1) || !std::isfinite(r2) || !std::isfinite(w2))
        return std::nullopt;
    const double dx = r2 - r1;
    // Two raw readings closer than 0.5 cannot give a usable slope.
    if (std::abs(dx) < 0.5)
        return std::nullopt;
    const double a = (w2 - w1) / dx;
    // The slope must lie in [0.01, 100]; the !(a > 0) test also rejects NaN. Example: raw 100 →
    // 120 and raw 300 → 340 give a = 220 / 200 = 1.1 and b = 120 − 100 × 1.1 = 10.
    if (!std::isfinite(a) || !(a > 0) || a < 0.01 || a > 100)
        return std::nullopt;
    const double b = w1 - r1 * a;
    if (!std::isfinite(b))
        return std::nullopt;
    return KalibracjaLux{a, b};
}

namespace {

std::optional<QString> wartoscNatezenia(const ParametryPomieszczenia& parametry)
{
    // The first parameter, in the container's order, whose key from kluczParametru contains one of
    // the substrings or equals one of the short names supplies the text.
    for (const auto& [klucz, wartosc] : parametry) {
        const QString k = kluczParametru(klucz);
        if (k.contains(QLatin1String("natez")) || k.contains(QLatin1String("ezal")) ||
            k.contains(QLatin1String("oswietl")) || k == QLatin1String("lux") ||
            k == QLatin1String("lx") || k == QLatin1String("luxy"))
            return wartosc;
    }
    return std::nullopt;
}

const QRegularExpression& znacznikAwaryjny()
{
    // Matches "aw" at a word boundary followed by optional whitespace and a digit, in any case, so
    // "AW 5" and "aw5" both mark an emergency value.
    static const QRegularExpression re(QStringLiteral("\\baw\\s*\\d"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

std::optional<double> liczbaZKropka(QString tekst)
{
    bool ok = false;
    const double v = tekst.replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<double> natezenieWymagane(const ParametryPomieszczenia& parametry)
{
    const auto wartosc = wartoscNatezenia(parametry);
    if (!wartosc)
        return std::nullopt;
    const QStringList czesci = wartosc->split(u'/');
    if (wartosc->contains(znacznikAwaryjny())) {
        bool wszystkie = true;
        for (const auto& c : czesci)
            wszystkie = wszystkie && c.contains(znacznikAwaryjny());
        if (wszystkie)
            return std::nullopt;
    }
    static const QRegularExpression liczba(QStringLiteral("-?\\d+(?:[.,]\\d+)?"));
    // Takes the first number of each non-emergency "/" part and returns the first positive one:
    // "300 / aw 1" gives 300, "aw 1" alone gives nothing, and "-5 / 200" gives 200.
    for (const auto& c : czesci) {
        if (c.contains(znacznikAwaryjny()))
            continue;
        const auto m = liczba.match(c);
        if (!m.hasMatch())
            continue;
        const auto v = liczbaZKropka(m.captured(0));
        if (v && *v > 0)
            return v;
    }
    return std::nullopt;
}

std::optional<double> natezenieAwaryjne(const ParametryPomieszczenia& parametry)
{
    const auto wartosc = wartoscNatezenia(parametry);
    if (!wartosc)
        return std::nullopt;
    // The capture holds the number after the marker, so "300/aw 1,5" gives 1.5; the first part
    // with a positive value wins.
    static const QRegularExpression re(QStringLiteral("\\baw\\s*(\\d+(?:[.,]\\d+)?)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
    for (const auto& c : wartosc->split(u'/')) {
        const auto m = re.match(c);
        if (!m.hasMatch())
            continue;
        const auto v = liczbaZKropka(m.captured(1));
        if (v && *v > 0)
            return v;
    }
    return std::nullopt;
}

QString luxDoPodpisu(std::optional<double> wartosc)
{
    if (!wartosc || !(*wartosc > 0))
        return {};
    const double v = *wartosc;
    // Whole values print without decimals and others in the shortest comma form: 300 gives "Lux
    // 300", 2.5 gives "Lux 2,5"; a missing, zero or negative value gives an empty label.
    return QStringLiteral("Lux ") + (calkowita(v) ? QString::number(v, 'f', 0) : najkrotszy(v));
}

QString hpDoPodpisu(std::optional<double> wartosc)
{
    if (!wartosc)
        return {};
    const double v = *wartosc;
    // Unlike the lux label, zero and negatives are shown; whole heights keep one decimal: 3 gives
    // "Hp 3,0 m", 2.75 gives "Hp 2,75 m".
    const QString s = calkowita(v) ? QString::number(v, 'f', 1).replace(u'.', u',') : najkrotszy(v);
    return QStringLiteral("Hp ") + s + QStringLiteral(" m");
}
