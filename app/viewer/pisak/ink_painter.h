#pragma once
// The ink layer of a page: strokes with their glow and name labels, the stroke in progress with
// its vertices and rubber band, the vertex handles of a line in point edit and one length
// bubble. Paths are kept between frames in stored coordinates; a frame only maps them.

#include "app/viewer/pisak/pisak.h"
#include "app/viewer/obrazy_stron.h"
#include "app/viewer/tryby.h"
#include "app/viewer/warstwa_strony.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QHash>
#include <QPainterPath>
#include <QRectF>

class InkPainter : public WarstwaStrony {
public:
    InkPainter(const PlanPisaka& plan, const Pisak& pisak, const TrybyWidoku& tryby, const SkalaZOdcinka* skala = nullptr)
        : plan_(plan), pisak_(pisak), tryby_(tryby), skala_(skala)
    {
    }

    void rysuj(QPainter& p, int strona, const UkladStrony& uklad) override;

    static double szerokoscPx(double szerokosc, double skala);
    // The dashes of the rubber band from `a` to `b` (screen pixels): 5 long every 9, the last
    // cut at the end; none under half a pixel.
    static QVector<QLineF> kreskiGumki(QPointF a, QPointF b);

    // Boxes placed by the rules of labels and bubbles, for a text of `rozmiar` near `punkt`
    // on an overlay of `obszar`.
    static QRectF pudelkoEtykiety(QSizeF tekst, QPointF punkt, QSizeF obszar);
    static QRectF pudelkoDymka(QSizeF tekst, QPointF punkt, QSizeF obszar);

private:
    struct Sciezka {
        const double* dane = nullptr;
        size_t rozmiar = 0;
        PunktyKreski kopia;
        QPainterPath sciezka;  // stored coordinates
        QRectF granice;
    };
    const Sciezka& sciezka(const Stroke& s, const PunktyKreski& pts);
    void rysujKreske(QPainter& p, const Stroke& s, const PunktyKreski& pts, const QTransform& t, double skala,
                     bool podswietlona);
    // The page's strokes with their labels, those outside `widacPdf` passed over.
    void rysujKreski(QPainter& p, int strona, const QList<Stroke>& kreski, const UkladStrony& uklad,
                     const QRectF& widacPdf);
    // True when a stroke of the page is drawn otherwise than as stored (highlighted, in edit).
    bool zmiennaNaStronie(int strona) const;

    // A page's strokes are kept as one picture while neither they nor the view change, so that
    // pans and redraws for other layers only copy it. The list painted is held: any change of
    // the plan's list then moves it to another block, which tells the picture is stale.
    struct KluczKresek {
        QList<Stroke> kreski;
        QFont czcionka;
        bool operator==(const KluczKresek& o) const
        {
            return kreski.constData() == o.kreski.constData() && kreski.size() == o.kreski.size()
                   && czcionka == o.czcionka;
        }
    };
    ObrazyStron<KluczKresek> obrazy_;

    const PlanPisaka& plan_;
    const Pisak& pisak_;
    const TrybyWidoku& tryby_;
    const SkalaZOdcinka* skala_;
    QHash<int64_t, Sciezka> pamiec_;
};

QColor kolorArgb(qint64 argb);
// The affine map from stored coordinates to the page as shown.
QTransform przeksztalcenie(const UkladStrony& u);
