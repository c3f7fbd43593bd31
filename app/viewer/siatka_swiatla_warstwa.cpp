#include "app/viewer/siatka_swiatla_warstwa.h"

#include <QPainter>

#include <vector>

namespace {
void krzyz(std::vector<QLineF>& linie, QPointF s, double pol)
{
    linie.emplace_back(s.x() - pol, s.y(), s.x() + pol, s.y());
    linie.emplace_back(s.x(), s.y() - pol, s.x(), s.y() + pol);
}
} // namespace

void SiatkaSwiatlaPainter::rysuj(QPainter& p, int strona, const UkladStrony& uklad)
{
    if (!dane)
        return;
    const Dane d = dane(strona);
    if (d.siatki.empty())
        return;
    std::vector<QLineF> wolne;
    std::vector<QLineF> uzyte;
    std::vector<QPointF> kropki;
    const QRectF widac = p.clipBoundingRect().isEmpty() ? QRectF() : p.clipBoundingRect().adjusted(-8, -8, 8, 8);
    for (const SiatkaSwiatla* g : d.siatki) {
        const auto u = d.uzyte.find(g->pomieszczenieId);
        const std::set<int>* zajete = u == d.uzyte.end() ? nullptr : &u->second;
        for (int i = 0; i < static_cast<int>(g->punkty.size()); ++i) {
            const PunktPdf& q = g->punkty[static_cast<std::size_t>(i)];
            const QPointF s = uklad.naEkran(QPointF(q.x, q.y));
            if (!widac.isNull() && !widac.contains(s))
                continue;
            if (zajete && zajete->count(i)) {
                krzyz(uzyte, s, kPolUzytego);
                kropki.push_back(s);
            } else {
                krzyz(wolne, s, kPolWolnego);
            }
        }
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    if (!wolne.empty()) {
        p.setPen(QPen(QColor(255, 255, 255, 204), 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLines(wolne.data(), static_cast<int>(wolne.size()));
        p.setPen(QPen(QColor::fromRgba(0xFF00695C), 1.7, Qt::SolidLine, Qt::RoundCap));
        p.drawLines(wolne.data(), static_cast<int>(wolne.size()));
    }
    if (!uzyte.empty()) {
        const QColor szary = QColor::fromRgba(0xFF9E9E9E);
        p.setPen(QPen(szary, 1.3, Qt::SolidLine, Qt::RoundCap));
        p.drawLines(uzyte.data(), static_cast<int>(uzyte.size()));
        p.setPen(Qt::NoPen);
        p.setBrush(szary);
        for (const QPointF& k : kropki)
            p.drawEllipse(k, 1.4, 1.4);
    }
}
