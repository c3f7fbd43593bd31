#include "app/rooms/warstwa_pomieszczen.h"

#include "app/measure/lux_obliczenia.h"
#include "app/viewer/celownik.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor kZielony(0x2E, 0x7D, 0x32);
const QColor kPomaranczowy(0xEF, 0x6C, 0x00);
constexpr int kMaksEtykiet = 4000;
// Label pictures are drawn at 96 dots per inch, so that a font of N pixels is N pixels high.
constexpr int kKropekNaMetr = 3780;

QColor zAlfa(QColor c, double a)
{
    c.setAlphaF(static_cast<float>(a));
    return c;
}

QColor kolor(int rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb) | 0xFF000000u); }

QFont czcionka(double px, int waga)
{
    QFont f;
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setWeight(static_cast<QFont::Weight>(waga));
    return f;
}

struct Linia {
    QString tekst;
    double px;
    int waga;
};

QVector<Linia> linieZWygladem(const QStringList& teksty, bool zPolem)
{
    QVector<Linia> l;
    for (int i = 0; i < teksty.size(); ++i) {
        const bool ostatnia = i == teksty.size() - 1;
        if (i == 0)
            l.push_back({teksty[i], 11.0, 600});
        else if (zPolem && ostatnia)
            l.push_back({teksty[i], 10.0, 500});
        else
            l.push_back({teksty[i], 9.5, 500});
    }
    return l;
}

QPolygonF naEkran(const Wspolrzedne& pts, const UkladStrony& u)
{
    QPolygonF w;
    const int n = liczbaWierzcholkow(pts);
    w.reserve(n);
    for (int i = 0; i < n; ++i)
        w.append(u.naEkran({pts[2 * i], pts[2 * i + 1]}));
    return w;
}


const QImage& miara()
{
    static const QImage i = [] {
        QImage m(1, 1, QImage::Format_ARGB32_Premultiplied);
        m.setDotsPerMeterX(kKropekNaMetr);
        m.setDotsPerMeterY(kKropekNaMetr);
        return m;
    }();
    return i;
}

