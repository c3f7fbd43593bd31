/*
 * Paints one page's notes layer and answers taps on it. When pikseleObrazuStrony gives no size,
 * rysuj paints the marks straight onto the painter. Otherwise it keeps one picture per page in
 * obrazy_. A matching picture is reused. One that differs only in zoom is shown scaled while zamow
 * hands a sharp redraw to the worker in tlo_. Anything else is drawn anew on the spot. przyjmij
 * stores the worker's result, unless the page is already sharp at the zoom recorded in
 * chcianaSkala_, and calls odswiez so the owner paints again.
 */
#include "app/viewer/notatki/warstwa_notatek.h"

#include "app/viewer/obrazy_stron.h"

#include <QPaintDevice>
#include <QPainter>

// The lambdas capture the layout by value, so the mapping stays valid on the worker thread and
// after the view's layout changes.
StronaNotatek stronaNotatek(int strona, const UkladStrony& uklad)
{
    StronaNotatek s;
    s.page = strona;
    s.cwierciObrotu = uklad.cwierc;
    s.szerPdf = uklad.szerPdf();
    s.wysPdf = uklad.wysPdf();
    s.skala = uklad.skala;
    s.x0 = uklad.x0;
    s.y0 = uklad.y0;
    s.naEkran = [uklad](double x, double y) { return uklad.naEkran(QPointF(x, y)); };
    s.prostokatNaEkran = [uklad](const QRectF& r) { return uklad.prostokatNaEkran(r); };
    return s;
}

void WarstwaNotatek::rysuj(QPainter& p, int strona, const UkladStrony& uklad)
{
    // Either callback may be unset; with no list, or an empty one, only the pending pin can be
    // drawn.
    const QList<Note>* lista = notatki ? notatki() : nullptr;
    if (lista && !lista->isEmpty()) {
        const WidokNotatek w = widok ? widok() : WidokNotatek{};
        const StronaNotatek s = stronaNotatek(strona, uklad);
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // With no picture size, marks are painted straight onto the painter each frame and nothing
        // is cached for this page.
        const std::optional<QSize> doObrazu = pikseleObrazuStrony(p, uklad, kMaksPikseliObrazu);
        if (!doObrazu) {
            rysujNotatkiStrony(p, *lista, s, w);
        } else {
            const QSize piksele = *doObrazu;
            // klatka_ counts picture-backed paints. Each picture's uzyty is stamped from it, and
            // ograniczObrazy gets the pixel limit after each change.
            ++klatka_;
            // Recording the wanted zoom before any request lets przyjmij decide later whether a
            // worker's late result is still needed.
            chcianaSkala_.insert(strona, uklad.skala);
            auto it = obrazy_.find(strona);
            if (it != obrazy_.end() && it->obraz.pasuje(s, w, piksele, dpr)) {
                it->obraz.uaktualnij(*lista, w);
                p.drawImage(QPointF(0, 0), it->obraz.obraz());
            } else if (it != obrazy_.end() && it->obraz.pasujeProczSkali(s, w, dpr)) {
                // A new zoom: the picture of the old one stands in, scaled like the tiles' preview.
                it->obraz.uaktualnij(*lista, w);
                rysujZastepczy(p, QRectF(0, 0, uklad.szer * uklad.skala, uklad.wys * uklad.skala), it->obraz.obraz());
                zamow(strona, *lista, s, w, piksele, dpr);
            } else {
                // With no picture, or one made for another mapping, view or pixel ratio, the page
                // is drawn synchronously on this thread.
                it = obrazy_.insert(strona, Obraz{ObrazNotatek::narysuj(*lista, s, w, piksele, dpr), 0});
                p.drawImage(QPointF(0, 0), it->obraz.obraz());
            }
            it->uzyty = klatka_;
            ograniczObrazy(obrazy_, strona, kMaksPikseliObrazu);
        }
    }
    // The pin is painted last, on top of the notes, even when the list is missing or empty.
    if (marker) {
        if (const auto m = marker(); m && m->page == strona)
            rysujPinezke(p, uklad.naEkran(QPointF(m->x, m->y)));
    }
}

void WarstwaNotatek::zamow(int strona, const QList<Note>& lista, const StronaNotatek& s, const WidokNotatek& w,
                           QSize piksele, double dpr)
{
    // One picture at a time; the paint after it arrives asks for the zoom wanted by then.
    if (tlo_.pracuje())
        return;
    // The worker reads its own copies: the list and the thumbnails are shared until the UI
    // thread changes them, and the page mapping holds the layout by value.
    QHash<QString, Thumb> zdjecia = w.cache ? w.cache->wszystkie() : QHash<QString, Thumb>{};
    // Clearing cache makes the worker use the zdjecia copy, because miniaturaNotatki looks in
    // zdjecia before cache.
    WidokNotatek kopia = w;
    kopia.cache = nullptr;
    tlo_.zlec(
        [lista, s, kopia, zdjecia = std::move(zdjecia), piksele, dpr]() mutable {
            // This points into the lambda's own captured hash, which lives for the whole call.
            kopia.zdjecia = &zdjecia;
            return ObrazNotatek::narysuj(lista, s, kopia, piksele, dpr);
        },
        [this, strona](ObrazNotatek&& wynik) { przyjmij(strona, std::move(wynik)); });
}

void WarstwaNotatek::przyjmij(int strona, ObrazNotatek&& wynik)
{
    // A page already sharp at the zoom wanted now keeps its picture.
    auto it = obrazy_.find(strona);
    // A page never painted gets -1 from value(), which matches no picture, so the result is
    // stored. Example: the picture is at 2.0 and 2.0 is still wanted, so a late 1.5 result is
    // dropped.
    const bool ostry = it != obrazy_.end() && it->obraz.skala() == chcianaSkala_.value(strona, -1);
    if (!ostry) {
        if (it == obrazy_.end())
            it = obrazy_.insert(strona, Obraz{});
        it->obraz = std::move(wynik);
        it->uzyty = ++klatka_;
        ograniczObrazy(obrazy_, strona, kMaksPikseliObrazu);
    }
    if (odswiez)
        odswiez();
}

void WarstwaNotatek::czekaj() { tlo_.czekaj(); }

std::optional<WarstwaNotatek::Cel> WarstwaNotatek::cel(int strona, const UkladStrony& uklad, QPointF punkt) const
{
    if (marker) {
        // The pin is tested first, so a tap on it wins over any mark lying underneath.
        if (const auto m = marker(); m && m->page == strona && polePinezki(uklad.naEkran(QPointF(m->x, m->y))).contains(punkt))
            return Cel{Cel::Co::pinezka, -1};
    }
    const QList<Note>* lista = notatki ? notatki() : nullptr;
    if (!lista)
        return std::nullopt;
    const auto t = trafienieNaStronie(*lista, stronaNotatek(strona, uklad), widok ? widok() : WidokNotatek{}, punkt);
    if (!t)
        return std::nullopt;
    // trafienieNaStronie checks marks before thumbnails, later notes in the list first. The index
    // refers to the list as it was read here.
    return Cel{t->co == Trafienie::Co::znacznik ? Cel::Co::znacznik : Cel::Co::miniatura, t->indeks};
}
