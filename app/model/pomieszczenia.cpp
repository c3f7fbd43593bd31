/*
 * Implements the room outline geometry: shoelace area and centroid, bounding box, projection onto
 * a segment, a point-in-outline test with edge tolerance, snapping a new vertex onto the nearest
 * wall, and conversion of point areas to square metres. Every function reads its flat list through
 * liczbaWierzcholkow, so an odd trailing value is ignored. The rest turns free-text room
 * parameters into numbers: keys are normalised by kluczParametru, and wartoscZParametrow pairs
 * slash-separated key parts with slash-separated value parts by position.
 */
#include "app/model/pomieszczenia.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

double poleWielokata(const Wspolrzedne& pts)
{
    const int n = liczbaWierzcholkow(pts);
    if (n < 3)
        return 0.0;
    double suma = 0.0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // Shoelace term; the sum is twice the signed area, e.g. the square (0,0),(1,0),(1,1),(0,1)
        // sums to 2, giving area 1.
        suma += pts[2 * i] * pts[2 * j + 1] - pts[2 * j] * pts[2 * i + 1];
    }
    if (suma == 0.0)
        return 0.0;
    return std::abs(suma) / 2.0;
}

PunktPdf srodekWielokata(const Wspolrzedne& pts)
{
    const int n = liczbaWierzcholkow(pts);
    if (n == 0)
        return {0.0, 0.0};
    if (n == 1)
        return {pts[0], pts[1]};
    double a = 0.0, sx = 0.0, sy = 0.0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const double xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
        const double c = xi * yj - xj * yi;
        a += c;
        sx += (xi + xj) * c;
        sy += (yi + yj) * c;
    }
    // `a` is twice the signed area A and the centroid is the sum divided by 6·A, hence a·0.5·6;
    // collinear or near-zero outlines fall back to the vertex average to avoid dividing by almost
    // nothing.
    if (a != 0.0 && std::abs(a) >= 1e-9)
        return {sx / (a * 0.5 * 6.0), sy / (a * 0.5 * 6.0)};
    double mx = 0.0, my = 0.0;
    for (int i = 0; i < n; ++i) {
        mx += pts[2 * i];
        my += pts[2 * i + 1];
    }
    return {mx / n, my / n};
}

std::optional<ObrysPdf> obrysWielokata(const Wspolrzedne& pts)
{
    const int n = liczbaWierzcholkow(pts);
    if (n == 0)
        return std::nullopt;
    // Starting the box at the first vertex means min and max need no infinite sentinels.
    ObrysPdf o{pts[0], pts[1], pts[0], pts[1]};
    for (int i = 1; i < n; ++i) {
        o.left = std::min(o.left, pts[2 * i]);
        o.right = std::max(o.right, pts[2 * i]);
        o.top = std::min(o.top, pts[2 * i + 1]);
        o.bottom = std::max(o.bottom, pts[2 * i + 1]);
    }
    return o;
}

PunktPdf rzutNaOdcinek(double x, double y, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double d2 = dx * dx + dy * dy;
    // The negated test also catches a NaN length; a zero-length segment projects to its start.
    if (!(d2 > 0.0))
        return {ax, ay};
    // t is the position along AB clamped to the segment: point (5,3) on A(0,0)–B(4,0) gives t =
    // 1.25, clamped to 1, projection (4,0).
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / d2, 0.0, 1.0);
    return {ax + t * dx, ay + t * dy};
}

double odlegloscOdOdcinka(double x, double y, double ax, double ay, double bx, double by)
{
    const PunktPdf p = rzutNaOdcinek(x, y, ax, ay, bx, by);
    return std::hypot(x - p.x, y - p.y);
}

bool punktWWielokacie(const Wspolrzedne& pts, double x, double y, double tolerancja)
{
    const int n = liczbaWierzcholkow(pts);
    if (n < 3)
        return false;
    // Near-edge points are accepted before the crossing count, whose parity is unreliable right on
    // the boundary.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        if (odlegloscOdOdcinka(x, y, pts[2 * i], pts[2 * i + 1], pts[2 * j], pts[2 * j + 1]) <= tolerancja)
            return true;
    }
    bool wewnatrz = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
        // Ray cast toward +x; the half-open comparison counts a vertex at ray height once and
        // skips horizontal edges, so yi − yj below is never zero.
        if ((y < yi) != (y < yj)) {
            const double xc = xj + (y - yj) * (xi - xj) / (yi - yj);
            if (x < xc)
                wewnatrz = !wewnatrz;
        }
    }
    return wewnatrz;
}

