/*
 * Works out where the page view should scroll, and at what zoom, to centre a room; nothing is
 * returned for an outline without corners, for a 1-based page outside rozmiaryStron, or, when the
 * zoom is kept, for a room already on screen.
 */
#include "app/rooms/skok_pomieszczenia.h"

#include "app/viewer/uklad_dokumentu.h"
#include "app/viewer/zoom_edycji.h"

std::optional<CelSkoku> celSkoku(const Wspolrzedne& pts, int strona, const WidokDoSkoku& w, bool zachowajZoom)
{
    const int n = liczbaWierzcholkow(pts);
    if (n == 0 || strona < 1 || strona > w.rozmiaryStron.size())
        return std::nullopt;
    UkladDokumentu teraz;
    teraz.ustaw(w.rozmiaryStron, w.zoom);
    const double f = teraz.skalaDoSzerokosci(strona - 1, w.rozmiar.width());
    double zoom = 2 * f;
    if (zachowajZoom) {
        const QPointF przesuniecie = teraz.prostokat(strona - 1).topLeft() - w.pozycja;
        QVector<QPointF> naEkranie;
        for (int i = 0; i < n; ++i)
            naEkranie.append(w.ukladStrony.naEkran({pts[2 * i], pts[2 * i + 1]}) + przesuniecie);
        if (obrysNaEkranie(naEkranie, w.rozmiar))
            return std::nullopt;
        zoom = zoomWejsciaEdycji(f, w.zoom);
    }
    // The plain average of the corners, not the centroid: a crossed outline still has one.
    double sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx += pts[2 * i];
        sy += pts[2 * i + 1];
    }
    UkladDokumentu cel;
    cel.ustaw(w.rozmiaryStron, zoom);
    UkladStrony u = w.ukladStrony;
    u.skala = zoom;
    const QPointF punkt = cel.prostokat(strona - 1).topLeft() + u.naEkran({sx / n, sy / n});
    // The average corner is mapped with the page's layout at the target zoom, then half the
    // visible size is taken off: in an 800×600 view, a centre at (300, 2400) gives a top-left of
    // (-100, 2100).
    return CelSkoku{punkt - QPointF(w.rozmiar.width() / 2, w.rozmiar.height() / 2), zoom};
}
