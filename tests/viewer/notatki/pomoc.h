#pragma once
// Helpers of the notes tests: notes built in one line, real JPEGs written by Qt, an EXIF
// orientation tag put in front of them, and waiting for queued channel answers.

#include "app/model/rekordy.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>

#include <functional>
#include <optional>

inline Note notatka(int64_t nr, int page = 1, const QString& text = {}, std::optional<QString> photo = {},
                    std::optional<QString> audio = {}, std::optional<QString> wideo = {})
{
    Note n;
    n.id = 1700000000000 + nr;
    n.nr = nr;
    n.page = page;
    n.text = text;
    n.photo = std::move(photo);
    n.audio = std::move(audio);
    n.wideo = std::move(wideo);
    return n;
}

// A picture with the left half red and the right half blue, so turns can be told apart.
inline QImage dwukolorowy(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return img;
}

inline QByteArray jpeg(const QImage& img, int jakosc = 95)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setQuality(jakosc);
    w.write(img);
    return b;
}

// The JPEG with an EXIF segment holding only the orientation tag (6: turn 90° clockwise to view).
inline QByteArray zOrientacja(const QByteArray& jpg, quint16 orientacja)
{
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);                 // Orientation, SHORT, 1
    tiff += char(orientacja >> 8);
    tiff += char(orientacja & 0xFF);
    tiff += QByteArray("\0\0", 2);
    tiff += QByteArray("\0\0\0\0", 4);                                 // no next IFD
    const QByteArray dane = QByteArray("Exif\0\0", 6) + tiff;
    const int dl = int(dane.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1 += char(dl >> 8);
    app1 += char(dl & 0xFF);
    app1 += dane;
    return jpg.left(2) + app1 + jpg.mid(2);
}

// Runs the event loop until the condition holds or 5 s pass.
inline bool czekajNa(const std::function<bool()>& warunek, int ms = 5000)
{
    QDeadlineTimer t(ms);
    while (!warunek() && !t.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return warunek();
}
