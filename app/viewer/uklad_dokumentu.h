#pragma once
// Where each page sits in the page view: pages stacked top to bottom with fixed margins, each
// centred horizontally. Layout units are view pixels at the current zoom (pixels per point).

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector>

#include <optional>

class UkladDokumentu {
public:
    static constexpr double kMargines = 8.0;

    void ustaw(QVector<QSizeF> rozmiaryPt, double skala);
    void ustawSkale(double skala);

    double skala() const { return skala_; }
    int liczbaStron() const { return static_cast<int>(rozmiary_.size()); }
    QSizeF rozmiarPt(int indeks) const { return rozmiary_.value(indeks); }
    // Rectangle of page `indeks` (0-based) in layout coordinates.
    QRectF prostokat(int indeks) const;
    QSizeF rozmiarCalosci() const;
    // The page under a layout point (0-based), if any.
    std::optional<int> stronaW(QPointF punkt) const;
    // The page that covers most of the visible rectangle (0-based); -1 when none.
    int najbardziejWidoczna(const QRectF& widoczny) const;
    // Indices of pages intersecting `widoczny`.
    QVector<int> widoczne(const QRectF& widoczny) const;
    // Pixels per point that make page `indeks` fill `szerokoscWidoku` between the margins.
    double skalaDoSzerokosci(int indeks, double szerokoscWidoku) const;

private:
    QVector<QSizeF> rozmiary_;
    QVector<double> gory_;  // top of each page at the current scale
    double skala_ = 1.0;
    double szerMax_ = 0;
};
