#include "app/viewer/pisak/ink_painter.h"

#include "app/viewer/celownik.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

QColor kolorArgb(qint64 argb)
{
    return QColor::fromRgba(static_cast<QRgb>(static_cast<quint32>(argb)));
}

QTransform przeksztalcenie(const UkladStrony& u)
{
    const QPointF o = u.naEkran({0, 0});
    const QPointF ex = u.naEkran({1, 0}) - o;
    const QPointF ey = u.naEkran({0, 1}) - o;
    return QTransform(ex.x(), ex.y(), ey.x(), ey.y(), o.x(), o.y());
}

double InkPainter::szerokoscPx(double szerokosc, double skala)
{
    const double w = szerokosc * skala;
    return std::isfinite(w) ? std::clamp(w, 0.4, 40.0) : 0.4;
}

QVector<QLineF> InkPainter::kreskiGumki(QPointF a, QPointF b)
{
    QVector<QLineF> w;
    const QPointF d = b - a;
    const double dl = std::hypot(d.x(), d.y());
    if (!(dl >= 0.5) || !std::isfinite(dl))
        return w;
    const QPointF j = d / dl;
    for (double t = 0; t < dl && w.size() < 100000; t += 9)
        w.append(QLineF(a + j * t, a + j * std::min(t + 5, dl)));
    return w;
}

QRectF InkPainter::pudelkoEtykiety(QSizeF tekst, QPointF punkt, QSizeF obszar)
{
    const double szer = tekst.width() + 8;
    const double wys = tekst.height() + 4;
    double x = punkt.x() - szer / 2;
    x = std::max(0.0, std::min(x, obszar.width() - szer));
    double y = punkt.y() - 6 - wys;
    if (y < 0)
        y = punkt.y() + 6;
    return {x, y, szer, wys};
}

QRectF InkPainter::pudelkoDymka(QSizeF tekst, QPointF punkt, QSizeF obszar)
{
    const double szer = tekst.width() + 14;
    const double wys = tekst.height() + 8;
    double x = punkt.x() + 14;
    if (x + szer > obszar.width())
        x = punkt.x() - 14 - szer;
    x = std::max(0.0, x);
    double y = punkt.y() - 12 - wys;
    if (y < 0)
        y = punkt.y() + 14;
    y = std::min(y, obszar.height() - wys);
    return {x, y, szer, wys};
}

const InkPainter::Sciezka& InkPainter::sciezka(const Stroke& s, const PunktyKreski& pts)
{
    Sciezka& c = pamiec_[s.id];
    const bool tenSam = c.dane == pts.data() && c.rozmiar == pts.size();
    if (tenSam && c.kopia.size() == pts.size())
        return c;
    if (c.kopia.size() == pts.size() && !pts.empty() && std::memcmp(c.kopia.data(), pts.data(), pts.size() * sizeof(double)) == 0) {
        // The same points in another copy of the list.
        c.dane = pts.data();
        return c;
    }
    c.dane = pts.data();
    c.rozmiar = pts.size();
    c.kopia = pts;
    c.sciezka = QPainterPath();
    const int n = liczbaPunktow(pts);
    if (n > 0) {
        c.sciezka.moveTo(punktKreski(pts, 0));
        for (int i = 1; i < n; ++i)
            c.sciezka.lineTo(punktKreski(pts, i));
    }
    c.granice = c.sciezka.boundingRect();
    return c;
}

