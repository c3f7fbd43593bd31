/*
 * Picks the main window's place from the screens' available areas and an optional remembered
 * place. wEkranie first shrinks a rectangle to a screen's size, then shifts it back inside that
 * screen.
 */
#include "runner/geometria_okna.h"

#include <algorithm>

namespace runner {

namespace {
// What a usual window frame adds around the client area (title bar and borders).
constexpr int kRamkaPoziomo = 20;
constexpr int kRamkaPionowo = 50;
constexpr QPoint kOdsuniecie{10, 10};

QRect wEkranie(QRect r, const QRect& ekran)
{
    r.setSize(r.size().boundedTo(ekran.size()));
    // The upper bound is right()+1-width because QRect::right() is left+width-1. On a screen
    // spanning 0..1919, a width of 800 lets left reach 1120. The width was bounded first, so the
    // bounds never cross.
    r.moveLeft(std::clamp(r.left(), ekran.left(), ekran.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), ekran.top(), ekran.bottom() + 1 - r.height()));
    return r;
}
} // namespace

MiejsceOkna miejsceOkna(const QList<QRect>& ekrany, const std::optional<MiejsceOkna>& zapamietane)
{
    if (zapamietane && zapamietane->geometria.isValid()) {
        for (const QRect& ekran : ekrany) {
            if (ekran.contains(zapamietane->geometria.center()))
                return {wEkranie(zapamietane->geometria, ekran), zapamietane->naCalyEkran};
        }
    }
    const QRect glowny = ekrany.isEmpty() ? QRect(QPoint(0, 0), kRozmiarOkna * 2) : ekrany.front();
    const QSize potrzeba = kRozmiarOkna + QSize(kOdsuniecie.x() + kRamkaPoziomo, kOdsuniecie.y() + kRamkaPionowo);
    if (glowny.width() >= potrzeba.width() && glowny.height() >= potrzeba.height())
        return {QRect(glowny.topLeft() + kOdsuniecie, kRozmiarOkna), false};
    return {glowny, true};
}

} // namespace runner
