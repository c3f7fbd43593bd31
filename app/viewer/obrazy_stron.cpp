#include "app/viewer/obrazy_stron.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

std::optional<QSize> pikseleObrazuStrony(const QPainter& p, const UkladStrony& u, qint64 maksPikseli)
{
    const QPaintDevice* urzadzenie = p.device();
    // A transform type above TxTranslate means scaling, rotation or shear, and a picture copied
    // pixel for pixel could not match that.
    if (!urzadzenie
        || (urzadzenie->devType() != QInternal::Widget && urzadzenie->devType() != QInternal::Image
            && urzadzenie->devType() != QInternal::Pixmap)
        || p.transform().type() > QTransform::TxTranslate)
        return std::nullopt;
    const double dpr = urzadzenie->devicePixelRatioF();
    // Rounding up keeps a fractional last pixel covered; for example, 595 pt at zoom 1.5 and ratio
    // 2 gives 1785 pixels.
    const double szer = std::ceil(u.szer * u.skala * dpr);
    const double wys = std::ceil(u.wys * u.skala * dpr);
    // These are written as negated comparisons so that NaN sizes are refused as well.
    if (!(szer >= 1) || !(wys >= 1) || !(szer * wys <= double(maksPikseli)))
        return std::nullopt;
    return QSize(static_cast<int>(szer), static_cast<int>(wys));
}

bool tenSamUklad(const UkladStrony& a, const UkladStrony& b)
{
    // Fields are compared exactly, so any change to the zoom, however small, counts as a different
    // picture.
    return a.szer == b.szer && a.wys == b.wys && a.cwierc == b.cwierc && a.skala == b.skala && a.x0 == b.x0
           && a.y0 == b.y0;
}

void rysujZastepczy(QPainter& p, const QRectF& cel, const QImage& obraz)
{
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(cel, obraz);
    p.restore();
}

void RozciagnietyObraz::przygotuj(QSize piksele)
{
    // Grown, never shrunk: a screen a row shorter at the next zoom writes into memory in use.
    if (piksele.isEmpty() || (bufor_.width() >= piksele.width() && bufor_.height() >= piksele.height()))
        return;
    // With room for a screen a little larger (the page's last row, a resize).
    const auto wiecej = [](int a, int b) { return (std::max(a, b) + 63) / 64 * 64; };
    // Sizes are rounded up to multiples of 64; for example, a current width of 1000 and a needed
    // width of 1030 gives (1030+63)/64*64 = 1088.
    bufor_ = QImage(wiecej(bufor_.width(), piksele.width()), wiecej(bufor_.height(), piksele.height()),
                    QImage::Format_ARGB32_Premultiplied);
    bufor_.fill(Qt::transparent);
    // The old pixels are gone, so clearing the key forces the next rysuj to stretch again.
    klucz_ = {};
}

void RozciagnietyObraz::rysuj(QPainter& p, const QImage& obraz, QRect okno, double skalaObrazu, double skala, QRect widac,
                              qreal dpr)
{
    if (widac.isEmpty() || obraz.isNull() || !(skalaObrazu > 0) || !(skala > 0))
        return;
    // The loop below copies 32-bit words directly, so any other format is drawn by the painter
    // instead.
    if (obraz.format() != QImage::Format_ARGB32_Premultiplied) {
        // k turns device pixels at skalaObrazu into logical pixels at skala.
        const double k = skala / skalaObrazu / dpr;
        rysujZastepczy(p, QRectF(okno.x() * k, okno.y() * k, okno.width() * k, okno.height() * k), obraz);
        return;
    }
    const Klucz k{obraz.cacheKey(), okno, skalaObrazu, skala, widac, dpr};
    if (!(k == klucz_)) {
        przygotuj(widac.size());
        // Each pixel on screen takes the source's pixel under its centre.
        const double r = skalaObrazu / skala;
        std::vector<int> kolumny(size_t(widac.width()));
        for (int x = 0; x < widac.width(); ++x) {
            const double s = std::floor((widac.x() + x + 0.5) * r) - okno.x();
            // Columns outside the source are marked -1 and written as transparent.
            kolumny[size_t(x)] = s >= 0 && s < obraz.width() ? int(s) : -1;
        }
        const int w = widac.width();
        // The value -2 matches no row and not -1 either, so the first row is always worked out.
        int poprzedni = -2;
        for (int y = 0; y < widac.height(); ++y) {
            auto* cel = reinterpret_cast<quint32*>(bufor_.scanLine(y));
            const double sy = std::floor((widac.y() + y + 0.5) * r) - okno.y();
            const int wiersz = sy >= 0 && sy < obraz.height() ? int(sy) : -1;
            // When zooming in, several screen rows fall on one source row; they copy the row just
            // written instead of looking up each pixel again.
            if (wiersz == poprzedni) {
                std::memcpy(cel, bufor_.constScanLine(y - 1), size_t(w) * 4);
                continue;
            }
            poprzedni = wiersz;
            if (wiersz < 0) {
                std::memset(cel, 0, size_t(w) * 4);
                continue;
            }
            const auto* zrodlo = reinterpret_cast<const quint32*>(obraz.constScanLine(wiersz));
            for (int x = 0; x < w; ++x) {
                const int c = kolumny[size_t(x)];
                cel[x] = c >= 0 ? zrodlo[c] : 0;
            }
        }
        klucz_ = k;
        ++rozciagniete_;
    }
    // Only the buffer's top-left part of widac's size is drawn, because the buffer may be larger
    // than the screen.
    bufor_.setDevicePixelRatio(dpr);
    p.drawImage(QPointF(widac.topLeft()) / dpr, bufor_, QRectF(QPointF(0, 0), QSizeF(widac.size())));
}