void InkPainter::rysujKreske(QPainter& p, const Stroke& s, const PunktyKreski& pts, const QTransform& t, double skala,
                             bool podswietlona)
{
    const int n = liczbaPunktow(pts);
    const double w = szerokoscPx(s.width, skala);
    const QColor kolor = kolorArgb(s.color);
    if (n == 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(kolor);
        p.drawEllipse(t.map(punktKreski(pts, 0)), w / 2, w / 2);
        return;
    }
    const Sciezka& c = sciezka(s, pts);
    p.save();
    p.setTransform(t, true);
    p.setBrush(Qt::NoBrush);
    if (podswietlona) {
        const double g = std::clamp(s.width * skala * 3, 3.0, 26.0);
        p.setPen(QPen(QColor::fromRgba(0x662196F3), g / skala, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(c.sciezka);
    }
    p.setPen(QPen(kolor, w / skala, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(c.sciezka);
    p.restore();
}

bool InkPainter::zmiennaNaStronie(int strona) const
{
    for (const std::optional<int64_t>& id : {pisak_.podswietlona, pisak_.edytowana()})
        if (id)
            if (const Stroke* s = pisak_.kreska(*id); s && s->page == strona)
                return true;
    return false;
}

void InkPainter::rysujKreski(QPainter& p, int strona, const QList<Stroke>& kreski, const UkladStrony& uklad,
                             const QRectF& widacPdf)
{
    const double skala = uklad.skala > 0 ? uklad.skala : 1;
    const QTransform t = przeksztalcenie(uklad);
    const QSizeF obszar(uklad.szer * skala, uklad.wys * skala);
    QFont fEtykiety = p.font();
    fEtykiety.setPixelSize(11);
    fEtykiety.setBold(true);
    const QFontMetricsF mEtykiety(fEtykiety);
    for (const Stroke& s : kreski) {
        if (s.page != strona || !punktyPoprawne(s.pts))
            continue;
        const PunktyKreski& pts = pisak_.punktyWidoczne(s);
        const int n = liczbaPunktow(pts);
        if (n >= 2) {
            const double zapas = std::min(s.width * 3, 26.0 / skala) + 1;
            if (!sciezka(s, pts).granice.adjusted(-zapas, -zapas, zapas, zapas).intersects(widacPdf))
                continue;
        }
        rysujKreske(p, s, pts, t, skala, n >= 2 && pisak_.podswietlona == s.id);
        const QString nazwa = s.nazwa.trimmed();
        if (n >= 2 && !nazwa.isEmpty()) {
            const auto sr = srodekLamanej(pts);
            const QString tekst = mEtykiety.elidedText(nazwa, Qt::ElideRight, 180);
            const QRectF r = pudelkoEtykiety(mEtykiety.size(Qt::TextSingleLine, tekst), t.map(*sr), obszar);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 224));
            p.drawRoundedRect(r, 4, 4);
            p.setFont(fEtykiety);
            p.setPen(kolorArgb(s.color));
            p.drawText(QPointF(r.left() + 4, r.top() + 2 + mEtykiety.ascent()), tekst);
        }
    }
}

void InkPainter::rysuj(QPainter& p, int strona, const UkladStrony& uklad)
{
    const double skala = uklad.skala > 0 ? uklad.skala : 1;
    const QTransform t = przeksztalcenie(uklad);
    const QSizeF obszar(uklad.szer * skala, uklad.wys * skala);
    // What of the page is on screen, in stored coordinates, to pass over strokes elsewhere.
    QRectF widac(QPointF(0, 0), obszar);
    if (p.device()) {
        const QRectF urzadzenie(0, 0, p.device()->width(), p.device()->height());
        widac = widac.intersected(p.transform().inverted().mapRect(urzadzenie));
    }
    const QRectF widacPdf = t.inverted().mapRect(widac);
    p.setRenderHint(QPainter::Antialiasing);

    const QList<Stroke>& kreski = plan_.kreski();
    if (pamiec_.size() > 2 * kreski.size() + 64)
        pamiec_.clear();  // strokes gone since; the paths come back on demand
    const bool zObrazu = !zmiennaNaStronie(strona) &&
                         obrazy_.rysuj(p, strona, uklad, KluczKresek{kreski, p.font()}, [&](QImage& obraz, qreal dpr) {
                             obraz.setDevicePixelRatio(dpr);
                             QPainter q(&obraz);
                             q.setRenderHint(QPainter::Antialiasing);
                             q.setFont(p.font());
                             rysujKreski(q, strona, kreski, uklad, t.inverted().mapRect(QRectF(QPointF(0, 0), obszar)));
                         });
    if (!zObrazu) {
        obrazy_.zapomnij(strona);
        rysujKreski(p, strona, kreski, uklad, widacPdf);
    }

    const std::optional<Stroke>& b = pisak_.biezaca();
    if (b && b->page == strona && punktyPoprawne(b->pts)) {
        rysujKreske(p, *b, b->pts, t, skala, false);
        if (tryby_.pisak && tryby_.punktowo) {
            const double w = szerokoscPx(b->width, skala);
            const QColor kolor = kolorArgb(b->color);
            p.setPen(Qt::NoPen);
            p.setBrush(kolor);
            const double r = std::max(w, 2.6);
            for (int i = 0; i < liczbaPunktow(b->pts); ++i)
                p.drawEllipse(t.map(punktKreski(b->pts, i)), r, r);
            if (const auto& g = pisak_.gumkaKoniec()) {
                QColor k = kolor;
                k.setAlphaF(0.55f);
                p.setPen(QPen(k, std::max(0.7 * w, 1.0), Qt::SolidLine, Qt::RoundCap));
                p.drawLines(kreskiGumki(t.map(punktKreski(b->pts, liczbaPunktow(b->pts) - 1)), t.map(*g)));
            }
        }
    }

    // Vertex handles of the line in point edit.
    const Stroke* edyt = pisak_.edytowana() ? pisak_.kreska(*pisak_.edytowana()) : nullptr;
    if (edyt && edyt->page == strona && punktyPoprawne(edyt->pts)) {
        const PunktyKreski& pts = pisak_.punktyWidoczne(*edyt);
        const QColor kolor = kolorArgb(edyt->color);
        std::optional<QPointF> ostatni;
        for (int i = 0; i < liczbaPunktow(pts); ++i) {
            const QPointF e = t.map(punktKreski(pts, i));
            if (i == pisak_.trzymany()) {
                celownik(p, e, kolor, true);
                continue;
            }
            if (ostatni && std::hypot(e.x() - ostatni->x(), e.y() - ostatni->y()) < 6)
                continue;
            p.setPen(Qt::NoPen);
            p.setBrush(kolor);
            p.drawEllipse(e, 2.6, 2.6);
            ostatni = e;
        }
    }

    // The scale's points and the segment between them while they are being picked.
    if (skala_ && skala_->trwa() && skala_->strona() == strona && !skala_->punkty().isEmpty()) {
        const QColor niebieski(0x0D, 0x47, 0xA1);
        if (skala_->punkty().size() == 2) {
            p.setPen(QPen(niebieski, 1.5, Qt::DashLine));
            p.drawLine(t.map(skala_->punkty()[0]), t.map(skala_->punkty()[1]));
        }
        for (const QPointF& q : skala_->punkty())
            celownik(p, t.map(q), niebieski, true);
    }

    // One length bubble: the stroke being drawn, else the held vertex, else the hover point.
    std::optional<QPointF> gdzie;
    double dlugosc = 0;
    QColor kolor;
    if (b && b->page == strona && liczbaPunktow(b->pts) >= 2 && punktyPoprawne(b->pts)) {
        gdzie = punktKreski(b->pts, liczbaPunktow(b->pts) - 1);
        dlugosc = dlugoscLamanej(b->pts);
        kolor = kolorArgb(b->color);
    } else if (edyt) {
        const PunktyKreski& pts = pisak_.punktyWidoczne(*edyt);
        if (pisak_.trzymany() >= 0 && pisak_.trzymany() < liczbaPunktow(pts) && edyt->page == strona) {
            gdzie = punktKreski(pts, pisak_.trzymany());
            dlugosc = dlugoscLamanej(pts);
            kolor = kolorArgb(edyt->color);
        }
    } else if (const auto& h = pisak_.hover(); h && h->first == strona) {
        if (const auto i = kreskaPodKursorem(kreski, strona, uklad, h->second, 18)) {
            gdzie = h->second;
            dlugosc = dlugoscLamanej(kreski[*i].pts);
            kolor = kolorArgb(kreski[*i].color);
        }
    }
    if (gdzie) {
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        const QFontMetricsF m(f);
        const QString tekst = opisDlugosci(dlugosc, plan_.skala());
        const QRectF r = pudelkoDymka(m.size(Qt::TextSingleLine, tekst), t.map(*gdzie), obszar);
        kolor.setAlphaF(0.92f);
        p.setPen(Qt::NoPen);
        p.setBrush(kolor);
        p.drawRoundedRect(r, 6, 6);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QPointF(r.left() + 7, r.top() + 4 + m.ascent()), tekst);
    }
}
