#pragma once
// Small real PDFs made for the tests with the PDF document library.

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

struct StronaTestowa {
    QRectF media{0, 0, 400, 300};        // y up
    QRectF crop;                         // empty: none
    int rotate = 0;                      // the page's own /Rotate
    QVector<QPointF> znaczniki;          // centres of black 6 x 6 pt squares, user space
    QVector<QPair<QRectF, QString>> linki;  // link rectangles (user space) with URIs
    QString tekst;                       // drawn in Helvetica 12 when not empty
    QPointF pozycjaTekstu{20, 20};       // baseline start of `tekst`, user space
};

QByteArray pdfTestowy(const QVector<StronaTestowa>& strony);
QByteArray pdfStron(int liczba);  // that many plain A4 pages
