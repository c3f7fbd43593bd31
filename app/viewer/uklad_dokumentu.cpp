/*
 * Stacks page sizes given in points into one vertical layout at a zoom: ustaw stores the sizes and
 * the widest width, ustawSkale recomputes every page's top, and each query derives rectangles from
 * those tops. The queries rely on gory_ matching the current sizes and scale, so sizes are changed
 * only through ustaw.
 */
#include "app/viewer/uklad_dokumentu.h"

#include <algorithm>

void UkladDokumentu::ustaw(QVector<QSizeF> rozmiaryPt, double skala)
{
    rozmiary_ = std::move(rozmiaryPt);
    szerMax_ = 0;
    for (const QSizeF& r : rozmiary_)
        szerMax_ = std::max(szerMax_, r.width());
    ustawSkale(skala);
}

void UkladDokumentu::ustawSkale(double skala)
{
    // A scale that is not positive falls back to 1.0. Tops add height plus margin; e.g. heights
    // 100 and 200 at scale 2 give tops 8 and 216.
    skala_ = skala > 0 ? skala : 1.0;
    gory_.resize(rozmiary_.size());
    double y = kMargines;
    for (int i = 0; i < rozmiary_.size(); ++i) {
        gory_[i] = y;
        y += rozmiary_[i].height() * skala_ + kMargines;
    }
}

QRectF UkladDokumentu::prostokat(int indeks) const
{
    if (indeks < 0 || indeks >= rozmiary_.size())
        return {};
    const QSizeF r = rozmiary_[indeks] * skala_;
    // The layout is as wide as the widest page plus two margins, with each page centred; e.g.
    // widest 600 pt, page 400 pt at scale 1 gives x = (616 - 400) / 2 = 108.
    const double szer = szerMax_ * skala_ + 2 * kMargines;
    return QRectF((szer - r.width()) / 2, gory_[indeks], r.width(), r.height());
}

QSizeF UkladDokumentu::rozmiarCalosci() const
{
    if (rozmiary_.isEmpty())
        return {};
    const QRectF ostatnia = prostokat(liczbaStron() - 1);
    return {szerMax_ * skala_ + 2 * kMargines, ostatnia.bottom() + kMargines};
}

std::optional<int> UkladDokumentu::stronaW(QPointF p) const
{
    // Pages are sorted by their top edge; the candidate is the last one starting above p.
    auto it = std::upper_bound(gory_.cbegin(), gory_.cend(), p.y());
    if (it == gory_.cbegin())
        return std::nullopt;
    const int i = static_cast<int>(it - gory_.cbegin()) - 1;
    if (prostokat(i).contains(p))
        return i;
    return std::nullopt;
}

QVector<int> UkladDokumentu::widoczne(const QRectF& w) const
{
    QVector<int> wynik;
    auto it = std::upper_bound(gory_.cbegin(), gory_.cend(), w.top());
    // Starts at the last page whose top is at or above the rectangle's top, or at page 0, and
    // stops at the first page starting below its bottom.
    int i = std::max(0, static_cast<int>(it - gory_.cbegin()) - 1);
    for (; i < rozmiary_.size(); ++i) {
        const QRectF r = prostokat(i);
        if (r.top() > w.bottom())
            break;
        if (r.intersects(w))
            wynik.push_back(i);
    }
    return wynik;
}

int UkladDokumentu::najbardziejWidoczna(const QRectF& w) const
{
    int najlepsza = -1;
    double pole = 0;
    for (int i : widoczne(w)) {
        const QRectF c = prostokat(i).intersected(w);
        const double a = c.width() * c.height();
        // Only a strictly larger area wins, so a tie keeps the earlier page and a page that only
        // touches the rectangle never counts.
        if (a > pole) {
            pole = a;
            najlepsza = i;
        }
    }
    return najlepsza;
}

double UkladDokumentu::skalaDoSzerokosci(int indeks, double szerokoscWidoku) const
{
    const QSizeF r = rozmiarPt(indeks);
    // A page of zero width, including an index out of range, or a view no wider than the margins
    // keeps the current scale; e.g. a view of 616 with a 600 pt page gives 1.0.
    if (r.width() <= 0 || szerokoscWidoku <= 2 * kMargines)
        return skala_;
    return (szerokoscWidoku - 2 * kMargines) / r.width();
}
