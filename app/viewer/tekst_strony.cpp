#include "app/viewer/tekst_strony.h"

#include <QPdfDocument>
#include <QPdfSelection>

#include <algorithm>
#include <cmath>
#include <limits>

QRectF ZaznaczenieTekstu::granice() const
{
    if (obszary.isEmpty())
        return {};
    // Edge by edge: QRectF::united skips rectangles of no width, such as a lone space.
    double l = obszary[0].left(), d = obszary[0].top(), p = obszary[0].right(), g = obszary[0].bottom();
    for (const QRectF& o : obszary) {
        l = std::min(l, o.left());
        d = std::min(d, o.top());
        p = std::max(p, o.right());
        g = std::max(g, o.bottom());
    }
    return QRectF(QPointF(l, d), QPointF(p, g));
}

bool ZaznaczenieTekstu::zawiera(QPointF punkt) const
{
    return std::any_of(obszary.begin(), obszary.end(), [&](const QRectF& o) { return o.contains(punkt); });
}

namespace {
// Qt PDF measures y down from the top of the page at the page's (rotated) height; user space
// is y up. The flip is its own inverse.
struct Odbicie {
    double wys = 0;
    QPointF naQt(QPointF p) const { return {p.x(), wys - p.y()}; }
    QRectF zQt(const QRectF& r) const
    {
        return QRectF(QPointF(r.left(), wys - r.bottom()), QPointF(r.right(), wys - r.top())).normalized();
    }
};

Odbicie odbicie(QPdfDocument& doc, int indeks)
{
    return {doc.pagePointSize(indeks).height()};
}

double odleglosc(const QRectF& r, QPointF p)
{
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}

const QRectF* najblizsza(const QVector<QRectF>& mapa, QPointF p)
{
    const QRectF* wynik = nullptr;
    double min = std::numeric_limits<double>::infinity();
    for (const QRectF& r : mapa) {
        const double d = odleglosc(r, p);
        if (d < min) {
            min = d;
            wynik = &r;
        }
    }
    return wynik;
}

ZaznaczenieTekstu zWyboru(const QPdfSelection& s, int strona, const Odbicie& o)
{
    ZaznaczenieTekstu z;
    if (!s.isValid() || s.bounds().isEmpty())
        return z;
    z.strona = strona;
    z.tekst = s.text();
    for (const QPolygonF& w : s.bounds())
        z.obszary.push_back(o.zQt(w.boundingRect()));
    return z;
}

// Index of the character under `p` (Qt coordinates) on the line `linia` (Qt coordinates).
int indeksZnaku(QPdfDocument& doc, int indeks, QPointF p, const QRectF& linia)
{
    const double y = linia.center().y();
    const double e = std::min(0.3, linia.width() / 2);
    // From the point to the line's end the selection starts at the character under the point;
    // on the last character it is empty, and the selection from the line's start ends there.
    const QPdfSelection naPrawo = doc.getSelection(indeks, p, QPointF(linia.right() - e, y));
    if (naPrawo.isValid() && naPrawo.startIndex() >= 0)
        return naPrawo.startIndex();
    const QPdfSelection naLewo = doc.getSelection(indeks, QPointF(linia.left() + e, y), p);
    if (naLewo.isValid() && naLewo.endIndex() > 0)
        return naLewo.endIndex() - 1;
    return -1;
}
} // namespace

QVector<QRectF> mapaTekstu(QPdfDocument& doc, int strona)
{
    const int indeks = strona - 1;
    if (indeks < 0 || indeks >= doc.pageCount())
        return {};
    const Odbicie o = odbicie(doc, indeks);
    QVector<QRectF> wynik;
    for (const QPolygonF& w : doc.getAllText(indeks).bounds()) {
        const QRectF r = o.zQt(w.boundingRect());
        if (r.width() > 0 && r.height() > 0 && std::isfinite(r.left()) && std::isfinite(r.top()))
            wynik.push_back(r);
    }
    return wynik;
}

bool naTekscie(const QVector<QRectF>& mapa, QPointF punkt, double tolerancja)
{
    return std::any_of(mapa.begin(), mapa.end(), [&](const QRectF& r) {
        return r.adjusted(-tolerancja, -tolerancja, tolerancja, tolerancja).contains(punkt);
    });
}

QPointF dociagnijDoTekstu(const QVector<QRectF>& mapa, QPointF p)
{
    const QRectF* r = najblizsza(mapa, p);
    if (!r)
        return p;
    // Inside the line, a hair from its ends, at mid-height: where a character is found.
    const double e = std::min(0.3, r->width() / 2);
    return {std::clamp(p.x(), r->left() + e, r->right() - e), r->center().y()};
}

ZaznaczenieTekstu zaznaczTekst(QPdfDocument& doc, const ZapytanieTekstu& z, const QVector<QRectF>& mapa)
{
    const int indeks = z.strona - 1;
    if (indeks < 0 || indeks >= doc.pageCount() || mapa.isEmpty())
        return {};
    const Odbicie o = odbicie(doc, indeks);
    switch (z.rodzaj) {
    case ZapytanieTekstu::Rodzaj::Wszystko:
        return zWyboru(doc.getAllText(indeks), z.strona, o);
    case ZapytanieTekstu::Rodzaj::Zakres: {
        const QPointF a = o.naQt(dociagnijDoTekstu(mapa, z.od));
        const QPointF b = o.naQt(dociagnijDoTekstu(mapa, z.doPunktu));
        return zWyboru(doc.getSelection(indeks, a, b), z.strona, o);
    }
    case ZapytanieTekstu::Rodzaj::Slowo: {
        const QRectF* linia = najblizsza(mapa, z.od);
        if (!linia || odleglosc(*linia, z.od) > 1.0)
            return {};
        const QRectF liniaQt(o.naQt(linia->bottomLeft()), o.naQt(linia->topRight()));
        const int i = indeksZnaku(doc, indeks, o.naQt(dociagnijDoTekstu(mapa, z.od)), liniaQt.normalized());
        const QString tekst = doc.getAllText(indeks).text();
        if (i < 0 || i >= tekst.size() || tekst.at(i).isSpace())
            return {};
        int poczatek = i, koniec = i + 1;
        while (poczatek > 0 && !tekst.at(poczatek - 1).isSpace())
            --poczatek;
        while (koniec < tekst.size() && !tekst.at(koniec).isSpace())
            ++koniec;
        return zWyboru(doc.getSelectionAtIndex(indeks, poczatek, koniec - poczatek), z.strona, o);
    }
    }
    return {};
}
