/*
 * Paints the "PDF with attachments" glyph with QPainter in a 24 x 24 design box that is scaled to
 * the target rectangle. The layers go bottom to top: the coloured sheet, a translucent white fold,
 * two white text lines, then a white paperclip outline drawn from a path built in design units
 * around its own origin. ikona renders the same drawing into a double-resolution pixmap.
 */
#include "app/viewer/ikona_pdf.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// A paperclip as one open wire of three nested straight runs joined by half-turns, drawn along
// the y axis around the origin (design units).
QPainterPath spinacz()
{
    // The wire runs down x = 1.6, turns through a radius-1.6 half-circle below (centre (0, 3.4)),
    // runs up x = -1.6, turns through a radius-2.4 half-circle above (centre (0.8, -4.0)) and
    // comes down x = 3.2. It spans y from -6.4 to 5.0.
    QPainterPath w;
    w.moveTo(1.6, -2.2);
    w.lineTo(1.6, 3.4);
    w.arcTo(QRectF(-1.6, 1.8, 3.2, 3.2), 0, -180);
    w.lineTo(-1.6, -4.0);
    w.arcTo(QRectF(-1.6, -6.4, 4.8, 4.8), 180, -180);
    w.lineTo(3.2, 3.6);
    return w;
}
} // namespace

void IkonaPdfSpinacz::rysuj(QPainter& p, const QRectF& pole, const QColor& kolor)
{
    // The caller's painter gets translated, scaled, rotated and given a new pen, so its state is
    // saved here and restored at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(pole.topLeft());
    // From here on one design unit is pole.width()/24 pixels across, so a 48 x 48 pole draws at
    // twice the design size.
    p.scale(pole.width() / 24.0, pole.height() / 24.0);

    // The sheet: cut top-right corner, the other three rounded with radius 1.6.
    const double r = 1.6;
    QPainterPath arkusz;
    // The outline starts just after the top-left rounding and goes clockwise. The 45° cut runs
    // from (13.4, 2.5) to (18.6, 7.7).
    arkusz.moveTo(3 + r, 2.5);
    arkusz.lineTo(13.4, 2.5);
    arkusz.lineTo(18.6, 7.7);
    arkusz.lineTo(18.6, 21.7 - r);
    arkusz.arcTo(QRectF(18.6 - 2 * r, 21.7 - 2 * r, 2 * r, 2 * r), 0, -90);
    arkusz.lineTo(3 + r, 21.7);
    arkusz.arcTo(QRectF(3, 21.7 - 2 * r, 2 * r, 2 * r), 270, -90);
    arkusz.lineTo(3, 2.5 + r);
    arkusz.arcTo(QRectF(3, 2.5, 2 * r, 2 * r), 180, -90);
    arkusz.closeSubpath();
    p.fillPath(arkusz, kolor);

    // This triangle fills the inside of the cut corner, and 45% white over the sheet colour makes
    // it read as the folded flap.
    QPainterPath zagiecie;
    zagiecie.moveTo(13.4, 2.5);
    zagiecie.lineTo(18.6, 7.7);
    zagiecie.lineTo(13.4, 7.7);
    zagiecie.closeSubpath();
    QColor biel45(255, 255, 255);
    biel45.setAlphaF(0.45f);
    p.fillPath(zagiecie, biel45);

    QColor biel90(255, 255, 255);
    biel90.setAlphaF(0.9f);
    QPen linia(biel90, 1.3, Qt::SolidLine, Qt::RoundCap);
    p.setPen(linia);
    p.drawLine(QPointF(5.4, 12.6), QPointF(10.4, 12.6));
    p.drawLine(QPointF(5.4, 15.8), QPointF(9.0, 15.8));

    // Paperclip, 14 units tall, turned 45° anticlockwise, centred at (15.6, 15.2).
    p.translate(15.6, 15.2);
    p.rotate(-45);
    // The transforms act on points in reverse order: scale first, then rotate, then move, so the
    // clip turns about its own origin. The factor 14/11 brings its height of about 11 units to
    // about 14.
    p.scale(14.0 / 11.0, 14.0 / 11.0);
    p.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(spinacz());
    p.restore();
}

QIcon IkonaPdfSpinacz::ikona(int rozmiar, const QColor& kolor)
{
    // A 24 pixmap holds 48 x 48 pixels. The device pixel ratio of 2 set after painting makes it
    // report 24 logical pixels.
    QPixmap pm(rozmiar * 2, rozmiar * 2);
    pm.fill(Qt::transparent);
    {
        // The painter lives in its own scope, so it has finished with the pixmap before the ratio
        // is changed and the icon is built.
        QPainter p(&pm);
        rysuj(p, QRectF(0, 0, pm.width(), pm.height()), kolor);
    }
    pm.setDevicePixelRatio(2.0);
    return QIcon(pm);
}
