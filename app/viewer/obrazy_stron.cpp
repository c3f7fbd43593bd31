#include "app/viewer/obrazy_stron.h"

#include <QPaintDevice>

#include <cmath>

std::optional<QSize> pikseleObrazuStrony(const QPainter& p, const UkladStrony& u, qint64 maksPikseli)
{
    const QPaintDevice* urzadzenie = p.device();
    if (!urzadzenie
        || (urzadzenie->devType() != QInternal::Widget && urzadzenie->devType() != QInternal::Image
            && urzadzenie->devType() != QInternal::Pixmap)
        || p.transform().type() > QTransform::TxTranslate)
        return std::nullopt;
    const double dpr = urzadzenie->devicePixelRatioF();
    const double szer = std::ceil(u.szer * u.skala * dpr);
    const double wys = std::ceil(u.wys * u.skala * dpr);
    if (!(szer >= 1) || !(wys >= 1) || !(szer * wys <= double(maksPikseli)))
        return std::nullopt;
    return QSize(static_cast<int>(szer), static_cast<int>(wys));
}

bool tenSamUklad(const UkladStrony& a, const UkladStrony& b)
{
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
