/*
 * Measures ink strokes stored as flat x, y lists and turns lengths and the plan's scale into
 * Polish texts. Points are read through liczbaPunktow and punktKreski, which ignore a trailing
 * lone number, while punktyPoprawne decides which strokes are measured, hit-tested or given a
 * length. Lengths are sums of segment lengths, and distances are minima over the segments.
 * uproszczDoLamanej keeps only the vertices a tolerance needs. Every number text goes through
 * liczbaPl, so undefined values show as a dash and decimals take a comma.
 */
#include "app/viewer/pisak/kreska_pomiar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// The square is checked as well: 1e200 is finite but squares to infinity, and 1e-200 squares to 0,
// so both are refused.
bool skalaPoprawna(std::optional<double> s)
{
    if (!s || !std::isfinite(*s) || !(*s > 0))
        return false;
    const double kw = *s * *s;
    return std::isfinite(kw) && kw > 0;
}

int liczbaPunktow(const PunktyKreski& pts)
{
    return static_cast<int>(pts.size() / 2);
}

QPointF punktKreski(const PunktyKreski& pts, int i)
{
    // There is no bounds check, so i must be below liczbaPunktow(pts).
    return {pts[2 * static_cast<size_t>(i)], pts[2 * static_cast<size_t>(i) + 1]};
}

