/*
 * Paints the crosshair with the painter's state saved and restored, so callers keep their pen,
 * brush and hints.
 */
#include "app/viewer/celownik.h"

#include <QPainter>

void celownik(QPainter& p, QPointF srodek, QColor kolor, bool aktywny)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Arms run from 3.5 to 11 pixels off the centre when active and from 3 to 8 otherwise, leaving
    // the point itself uncovered.
    const double od = aktywny ? 3.5 : 3.0;
    const double doo = aktywny ? 11.0 : 8.0;
    QColor c = kolor;
    if (!aktywny)
        c.setAlphaF(0.95f);
    p.setPen(QPen(c, aktywny ? 2.6 : 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF dx(1, 0), dy(0, 1);
    p.drawLine(srodek - dx * od, srodek - dx * doo);
    p.drawLine(srodek + dx * od, srodek + dx * doo);
    p.drawLine(srodek - dy * od, srodek - dy * doo);
    p.drawLine(srodek + dy * od, srodek + dy * doo);
    if (aktywny) {
        QColor r = kolor;
        r.setAlphaF(0.55f);
        p.setPen(QPen(r, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(srodek, 13.0, 13.0);
    }
    p.restore();
}