std::optional<int> wstawWierzcholek(Wspolrzedne& pts, PunktPdf punkt, double promien)
{
    const int n = liczbaWierzcholkow(pts);
    if (n < 3 || !(promien > 0.0))
        return std::nullopt;
    // The limit shrinks to the best distance so far; with <= a later edge at an equal distance
    // wins.
    double limit = promien;
    int krawedz = -1;
    PunktPdf rzut;
    for (int k = 0; k < n; ++k) {
        const int j = (k + 1) % n;
        const PunktPdf p = rzutNaOdcinek(punkt.x, punkt.y, pts[2 * k], pts[2 * k + 1], pts[2 * j], pts[2 * j + 1]);
        const double d = std::hypot(punkt.x - p.x, punkt.y - p.y);
        if (d <= limit) {
            limit = d;
            krawedz = k;
            rzut = p;
        }
    }
    if (krawedz < 0)
        return std::nullopt;
    // A projection within 0.5 pt of an existing vertex is refused so no near-duplicate vertex is
    // made.
    for (int i = 0; i < n; ++i) {
        if (std::hypot(pts[2 * i] - rzut.x, pts[2 * i + 1] - rzut.y) < 0.5)
            return std::nullopt;
    }
    // Inserting after vertex krawedz places the point between that edge's ends; for the closing
    // edge it lands at the end of the list, still between last and first.
    const auto at = pts.begin() + 2 * (krawedz + 1);
    pts.insert(at, {rzut.x, rzut.y});
    return krawedz + 1;
}

std::optional<double> poleWMetryKwadratowe(std::optional<double> skalaPtNaMetr, double polePt2)
{
    if (!skalaPtNaMetr || !std::isfinite(*skalaPtNaMetr) || !(*skalaPtNaMetr > 0.0) || !std::isfinite(polePt2))
        return std::nullopt;
    // The scale is points per metre, so the area divides by its square: 20000 pt² at 100 pt/m
    // gives 2 m².
    const double m2 = polePt2 / (*skalaPtNaMetr * *skalaPtNaMetr);
    if (!std::isfinite(m2))
        return std::nullopt;
    return m2;
}

QString kluczParametru(const QString& tekst)
{
    static const QString z = QStringLiteral("ąćęłńóśźż");
    static const QString na = QStringLiteral("acelnoszz");
    QString wynik;
    wynik.reserve(tekst.size());
    // Lower-casing first means only lower-case Polish letters need folding; "Wys. hp [m]" becomes
    // "wyshpm".
    for (QChar c : tekst.toLower()) {
        const auto i = z.indexOf(c);
        if (i >= 0)
            c = na[i];
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            wynik.append(c);
    }
    return wynik;
}

std::optional<double> wartoscZParametrow(const ParametryPomieszczenia& parametry,
                                         const std::vector<QString>& klucze)
{
    static const QRegularExpression liczba(QStringLiteral("-?\\d+(?:[.,]\\d+)?"));
    // Parameters are tried in insertion order and the first one yielding a number wins.
    for (const auto& [klucz, wartosc] : parametry) {
        const QStringList czesci = klucz.split(u'/');
        int i = -1;
        for (int k = 0; k < czesci.size(); ++k) {
            if (std::find(klucze.begin(), klucze.end(), kluczParametru(czesci[k])) != klucze.end()) {
                i = k;
                break;
            }
        }
        if (i < 0)
            continue;
        const QStringList kawalki = wartosc.split(u'/');
        // The value piece at the matched key position is used, or the last piece when the value
        // has fewer parts: key "hp/ods", value "2,8/0,15", keys {"ods"} give piece "0,15" and
        // 0.15.
        const QString& kawalek = i < kawalki.size() ? kawalki[i] : kawalki.last();
        const auto m = liczba.match(kawalek);
        // A matching parameter without a number is passed over rather than ending the search.
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const double v = m.captured(0).replace(u',', u'.').toDouble(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

std::optional<double> hpZParametrow(const ParametryPomieszczenia& parametry)
{
    return wartoscZParametrow(parametry, {QStringLiteral("hp")});
}

std::optional<double> odsuniecieZParametrow(const ParametryPomieszczenia& parametry)
{
    return wartoscZParametrow(parametry, {QStringLiteral("ods"), QStringLiteral("odsuniecie")});
}

unsigned kolorZWysokosci(double hp)
{
    // Thresholds are strict: exactly 0.95 takes the middle colour and exactly 0.65 the last.
    if (hp > 0.95)
        return 0x2E7D32;
    if (hp > 0.65)
        return 0x7E57C2;
    return 0xE53935;
}
