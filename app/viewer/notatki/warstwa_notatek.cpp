#include "app/viewer/notatki/warstwa_notatek.h"

#include <QPainter>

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
    const QList<Note>* lista = notatki ? notatki() : nullptr;
    if (lista && !lista->isEmpty())
        rysujNotatkiStrony(p, *lista, stronaNotatek(strona, uklad), widok ? widok() : WidokNotatek{});
    if (marker) {
        if (const auto m = marker(); m && m->page == strona)
            rysujPinezke(p, uklad.naEkran(QPointF(m->x, m->y)));
    }
}

std::optional<WarstwaNotatek::Cel> WarstwaNotatek::cel(int strona, const UkladStrony& uklad, QPointF punkt) const
{
    if (marker) {
        if (const auto m = marker(); m && m->page == strona && polePinezki(uklad.naEkran(QPointF(m->x, m->y))).contains(punkt))
            return Cel{Cel::Co::pinezka, -1};
    }
    const QList<Note>* lista = notatki ? notatki() : nullptr;
    if (!lista)
        return std::nullopt;
    const auto t = trafienieNaStronie(*lista, stronaNotatek(strona, uklad), widok ? widok() : WidokNotatek{}, punkt);
    if (!t)
        return std::nullopt;
    return Cel{t->co == Trafienie::Co::znacznik ? Cel::Co::znacznik : Cel::Co::miniatura, t->indeks};
}
