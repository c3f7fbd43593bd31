#pragma once
// Finished page images kept for the view: tiles and low-resolution previews, each limited by
// the memory it takes and evicted least recently used first.

#include "app/viewer/renderer_kafli.h"

#include <QCache>
#include <QImage>

class PamiecKafli {
public:
    explicit PamiecKafli(qint64 limitKafliKB = 256 * 1024, qint64 limitPodgladowKB = 96 * 1024);

    void wyczysc();
    void wstawKafel(const KafelId& id, const QImage& img);
    const QImage* kafel(const KafelId& id) const;
    bool maKafel(const KafelId& id) const { return kafle_.contains(id); }
    void wstawPodglad(int strona, const QImage& img);
    const QImage* podglad(int strona) const;
    qint64 zajeteKB() const { return kafle_.totalCost() + podglady_.totalCost(); }

private:
    static qsizetype kosztKB(const QImage& img);
    mutable QCache<KafelId, QImage> kafle_;
    mutable QCache<int, QImage> podglady_;
};