// The lines one under another, each centred and on its own white ground.
QImage obrazEtykiety(const QVector<Linia>& linie, double szerokosc, QColor c, double dpr)
{
    struct Uklad {
        QRectF r;
        QFont f;
        QString t;
    };
    QVector<Uklad> uklady;
    double w = 0, h = 0;
    for (const Linia& l : linie) {
        const QFont f = czcionka(l.px, l.waga);
        const QRectF r = QFontMetricsF(f, &miara())
                             .boundingRect(QRectF(0, 0, szerokosc, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, l.tekst);
        uklady.push_back({QRectF(0, h, r.width(), r.height()), f, l.tekst});
        w = std::max(w, r.width());
        h += r.height();
    }
    QImage img(std::max(1, static_cast<int>(std::ceil(w * dpr))), std::max(1, static_cast<int>(std::ceil(h * dpr))),
               QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(kKropekNaMetr);
    img.setDotsPerMeterY(kKropekNaMetr);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter q(&img);
    q.setRenderHint(QPainter::TextAntialiasing);
    for (Uklad& u : uklady) {
        u.r.moveLeft((w - u.r.width()) / 2);
        q.fillRect(u.r, zAlfa(Qt::white, 0.85));
        q.setFont(u.f);
        q.setPen(c);
        q.drawText(u.r, Qt::AlignHCenter | Qt::TextWordWrap, u.t);
    }
    return img;
}

} // namespace

namespace {

QString tekstPola(double polePt2, std::optional<double> skala)
{
    if (!skala || !(*skala > 0))
        return {};
    return QString::number(polePt2 / (*skala * *skala), 'f', 2).replace(u'.', u',') + QStringLiteral(" m²");
}

QStringList linie(const QString& opis, const ParametryPomieszczenia& parametry, const QString& pole)
{
    QStringList l{opis};
    const QString hp = hpDoPodpisu(hpZParametrow(parametry));
    const QString lux = luxDoPodpisu(natezenieWymagane(parametry));
    const QString par = !hp.isEmpty() && !lux.isEmpty() ? hp + QStringLiteral(" · ") + lux : hp + lux;
    if (!par.isEmpty())
        l << par;
    if (!pole.isEmpty())
        l << pole;
    return l;
}

} // namespace

QStringList linieEtykiety(const Pomieszczenie& p, std::optional<double> skala)
{
    return linie(p.opis(), p.parametry, tekstPola(poleWielokata(p.pts), skala));
}

std::vector<std::pair<double, double>> kreskiPodgladu(double d)
{
    std::vector<std::pair<double, double>> k;
    if (!(d > 1))
        return k;
    const int ile = static_cast<int>(std::floor(d / 12.0));
    for (int i = 0; i < ile; ++i)
        k.emplace_back(12.0 * i, 12.0 * i + 6.0);
    return k;
}

void WarstwaPomieszczen::rysuj(QPainter& p, int strona, const UkladStrony& uklad)
{
    if (!obraz)
        return;
    if (const ObrazPomieszczen* o = obraz())
        rysuj(p, *o, strona, uklad);
}

const QImage& WarstwaPomieszczen::etykieta(const Pomieszczenie& pokoj, const Wspolrzedne& pts, std::optional<double> skala,
                                           double maksSzer, double dpr)
{
    // The key is made of what the label is made of, so nothing is laid out for a label seen before.
    const QString pole = tekstPola(poleWielokata(pts), skala);
    QString klucz = pokoj.opis();
    klucz += QChar(0x1F);
    for (const auto& [k, v] : pokoj.parametry) {
        klucz += k;
        klucz += QChar(0x1D);
        klucz += v;
        klucz += QChar(0x1D);
    }
    klucz += QChar(0x1F) + pole + QChar(0x1F) + QString::number(pokoj.rgb) + QChar(0x1F) + QString::number(dpr);
    auto it = etykiety_.find(klucz);
    if (it == etykiety_.end()) {
        if (etykiety_.size() >= kMaksEtykiet) {
            // Labels the last frames did not use go first.
            for (auto j = etykiety_.begin(); j != etykiety_.end();)
                j = j->uzyta + 1 < klatka_ ? etykiety_.erase(j) : std::next(j);
            if (etykiety_.size() >= kMaksEtykiet)
                etykiety_.clear();
        }
        Etykieta e;
        e.linie = linie(pokoj.opis(), pokoj.parametry, pole);
        for (const Linia& l : linieZWygladem(e.linie, !pole.isEmpty()))
            e.naturalna = std::max(e.naturalna, QFontMetricsF(czcionka(l.px, l.waga), &miara()).horizontalAdvance(l.tekst));
        it = etykiety_.insert(klucz, std::move(e));
    }
    Etykieta& e = *it;
    e.uzyta = klatka_;
    // Only a label wider than the limit is laid out again for it (at each new width).
    const bool waska = e.naturalna + 1 > maksSzer;
    const int limit = waska ? static_cast<int>(std::max(1.0, std::floor(maksSzer))) : 0;
    if (e.obraz.isNull() || e.limit != limit)
        e.obraz = obrazEtykiety(linieZWygladem(e.linie, !pole.isEmpty()), waska ? limit : e.naturalna + 1, kolor(pokoj.rgb), dpr);
    e.limit = limit;
    return e.obraz;
}

void WarstwaPomieszczen::rysujPokoj(QPainter& p, const Pomieszczenie& pokoj, const Wspolrzedne& pts, bool podswietlony,
                                    const ObrazPomieszczen& o, const UkladStrony& uklad)
{
    const QPolygonF w = naEkran(pts, uklad);
    const QColor c = kolor(pokoj.rgb);
    p.setPen(Qt::NoPen);
    p.setBrush(zAlfa(c, 0.22));
    p.drawPolygon(w);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPolygon(w);
    if (podswietlony) {
        p.setPen(QPen(zAlfa(c, 0.35), 8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPolygon(w);
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPolygon(w);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (const QPointF& v : w)
            p.drawEllipse(v, 3.5, 3.5);
        p.setBrush(Qt::NoBrush);
    }
    const QRectF r = prostokatEtykiety(p, pokoj, pts, o, uklad);
    p.drawImage(r, *ostatniaEtykieta_);
}

QRectF WarstwaPomieszczen::prostokatEtykiety(QPainter& p, const Pomieszczenie& pokoj, const Wspolrzedne& pts,
                                             const ObrazPomieszczen& o, const UkladStrony& uklad)
{
    const PunktPdf s = srodekWielokata(pts);
    const QPointF kotwica = uklad.naEkran({s.x, s.y});
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    ostatniaEtykieta_ = &etykieta(pokoj, pts, o.skalaPtNaMetr, 0.7 * uklad.szer * uklad.skala, dpr);
    const QSizeF r = ostatniaEtykieta_->deviceIndependentSize();
    return QRectF(kotwica - QPointF(r.width() / 2, r.height() / 2), r);
}

void WarstwaPomieszczen::rysuj(QPainter& p, const ObrazPomieszczen& o, int strona, const UkladStrony& uklad)
{
    ++klatka_;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // What lies outside both the page's clip and the device is never seen.
    QRectF widoczne = p.transform().inverted().mapRect(QRectF(0, 0, p.device()->width(), p.device()->height()));
    if (p.hasClipping())
        widoczne = widoczne.intersected(p.clipBoundingRect());

    const Pomieszczenie* edytowany = nullptr;
    if (o.widoczne) {
        for (const Pomieszczenie& pokoj : o.pomieszczenia) {
            if (pokoj.page != strona || pokoj.liczbaWierzcholkow() < 2)
                continue;
            const bool ten = o.edytowane && pokoj.id == *o.edytowane;
            if (ten)
                edytowany = &pokoj;
            const Wspolrzedne& pts = ten && o.obrysEdytowanego ? *o.obrysEdytowanego : pokoj.pts;
            // A room off screen costs nothing unless its label, which may stick out of it, is seen.
            if (const auto b = obrysWielokata(pts)) {
                const QRectF r = QRectF(uklad.naEkran({b->left, b->top}), uklad.naEkran({b->right, b->bottom})).normalized();
                if (!r.adjusted(-6, -6, 6, 6).intersects(widoczne) &&
                    !prostokatEtykiety(p, pokoj, pts, o, uklad).intersects(widoczne))
                    continue;
            }
            rysujPokoj(p, pokoj, pts, o.podswietlone && pokoj.id == *o.podswietlone, o, uklad);
        }
    }

    // Vertex-editing aids.
    if (o.widoczne && edytowany) {
        const Wspolrzedne& pts = o.obrysEdytowanego ? *o.obrysEdytowanego : edytowany->pts;
        const QPolygonF w = naEkran(pts, uklad);
        const QColor c = kolor(edytowany->rgb);
        for (int i = 0; i < w.size(); ++i)
            celownik(p, w[i], c, i == o.aktywnyWierzcholek);
        if (o.znacznik && o.znacznik->pokoj) {
            const QPointF m = uklad.naEkran({o.znacznik->punkt.x, o.znacznik->punkt.y});
            p.setPen(Qt::NoPen);
            p.setBrush(zAlfa(kZielony, 0.18));
            p.drawEllipse(m, 10.0, 10.0);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kZielony, 1.6));
            p.drawEllipse(m, 10.0, 10.0);
        }
        if (o.dodawanie) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(zAlfa(kZielony, 0.3), 6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.drawPolygon(w);
            p.setPen(QPen(zAlfa(kZielony, 0.9), 1.2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.drawPolygon(w);
            if (o.podgladDodania) {
                const QPointF m = uklad.naEkran({o.podgladDodania->x, o.podgladDodania->y});
                p.setPen(QPen(kZielony, 1.4));
                p.drawEllipse(m, 9.0, 9.0);
                celownik(p, m, kZielony, true);
            }
        }
    }

    // The scale segment, shown even with outlines hidden.
    if (!o.punktySkali.empty() && o.stronaSkali == strona) {
        QVector<QPointF> s;
        for (const PunktPdf& q : o.punktySkali)
            s.append(uklad.naEkran({q.x, q.y}));
        if (s.size() >= 2) {
            p.setPen(QPen(zAlfa(kPomaranczowy, 0.9), 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(s[0], s[1]);
        }
        for (const QPointF& q : s) {
            p.setBrush(Qt::white);
            p.setPen(QPen(kPomaranczowy, 2.5));
            p.drawEllipse(q, 5.5, 5.5);
        }
        p.setBrush(Qt::NoBrush);
    }

    // The outline in progress, on its own page only.
    if (o.widoczne && !o.obrys.empty() && o.stronaObrysu == strona) {
        const QColor c = kolor(o.kolorNowego);
        QPolygonF w;
        for (const PunktPdf& q : o.obrys)
            w.append(uklad.naEkran({q.x, q.y}));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPolyline(w);
        if (w.size() >= 3) {
            p.setPen(QPen(zAlfa(c, 0.45), 1));
            p.drawLine(w.last(), w.first());
        }
        for (int i = 0; i < w.size(); ++i) {
            if (i == 0) {
                p.setBrush(c);
                p.setPen(QPen(Qt::white, 1.4));
                p.drawEllipse(w[i], 6.0, 6.0);
            } else {
                p.setBrush(Qt::white);
                p.setPen(QPen(c, 2));
                p.drawEllipse(w[i], 4.0, 4.0);
            }
        }
        p.setBrush(Qt::NoBrush);
        if (o.hover) {
            const bool trzymany = o.hover->pokoj.has_value();
            const QColor h = trzymany ? kZielony : zAlfa(c, 0.75);
            const QPointF m = uklad.naEkran({o.hover->punkt.x, o.hover->punkt.y});
            const QPointF od = w.last();
            const double d = std::hypot(m.x() - od.x(), m.y() - od.y());
            if (d > 1) {
                p.setPen(QPen(zAlfa(h, 0.55 * h.alphaF()), 1.2));
                const QPointF kier = (m - od) / d;
                for (const auto& [a, b] : kreskiPodgladu(d))
                    p.drawLine(od + kier * a, od + kier * b);
            }
            if (trzymany) {
                p.setPen(Qt::NoPen);
                p.setBrush(zAlfa(h, 0.18));
                p.drawEllipse(m, 9.0, 9.0);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(h, 1.6));
                p.drawEllipse(m, 9.0, 9.0);
            }
            p.setPen(QPen(h, 1.4));
            p.drawLine(m - QPointF(5, 0), m + QPointF(5, 0));
            p.drawLine(m - QPointF(0, 5), m + QPointF(0, 5));
            p.setPen(Qt::NoPen);
            p.setBrush(h);
            p.drawEllipse(m, 1.6, 1.6);
        }
    }
    p.restore();
}
