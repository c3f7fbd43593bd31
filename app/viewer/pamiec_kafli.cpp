/*
 * Copies of tile and page-preview images go into two QCaches, keyed by tile id and by page number,
 * that own them; each image costs its size in kilobytes, so the constructor's limits are KB
 * budgets.
 */
#include "app/viewer/pamiec_kafli.h"

#include <algorithm>

PamiecKafli::PamiecKafli(qint64 limitKafliKB, qint64 limitPodgladowKB)
    : kafle_(limitKafliKB), podglady_(limitPodgladowKB)
{
}

void PamiecKafli::wyczysc()
{
    kafle_.clear();
    podglady_.clear();
}

qsizetype PamiecKafli::kosztKB(const QImage& img)
{
    // Never below 1, so a tiny image still counts: 300 bytes costs 1, and 262144 bytes costs 256.
    return std::max<qsizetype>(1, img.sizeInBytes() / 1024);
}

void PamiecKafli::wstawKafel(const KafelId& id, const QImage& img)
{
    kafle_.insert(id, new QImage(img), kosztKB(img));
}

const QImage* PamiecKafli::kafel(const KafelId& id) const
{
    return kafle_.object(id);
}

void PamiecKafli::wstawPodglad(int strona, const QImage& img)
{
    podglady_.insert(strona, new QImage(img), kosztKB(img));
}

const QImage* PamiecKafli::podglad(int strona) const
{
    return podglady_.object(strona);
}
