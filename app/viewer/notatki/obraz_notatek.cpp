/*
 * Keeps one page's marks and thumbnails in a transparent image, together with one entry per drawn
 * note in stacking order that records the note's look and the rectangles it may touch. narysuj
 * paints everything and stores the page settings that pasuje and pasujeProczSkali compare later.
 * uaktualnij diffs the current notes against the entries and collects the old and new areas of
 * changed notes. It then repaints just those device-pixel areas or, past a count or area limit,
 * the whole image.
 */
#include "app/viewer/notatki/obraz_notatek.h"

#include "app/viewer/notatki/note_style.h"

#include <QHash>
#include <QPainter>
#include <QRegion>

#include <vector>

ObrazNotatek ObrazNotatek::narysuj(const QList<Note>& notatki, const StronaNotatek& s, const WidokNotatek& w,
                                   QSize piksele, double dpr)
{
    ObrazNotatek o;
    o.dpr_ = dpr;
    o.strona_ = s;
    o.miniatury_ = w.miniatury;
    o.rozmiarMiniaturyPt_ = w.rozmiarMiniaturyPt;
    o.obraz_ = QImage(piksele, QImage::Format_ARGB32_Premultiplied);
    o.obraz_.setDevicePixelRatio(dpr);
    o.rysujWszystko(notatki, w);
    return o;
}

bool ObrazNotatek::pasujeProczSkali(const StronaNotatek& s, const WidokNotatek& w, double dpr) const
{
    const StronaNotatek& m = strona_;
    // This covers everything the image depends on except skala and the pixel size; a null image
    // never matches.
    return !obraz_.isNull() && m.page == s.page && m.cwierciObrotu == s.cwierciObrotu && m.szerPdf == s.szerPdf &&
           m.wysPdf == s.wysPdf && m.x0 == s.x0 && m.y0 == s.y0 && dpr_ == dpr && miniatury_ == w.miniatury &&
           rozmiarMiniaturyPt_ == w.rozmiarMiniaturyPt;
}

bool ObrazNotatek::pasuje(const StronaNotatek& s, const WidokNotatek& w, QSize piksele, double dpr) const
{
    return pasujeProczSkali(s, w, dpr) && strona_.skala == s.skala && obraz_.size() == piksele;
}

ObrazNotatek::Stan ObrazNotatek::stanNotatki(const Note& n, const WidokNotatek& w)
{
    const Thumb* t = miniaturaNotatki(n, w);
    // Any difference in number, position, voice, colour, thumbnail identity or highlight forces
    // the note's area to be repainted. Thumbnail identity is the QImage cacheKey, or 0 when there
    // is none.
    return Stan{n.nr, n.x, n.y, n.audio && !n.audio->isEmpty(), noteColorFor(n).rgba(),
                t ? t->obraz.cacheKey() : qint64(0), w.podswietlona == n.nr};
}

ObrazNotatek::Wpis ObrazNotatek::wpis(const Note& n, int indeks, const WidokNotatek& w) const
{
    return Wpis{n.id, indeks, stanNotatki(n, w), zasiegZnacznika(strona_.naEkran(n.x, n.y)),
                prostokatMiniatury(n, strona_, w)};
}

void ObrazNotatek::rysujWszystko(const QList<Note>& notatki, const WidokNotatek& w)
{
    obraz_.fill(Qt::transparent);
    {
        QPainter q(&obraz_);
        rysujNotatkiStrony(q, notatki, strona_, w);
    }
    wpisy_.clear();
    // Entries are made only for notes on this page and keep list order, which uaktualnij treats as
    // stacking order.
    for (int i = 0; i < notatki.size(); ++i)
        if (notatkaNaStronie(notatki[i], strona_, w))
            wpisy_.push_back(wpis(notatki[i], i, w));
}

