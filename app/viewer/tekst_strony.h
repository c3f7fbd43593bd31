#pragma once
// Text on a PDF page as the page view needs it: where the text lines are (for the hit test and
// for snapping a drag to the text) and the selection between two points, of a word or of the
// whole page. Everything is in stored coordinates (PDF user space, y up); Qt PDF's own
// top-left page coordinates never leave this unit.

#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

class QPdfDocument;

struct ZaznaczenieTekstu {
    int strona = 0;           // 1-based; 0 for no selection
    QString tekst;
    QVector<QRectF> obszary;  // rectangles of the selected runs, y up (top() is the lower edge)

    bool pusty() const { return strona <= 0 || obszary.isEmpty(); }
    QRectF granice() const;
    bool zawiera(QPointF punkt) const;
    bool operator==(const ZaznaczenieTekstu&) const = default;
};

struct ZapytanieTekstu {
    enum class Rodzaj { Zakres, Slowo, Wszystko };
    Rodzaj rodzaj = Rodzaj::Zakres;
    int strona = 0;  // 1-based
    QPointF od;      // stored coordinates
    QPointF doPunktu;
    quint64 numer = 0;
};

// The rectangles of the text lines of a page (1-based); empty for a page without text.
QVector<QRectF> mapaTekstu(QPdfDocument& doc, int strona);
// Whether `punkt` lies on a line of `mapa`, with `tolerancja` points of slack around it.
bool naTekscie(const QVector<QRectF>& mapa, QPointF punkt, double tolerancja = 1.0);
// The nearest point inside a line of `mapa` (the point itself when it is on a line).
QPointF dociagnijDoTekstu(const QVector<QRectF>& mapa, QPointF punkt);
// Answers one question about the page's text; `mapa` is that page's mapaTekstu.
ZaznaczenieTekstu zaznaczTekst(QPdfDocument& doc, const ZapytanieTekstu& z, const QVector<QRectF>& mapa);

Q_DECLARE_METATYPE(ZaznaczenieTekstu)
Q_DECLARE_METATYPE(ZapytanieTekstu)
