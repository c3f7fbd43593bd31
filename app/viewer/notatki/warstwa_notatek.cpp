#include "app/viewer/notatki/warstwa_notatek.h"

#include "app/viewer/notatki/lista_notatek.h"
#include "app/viewer/notatki/note_style.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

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

namespace {

// Everything the page's marks and thumbnails depend on; a different value means a new picture.
size_t podpisStrony(const QList<Note>& lista, int strona, const UkladStrony& u, const WidokNotatek& w, double dpr)
{
    size_t h = qHashMulti(0, strona, u.szer, u.wys, u.cwierc, u.skala, u.x0, u.y0, dpr, w.miniatury,
                          w.rozmiarMiniaturyPt, w.podswietlona.value_or(-1), w.podswietlona.has_value());
    for (const Note& n : lista) {
        if (n.page != strona)
            continue;
        const bool widoczna = !w.widoczna || w.widoczna(n);
        const Thumb* t = w.miniatury && w.cache && maZdjecie(n) ? w.cache->thumb(*n.photo) : nullptr;
        h = qHashMulti(h, n.id, n.nr, n.x, n.y, widoczna, maNagranie(n), noteRgbFor(n),
                       t ? t->obraz.cacheKey() : qint64(0));
    }
    return h;
}

} // namespace

void WarstwaNotatek::rysuj(QPainter& p, int strona, const UkladStrony& uklad)
{
    const QList<Note>* lista = notatki ? notatki() : nullptr;
    if (lista && !lista->isEmpty()) {
        const WidokNotatek w = widok ? widok() : WidokNotatek{};
        const StronaNotatek s = stronaNotatek(strona, uklad);
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QSize piksele(int(std::ceil(uklad.szer * uklad.skala * dpr)), int(std::ceil(uklad.wys * uklad.skala * dpr)));
        const bool doObrazu = p.transform().type() <= QTransform::TxTranslate && !piksele.isEmpty() &&
                              qint64(piksele.width()) * piksele.height() <= kMaksPikseliObrazu;
        if (!doObrazu) {
            rysujNotatkiStrony(p, *lista, s, w);
        } else {
            ++klatka_;
            Obraz& o = obrazy_[strona];
            const size_t podpis = podpisStrony(*lista, strona, uklad, w, dpr);
            if (o.obraz.isNull() || o.podpis != podpis) {
                o.obraz = QImage(piksele, QImage::Format_ARGB32_Premultiplied);
                o.obraz.setDevicePixelRatio(dpr);
                o.obraz.fill(Qt::transparent);
                QPainter q(&o.obraz);
                rysujNotatkiStrony(q, *lista, s, w);
                o.podpis = podpis;
            }
            o.uzyty = klatka_;
            p.drawImage(QPointF(0, 0), o.obraz);
            // Pictures of the pages drawn longest ago are let go once together they grow large.
            for (;;) {
                qint64 razem = 0;
                auto najstarszy = obrazy_.end();
                for (auto it = obrazy_.begin(); it != obrazy_.end(); ++it) {
                    razem += qint64(it->obraz.width()) * it->obraz.height();
                    if (it.key() != strona && (najstarszy == obrazy_.end() || it->uzyty < najstarszy->uzyty))
                        najstarszy = it;
                }
                if (razem <= kMaksPikseliObrazu || najstarszy == obrazy_.end())
                    break;
                obrazy_.erase(najstarszy);
            }
        }
    }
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