void ObrazNotatek::rysujObszar(const QList<Note>& notatki, const WidokNotatek& w, const QList<QRect>& obszary)
{
    QPainter q(&obraz_);
    for (const QRect& d : obszary) {
        // Cleared and clipped in whole device pixels; a single rectangle keeps every picture on
        // the same placement path as when nothing clips it.
        q.setWorldTransform(QTransform::fromScale(1 / dpr_, 1 / dpr_));
        q.setClipRect(d);
        q.setCompositionMode(QPainter::CompositionMode_Source);
        q.fillRect(d, Qt::transparent);
        q.setCompositionMode(QPainter::CompositionMode_SourceOver);
        q.setWorldTransform(QTransform());
        const QRectF l(QPointF(d.topLeft()) / dpr_, QSizeF(d.size()) / dpr_);
        // All thumbnails go first and all marks after, each in stacking order, so marks stay above
        // thumbnails inside the repainted area.
        for (const Wpis& e : wpisy_)
            if (e.miniatura && zasiegMiniatury(*e.miniatura).intersects(l))
                rysujMiniatureNotatki(q, notatki[e.indeks], *e.miniatura, strona_, w);
        for (const Wpis& e : wpisy_)
            if (e.znacznik.intersects(l))
                rysujZnacznikNotatki(q, notatki[e.indeks], strona_, w);
    }
}

ObrazNotatek::Zmiana ObrazNotatek::uaktualnij(const QList<Note>& notatki, const WidokNotatek& w)
{
    if (obraz_.isNull())
        return Zmiana::zadna;
    // A note is kept when it looks the same and stays above every note kept before it; every
    // other note, old or new, marks its area for repainting.
    QList<Wpis> nowe;
    nowe.reserve(wpisy_.size() + 1);
    // zachowany flags the old entries that are reused; poId maps id to old index and is built only
    // when the quick check in znajdz fails.
    std::vector<char> zachowany(size_t(wpisy_.size()), 0);
    std::optional<QHash<int64_t, int>> poId;
    QList<QRectF> brudne;
    int zmian = 0;
    int ostatni = -1;
    auto znajdz = [&](int64_t id) {
        // With an unchanged order, the next kept entry is the one right after the last kept, so no
        // map is needed.
        if (ostatni + 1 < wpisy_.size() && wpisy_[ostatni + 1].id == id)
            return ostatni + 1;
        if (!poId) {
            poId.emplace();
            poId->reserve(wpisy_.size());
            for (int i = 0; i < wpisy_.size(); ++i)
                poId->insert(wpisy_[i].id, i);
        }
        return poId->value(id, -1);
    };
    for (int i = 0; i < notatki.size(); ++i) {
        const Note& n = notatki[i];
        if (!notatkaNaStronie(n, strona_, w))
            continue;
        const int k = znajdz(n.id);
        // k > ostatni rejects new notes (k = -1) and any note that moved below an already kept
        // one; zachowany rejects a second note with the same id. Example: old A,B,C now B,A,C
        // unchanged keeps B, repaints A, keeps C, and then counts the old A as removed, so zmian
        // is 2.
        if (k > ostatni && !zachowany[size_t(k)] && wpisy_[k].stan == stanNotatki(n, w)) {
            zachowany[size_t(k)] = 1;
            ostatni = k;
            Wpis e = wpisy_[k];
            e.indeks = i;
            nowe.push_back(e);
            continue;
        }
        Wpis e = wpis(n, i, w);
        brudne << e.znacznik;
        if (e.miniatura)
            brudne << zasiegMiniatury(*e.miniatura);
        nowe.push_back(std::move(e));
        ++zmian;
    }
    for (int k = 0; k < wpisy_.size(); ++k)
        if (!zachowany[size_t(k)]) {
            brudne << wpisy_[k].znacznik;
            if (wpisy_[k].miniatura)
                brudne << zasiegMiniatury(*wpisy_[k].miniatura);
            ++zmian;
        }
    // wpisy_ is replaced even when nothing is dirty, so indeks follows the current list.
    wpisy_ = std::move(nowe);
    if (brudne.isEmpty())
        return Zmiana::zadna;
    if (zmian > kMaksZmian) {
        rysujWszystko(notatki, w);
        return Zmiana::pelna;
    }
    const QRect calosc = obraz_.rect();
    QRegion obszar;
    for (const QRectF& r : brudne)
        obszar += QRectF(r.topLeft() * dpr_, r.size() * dpr_).toAlignedRect().intersected(calosc);
    qint64 pole = 0;
    for (const QRect& r : obszar)
        pole += qint64(r.width()) * r.height();
    // Example: on a 1000x800 image, more than 400000 dirty pixels redraw everything instead.
    if (pole * 2 > qint64(calosc.width()) * calosc.height()) {
        rysujWszystko(notatki, w);
        return Zmiana::pelna;
    }
    rysujObszar(notatki, w, QList<QRect>(obszar.begin(), obszar.end()));
    return Zmiana::czesciowa;
}