bool punktyPoprawne(const PunktyKreski& pts)
{
    // An odd count fails here, even though liczbaPunktow would just drop the lone number.
    if (pts.empty() || pts.size() % 2 != 0)
        return false;
    for (double v : pts)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool kreskaPoprawna(const Stroke& s, int liczbaStron)
{
    return s.page >= 1 && (liczbaStron <= 0 || s.page <= liczbaStron) && punktyPoprawne(s.pts);
}

double odlegloscOdOdcinka(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double l2 = dx * dx + dy * dy;
    // A segment of zero length (a equal to b) falls back to the distance to a, and the negated
    // test also catches a NaN l2.
    if (!(l2 > 0))
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    // t is where p projects onto the line, in segment lengths, and clamping picks the nearer end
    // when the foot lies outside: with a=(0,0), b=(10,0) and p=(15,3), t=1.5 becomes 1 and the
    // distance is hypot(5,3).
    double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}

double dlugoscLamanej(const PunktyKreski& pts)
{
    const int n = liczbaPunktow(pts);
    double suma = 0;
    // Fewer than two points sum to 0.
    for (int i = 1; i < n; ++i) {
        const QPointF a = punktKreski(pts, i - 1);
        const QPointF b = punktKreski(pts, i);
        suma += std::hypot(b.x() - a.x(), b.y() - a.y());
    }
    return suma;
}

double odlegloscOdLamanej(const PunktyKreski& pts, QPointF p)
{
    const int n = liczbaPunktow(pts);
    if (n == 0)
        return std::numeric_limits<double>::infinity();
    if (n == 1) {
        const QPointF a = punktKreski(pts, 0);
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    }
    double najm = std::numeric_limits<double>::infinity();
    for (int i = 1; i < n; ++i)
        najm = std::min(najm, odlegloscOdOdcinka(p, punktKreski(pts, i - 1), punktKreski(pts, i)));
    return najm;
}

std::optional<QPointF> srodekLamanej(const PunktyKreski& pts)
{
    const int n = liczbaPunktow(pts);
    if (n == 0)
        return std::nullopt;
    const double dl = dlugoscLamanej(pts);
    // A single point, or a line whose points all coincide, has its first point as its middle.
    if (n == 1 || !(dl > 0))
        return punktKreski(pts, 0);
    double reszta = dl / 2;
    for (int i = 1; i < n; ++i) {
        const QPointF a = punktKreski(pts, i - 1);
        const QPointF b = punktKreski(pts, i);
        const double odc = std::hypot(b.x() - a.x(), b.y() - a.y());
        // Segments of zero length are passed over, so t never divides by zero. For
        // (0,0),(4,0),(4,6) the length is 10 and half is 5; the first segment (4) falls short,
        // leaving 1 on the second, so t=1/6 and the middle is (4,1).
        if (odc > 0 && odc >= reszta) {
            const double t = reszta / odc;
            return a + (b - a) * t;
        }
        reszta -= odc;
    }
    // This is reached only when rounding keeps the half from fitting on any segment; the last
    // point then stands in.
    return punktKreski(pts, n - 1);
}

std::optional<int> najblizszyPunkt(const PunktyKreski& pts, QPointF p, double tolerancja)
{
    std::optional<int> wynik;
    // The comparison is strict, so a point exactly at tolerancja is not chosen; on ties the lower
    // index stays.
    double najm = tolerancja;
    for (int i = 0; i < liczbaPunktow(pts); ++i) {
        const QPointF a = punktKreski(pts, i);
        const double d = std::hypot(p.x() - a.x(), p.y() - a.y());
        if (d < najm) {
            najm = d;
            wynik = i;
        }
    }
    return wynik;
}

QString liczbaPl(double v, int miejsc)
{
    if (!std::isfinite(v))
        return QStringLiteral("—");
    QString t = QString::number(v, 'f', miejsc);
    // The test runs before dots become commas, so "-0.00" from -0.004 at 2 places loses its sign.
    if (t.startsWith(QLatin1Char('-')) && t.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        t.remove(0, 1);  // "-0,00" reads as 0
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString opisDlugosci(double dlugosc, std::optional<double> skala)
{
    if (skalaPoprawna(skala))
        return liczbaPl(dlugosc / *skala, 2) + QStringLiteral(" m");
    return liczbaPl(dlugosc, 1) + QStringLiteral(" pt");
}

QString kreskaOpis(const Stroke& s)
{
    const QString n = s.nazwa.trimmed();
    // A blank or whitespace-only name falls back to the id.
    return n.isEmpty() ? QStringLiteral("Rysunek #") + QString::number(s.id) : n;
}

QString kreskaDlugoscTekst(const Stroke& s, std::optional<double> skala)
{
    // A stroke that cannot be measured has no length to show.
    const double dl = punktyPoprawne(s.pts) ? dlugoscLamanej(s.pts) : std::numeric_limits<double>::quiet_NaN();
    return opisDlugosci(dl, skala);
}

std::optional<int> kreskaPodKursorem(const QList<Stroke>& kreski, int strona, const UkladStrony& uklad, QPointF punkt,
                                     double tolerancjaPx)
{
    // A scale of zero or below counts as 1, turning the pixel tolerance into stored units without
    // dividing by zero: 16 px at skala 2 is 8 units.
    const double skala = uklad.skala > 0 ? uklad.skala : 1;
    double najm = tolerancjaPx / skala;
    std::optional<int> wynik;
    for (int i = 0; i < kreski.size(); ++i) {
        const Stroke& s = kreski[i];
        if (s.page != strona || !punktyPoprawne(s.pts))
            continue;
        const double d = odlegloscOdLamanej(s.pts, punkt);
        if (d < najm) {
            najm = d;
            wynik = i;
        }
    }
    return wynik;
}

PunktyKreski uproszczDoLamanej(const PunktyKreski& pts, double tolerancja)
{
    const int n = liczbaPunktow(pts);
    // Two points or fewer are copied as they are, with a trailing lone number dropped.
    if (n <= 2)
        return PunktyKreski(pts.begin(), pts.begin() + 2 * n);
    std::vector<char> zostaje(static_cast<size_t>(n), 0);
    zostaje.front() = zostaje.back() = 1;
    // Each pair is a span whose ends are already kept; its farthest inner point splits it when
    // that point lies beyond tolerancja.
    std::vector<std::pair<int, int>> stos{{0, n - 1}};
    while (!stos.empty()) {
        const auto [a, b] = stos.back();
        stos.pop_back();
        // Neighbouring ends have no inner point to test.
        if (b - a < 2)
            continue;
        const QPointF pa = punktKreski(pts, a);
        const QPointF pb = punktKreski(pts, b);
        int j = -1;
        double najw = -1;
        for (int k = a + 1; k < b; ++k) {
            const double d = odlegloscOdOdcinka(punktKreski(pts, k), pa, pb);
            if (d > najw) {
                najw = d;
                j = k;
            }
        }
        // The comparison is strict, so a point exactly at tolerancja is dropped.
        if (najw > tolerancja) {
            zostaje[static_cast<size_t>(j)] = 1;
            stos.emplace_back(a, j);
            stos.emplace_back(j, b);
        }
    }
    PunktyKreski w;
    for (int i = 0; i < n; ++i)
        if (zostaje[static_cast<size_t>(i)]) {
            w.push_back(pts[2 * static_cast<size_t>(i)]);
            w.push_back(pts[2 * static_cast<size_t>(i) + 1]);
        }
    return w;
}

QString opisSkali(std::optional<double> s)
{
    if (!skalaPoprawna(s))
        return QStringLiteral("Skala: nieustawiona — pola w pt², bez metrów.");
    const double v = 28.3465 / *s;
    const double n = std::round(v * 100);
    // v gets 0 decimals from 10 up, 1 from 1 up, else 2. A trailing ",0" is then cut, so v=2.04
    // gives "2,0" and then "2".
    QString vt = liczbaPl(v >= 10 ? std::round(v) : v, v >= 10 ? 0 : (v >= 1 ? 1 : 2));
    if (vt.endsWith(QStringLiteral(",0")))
        vt.chop(2);
    return QStringLiteral("Skala 1:") + QString::number(n, 'f', 0) + QStringLiteral(" · 1 cm = ") + vt +
           QStringLiteral(" m · ") + liczbaPl(*s, 1) + QStringLiteral(" pt/m");
}

QString skalaTekst(std::optional<double> s)
{
    if (skalaPoprawna(s))
        return opisSkali(s);
    return opisSkali(std::nullopt) + QStringLiteral(" Użyj „Skaluj”, żeby ją ustawić.");
}

std::optional<double> metry(const QString& tekst)
{
    QString t = tekst;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    QString czyste;
    for (QChar c : t)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            czyste += c;
    if (czyste.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = czyste.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> skalaZOdcinaka(double odcinekPt, double dlugoscM)
{
    // The quotient is checked again, since a huge length over a tiny one can still overflow.
    if (!std::isfinite(odcinekPt) || !(odcinekPt > 0) || !std::isfinite(dlugoscM) || !(dlugoscM > 0))
        return std::nullopt;
    const double s = odcinekPt / dlugoscM;
    if (!skalaPoprawna(s))
        return std::nullopt;
    return s;
}

const std::vector<KolorPisaka>& koloryPisaka()
{
    static const std::vector<KolorPisaka> k{
        {0xFFD32F2F, "czerwony"}, {0xFF1565C0, "niebieski"}, {0xFF212121, "czarny"},
        {0xFF2E7D32, "zielony"},  {0xFFF9A825, "żółty"},     {0xFF6A1B9A, "fioletowy"},
    };
    return k;
}

QString inkColorName(qint64 argb)
{
    // A value not in the table is named "własny".
    for (const auto& k : koloryPisaka())
        if (static_cast<qint64>(k.argb) == argb)
            return QString::fromUtf8(k.nazwa);
    return QStringLiteral("własny");
}

const std::vector<double>& gruboscPisaka()
{
    static const std::vector<double> w{0.2, 0.7, 1.4, 2.5, 4.5};
    return w;
}

QString gruboscEtykieta(double w)
{
    // The exact comparisons match the values of gruboscPisaka; any other width gets the marker
    // label.
    if (w == 0.2)
        return QStringLiteral("bardzo cienki (0,2 pt)");
    if (w == 0.7)
        return QStringLiteral("cienki (0,7 pt)");
    if (w == 1.4)
        return QStringLiteral("średni (1,4 pt)");
    if (w == 2.5)
        return QStringLiteral("gruby (2,5 pt)");
    return QStringLiteral("marker (4,5 pt)");
}

QVector<int> kreskiListy(const QList<Stroke>& kreski, const QString& zapytanie)
{
    const QString q = zapytanie.trimmed().toLower();
    QVector<int> w;
    for (int i = 0; i < kreski.size(); ++i) {
        const Stroke& s = kreski[i];
        // The page number matches as text, so "1" finds pages 1, 10, 12 and so on.
        if (q.isEmpty() || kreskaOpis(s).toLower().contains(q) || QString::number(s.page).contains(q))
            w.append(i);
    }
    // Strokes named after trimming come first; stable_sort keeps list order for any strokes equal
    // on all three keys.
    std::stable_sort(w.begin(), w.end(), [&kreski](int a, int b) {
        const Stroke& x = kreski[a];
        const Stroke& y = kreski[b];
        const bool nx = !x.nazwa.trimmed().isEmpty();
        const bool ny = !y.nazwa.trimmed().isEmpty();
        if (nx != ny)
            return nx;
        if (x.page != y.page)
            return x.page < y.page;
        return x.id < y.id;
    });
    return w;
}
