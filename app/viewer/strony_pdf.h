#pragma once
// What the page view needs to know of each page before drawing it: the visible box in user
// space, the rotation as shown and the links; read with the PDF document library.

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include "app/viewer/uklad_strony.h"

struct LinkPdf {
    QRectF obszar;   // in user space (y up), normalised
    QString uri;
};

struct StronaPdf {
    QRectF pudelko;  // the visible box (crop box inside the media box), user space, y up
    int cwierc = 0;  // the page's own rotation, quarter turns clockwise
    QVector<LinkPdf> linki;

    // Size as shown, in points.
    QSizeF rozmiar() const;
    // The page's layout at `skala` target units per point.
    UkladStrony uklad(double skala) const;
};

// Every page of `pdf`; throws std::exception when the structure cannot be read at all.
QVector<StronaPdf> czytajStronyPdf(const QByteArray& pdf);

// What the page view asks of a file's structure before the renderer gets it, from one reading:
// whether it lacks a document catalog (judged as bezKataloguDokumentu judges) and, when it does
// not, every page as czytajStronyPdf reads them (none when the structure cannot be read).
struct StrukturaPdf {
    bool bezKatalogu = false;
    QVector<StronaPdf> strony;
};
StrukturaPdf czytajStrukturePdf(const QByteArray& pdf);