std::optional<QRect> oknoObrazu(QSize strona, QRect widac, qint64 maksStrony, qint64 maksOkna)
{
    const QRect cala(QPoint(0, 0), strona);
    // When the whole page fits within maksStrony, the screen position does not matter.
    if (qint64(strona.width()) * strona.height() <= maksStrony)
        return cala;
    widac = widac.intersected(cala);
    if (widac.isEmpty() || qint64(widac.width()) * widac.height() > maksOkna)
        return std::nullopt;
    // Margins of 0.5, 0.35, 0.245 and so on of the screen are tried each way, eight times. For
    // example, a 1000×800 screen first grows by 500 and 400 on each side, clipped to the page.
    double k = 0.5;
    for (int i = 0; i < 8; ++i, k *= 0.7) {
        const int mx = int(widac.width() * k), my = int(widac.height() * k);
        const QRect o = widac.adjusted(-mx, -my, mx, my).intersected(cala);
        if (qint64(o.width()) * o.height() <= maksOkna)
            return o;
    }
    // No margin fitted, so the screen alone is used; it fits because it was checked above.
    return widac;
}

std::optional<MiejsceObrazu> miejsceObrazu(const QPainter& p, const UkladStrony& u, qreal dpr, const QRectF& widoczne,
                                           qint64 maksStrony, qint64 maksOkna)
{
    // The largest possible budget leaves only the device and transform checks here, because
    // oknoObrazu applies the size limits.
    const std::optional<QSize> strona = pikseleObrazuStrony(p, u, std::numeric_limits<qint64>::max());
    if (!strona)
        return std::nullopt;
    // toAlignedRect rounds outward, so partly covered device pixels are included.
    const QRect widac = QRectF(widoczne.topLeft() * dpr, widoczne.size() * dpr).toAlignedRect();
    const std::optional<QRect> okno = oknoObrazu(*strona, widac, maksStrony, maksOkna);
    if (!okno)
        return std::nullopt;
    return MiejsceObrazu{*strona, widac, *okno};
}

bool gleboko(QRect okno, QRect widac, QSize strona)
{
    // A margin of a quarter of the screen each way, clipped to the page, must lie inside the
    // window.
    const int mx = widac.width() / 4, my = widac.height() / 4;
    const QRect cala(QPoint(0, 0), strona);
    return okno.contains(widac.adjusted(-mx, -my, mx, my).intersected(cala));
}

std::vector<double> uproscObrys(const std::vector<double>& pts, double tolerancja)
{
    const int n = static_cast<int>(pts.size() / 2);
    // Three or fewer points, or a tolerance that is not positive, are returned unchanged.
    if (n <= 3 || !(tolerancja > 0))
        return pts;
    // Split at the corner farthest from the line through the ends, kept, until every stretch
    // lies within the tolerance of its chord.
    std::vector<char> zostaje(size_t(n), 0);
    zostaje[0] = zostaje[size_t(n - 1)] = 1;
    // An explicit stack of stretches is used instead of recursion, so long lines do not deepen the
    // call stack.
    std::vector<std::pair<int, int>> stos{{0, n - 1}};
    const double t2 = tolerancja * tolerancja;
    while (!stos.empty()) {
        const auto [a, b] = stos.back();
        stos.pop_back();
        if (b - a < 2)
            continue;
        const double ax = pts[2 * size_t(a)], ay = pts[2 * size_t(a) + 1];
        const double dx = pts[2 * size_t(b)] - ax, dy = pts[2 * size_t(b) + 1] - ay;
        const double d2 = dx * dx + dy * dy;
        double maks = -1;
        int gdzie = a;
        for (int i = a + 1; i < b; ++i) {
            double px = pts[2 * size_t(i)] - ax, py = pts[2 * size_t(i) + 1] - ay;
            // d2 is zero when the ends coincide, as in a closed outline; the distance is then
            // measured to the first point.
            if (d2 > 0) {
                // The projection is clamped so that the distance is to the segment, not to the
                // infinite line.
                const double t = std::clamp((px * dx + py * dy) / d2, 0.0, 1.0);
                px -= t * dx;
                py -= t * dy;
            }
            const double e = px * px + py * py;
            if (e > maks) {
                maks = e;
                gdzie = i;
            }
        }
        // The squared distance is compared with the squared tolerance, which avoids taking a
        // square root.
        if (maks > t2) {
            zostaje[size_t(gdzie)] = 1;
            stos.emplace_back(a, gdzie);
            stos.emplace_back(gdzie, b);
        }
    }
    std::vector<double> w;
    for (int i = 0; i < n; ++i)
        if (zostaje[size_t(i)]) {
            w.push_back(pts[2 * size_t(i)]);
            w.push_back(pts[2 * size_t(i) + 1]);
        }
    return w;
}
