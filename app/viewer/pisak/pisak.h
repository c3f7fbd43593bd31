#pragma once
// The pen's state and every operation of ink and measured lines, without a screen: free-hand
// strokes, dots, point-by-point polylines, the eraser, undo, clearing, the hover point, the
// line operations (delete, name, straighten, vertex edit) and the scale from two points. Each
// change of the plan is one command handed to the plan, which saves it as drawing saves.

#include "app/plan/sesja_planu.h"
#include "app/viewer/pisak/kreska_pomiar.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

// What the pen works on: the open plan's strokes and scale, and where its edits and messages go.
class PlanPisaka {
public:
    virtual ~PlanPisaka() = default;
    virtual const QList<Stroke>& kreski() const = 0;
    virtual int64_t licznikKresek() const = 0;
    virtual std::optional<double> skala() const = 0;
    virtual void wykonaj(std::unique_ptr<KomendaPlanu> komenda) = 0;
    virtual void komunikat(const QString& tekst) = 0;
};

class Pisak {
public:
    explicit Pisak(PlanPisaka& plan) : plan_(plan) {}

    static constexpr quint32 kKolorPoczatkowy = 0xFFD32F2F;
    static constexpr double kGruboscPoczatkowa = 0.7;

    quint32 kolor() const { return kolor_; }
    double grubosc() const { return grubosc_; }
    void ustawKolor(quint32 k) { kolor_ = k; }
    void ustawGrubosc(double w) { grubosc_ = w; }

    // ---- free-hand ----
    void inkStart(int strona, QPointF p, bool shift);
    // True when the stroke changed (a point was added or moved).
    bool inkUpdate(QPointF p);
    void inkEnd();
    void inkKropka(int strona, QPointF p);

    // ---- point by point ----
    static bool czyPodwojneDotkniecie(std::optional<std::pair<qint64, QPointF>> poprzednie, qint64 teraz, QPointF p);
    void punktowoTap(int strona, QPointF p, qint64 czasMs);
    void punktowoStart(int strona, QPointF p);
    void punktowoRuch(QPointF p);
    void punktowoPuszczono(QPointF p);
    void punktowoAnulowano() { gumkaKoniec_.reset(); }
    void punktowoZakoncz(bool cicho);
    bool lamanaWBudowie() const { return lamana_ && biezaca_.has_value(); }
    int wierzcholkiLamanej() const { return lamanaWBudowie() ? liczbaPunktow(biezaca_->pts) : 0; }

    // ---- eraser, undo, clearing ----
    // True when a stroke was removed.
    bool inkEraseAt(int strona, QPointF p, double skalaStrony);
    void inkUndo();
    int liczbaKresek(std::optional<int> strona) const;
    // Removes the strokes of `strona`, or all; the message says what was done. The caller
    // forgets the strokes' history (the dialog says it cannot be undone).
    int clearStrokes(std::optional<int> strona);

    // ---- hover point (mouse over a page while the pen is on) ----
    // True when the point changed and the layer needs a repaint.
    bool inkKursorRuch(int strona, QPointF p, const UkladStrony& uklad, bool gumka);
    bool wyczyscHover();
    const std::optional<std::pair<int, QPointF>>& hover() const { return hover_; }

    // ---- measured lines ----
    const Stroke* kreska(int64_t id) const;
    // The removed stroke, for putting it back ("Cofnij").
    std::optional<Stroke> kreskaUsun(int64_t id);
    void kreskaPrzywroc(const Stroke& s);
    void kreskaNazwij(int64_t id, const QString& nazwa);
    void kreskaPunktowo(int64_t id);

    void kreskaEdycjaStart(int64_t id);
    void kreskaPunktStart(int strona, QPointF p, double skalaStrony);
    bool kreskaPunktRuch(QPointF p);
    void kreskaPunktKoniec();
    void kreskaEdycjaZamknij(bool anuluj);
    // The pen went off or the rooms mode came on: the edit ends, moves made so far stay.
    void koniecEdycji();
    std::optional<int64_t> edytowana() const { return edytowana_; }
    int trzymany() const { return trzymany_; }
    // The points of `s` as shown now (the edited copy while its vertex is dragged).
    const PunktyKreski& punktyWidoczne(const Stroke& s) const;

    std::optional<int64_t> podswietlona;

    // The stroke being drawn, or the polyline under construction.
    const std::optional<Stroke>& biezaca() const { return biezaca_; }
    const std::optional<QPointF>& gumkaKoniec() const { return gumkaKoniec_; }

    // Bumped whenever something this state draws changed.
    quint64 wersja() const { return wersja_; }

private:
    Stroke nowa(int strona, QPointF p) const;
    void dopisz(Stroke s);
    void zastapPunkty(int64_t id, PunktyKreski pts);

    PlanPisaka& plan_;
    quint32 kolor_ = kKolorPoczatkowy;
    double grubosc_ = kGruboscPoczatkowa;
    std::optional<Stroke> biezaca_;
    bool lamana_ = false;
    bool prosta_ = false;
    std::optional<QPointF> gumkaKoniec_;
    std::optional<std::pair<qint64, QPointF>> ostatnieDotkniecie_;
    std::optional<std::pair<int, QPointF>> hover_;
    std::optional<int64_t> edytowana_;
    int trzymany_ = -1;
    PunktyKreski zapisane_;
    PunktyKreski edytowane_;
    quint64 wersja_ = 0;
};

// The scale picked from two points of a segment of known length.
class SkalaZOdcinka {
public:
    bool trwa() const { return trwa_; }
    const QList<QPointF>& punkty() const { return punkty_; }
    int strona() const { return strona_; }
    // The start: picking on, points cleared.
    QString skalaStart();
    // A tap: true when the segment is complete and measured (the dialog comes next); the
    // message of a refusal or of the first point otherwise.
    bool skalaDotknij(int strona, QPointF p, QString* komunikat);
    // The segment's length, or none when it is too short (then the points are cleared).
    std::optional<double> skalaZmierz(QString* komunikat);
    // The dialog's answer: the scale to set, or none when cancelled or refused.
    std::optional<double> skalaWynik(std::optional<double> dlugoscM, QString* komunikat);
    QString skalaAnuluj();

private:
    bool trwa_ = false;
    QList<QPointF> punkty_;
    int strona_ = 0;
};
