#pragma once
// The pen on the plan screen, a tool of the page view: turns the pointer into ink (free-hand,
// point by point, dots, the eraser, the vertex edit of a line), paints the ink layer of each
// page, and opens the pen's menus and dialogs. Every change is a command of the plan session,
// so Ctrl+Z takes it back and the session saves it as drawing saves.

#include "app/viewer/narzedzia/narzedzie_planu.h"
#include "app/viewer/pisak/ink_painter.h"
#include "app/viewer/pisak/pisak.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QFrame;
class QWidget;
class ViewerPageState;
class WidokStron;

class PisakEkranu : public QObject, public PlanPisaka, public NarzedziePlanu {
    Q_OBJECT
public:
    // `ekran` is the plan screen the dialogs open over; `cialo` the area above the pages that
    // holds the point-edit banner.
    PisakEkranu(QWidget* ekran, QWidget* cialo, ViewerPageState& stan, WidokStron& widok, QObject* parent = nullptr);
    ~PisakEkranu() override;

    // NarzedziePlanu
    int priorytet() const override { return PriorytetNarzedzia::Pisak; }
    bool zdarzenie(const ZdarzenieStrony& z) override;
    bool anuluj() override;
    bool pozwalaPrzesuwac() const override;
    QVector<WarstwaNarzedzia> warstwy(int strona) override;
    QVector<Skutek> obslugiwaneSkutki() const override;
    void skutek(Skutek s, const SkutkiPrzelaczenia&) override;
    void trybyZmienione(const TrybyWidoku&) override;

    // PlanPisaka
    const QList<Stroke>& kreski() const override;
    int64_t licznikKresek() const override;
    std::optional<double> skala() const override;
    void wykonaj(std::unique_ptr<KomendaPlanu> komenda) override;
    void komunikat(const QString& tekst) override;

    Pisak& pisak() { return pisak_; }
    const Pisak& pisak() const { return pisak_; }
    const InkPainter& painter() const { return painter_; }

    // Menu entries and buttons of the screen.
    void pickInkColor();
    void pickInkWidth();
    void inkUndo();
    void confirmClearStrokes();
    void punktowoZakoncz();
    // Line operations (the line menu and the lines list).
    void kreskaMenuDla(int64_t id, QPoint globalny);
    void kreskaUsun(int64_t id);
    void kreskaNazwij(int64_t id);
    void kreskaPunktowo(int64_t id);
    void kreskaEdycjaStart(int64_t id);
    void kreskaEdycjaZamknij(bool anuluj);
    // The lines list and the jump to a line.
    void showKreski();
    void skokDoKreski(int64_t id);

    // The plan's scale from two points of a segment of known length, picked in the rooms mode:
    // while it runs, taps on the pages go here first.
    void skalaStart();
    void skalaAnuluj();
    const SkalaZOdcinka& skalowanie() const { return skala_; }

    // A mode switch the pen asks the screen for (colour and width put the pen on).
    std::function<void(Przelaczenie)> przelacz;

signals:
    // Strokes, the polyline under construction or the point edit changed: the bar's finish
    // button, the menus' counts and the banner are stale.
    void zmieniono();

private:
    enum class Gest { Brak, Czeka, Ciagnie, Gumka, Skonczony };
    void rozpocznijCiagniecie();
    void dlugiDotykPlan(const ZdarzenieStrony& z);
    void kreskaMenu(const ZdarzenieStrony& z);
    void skalaDotknij(int strona, QPointF p);
    void skalaZmierz();
    void pozniej(std::function<void()> f);
    void odswiezWszystko();
    void ulozBaner();
    bool eventFilter(QObject* o, QEvent* e) override;

    QPointer<QWidget> ekran_;
    QPointer<QWidget> cialo_;
    ViewerPageState& stan_;
    WidokStron& widok_;
    Pisak pisak_;
    SkalaZOdcinka skala_;
    InkPainter painter_;
    QElapsedTimer zegar_;
    QFrame* baner_ = nullptr;

    Gest gest_ = Gest::Brak;
    int stronaGestu_ = 0;
    QPointF startWidoku_;
    bool shift_ = false;
    double skalaGestu_ = 1;
    std::vector<QPointF> czekajace_;  // moves before the press became a drag
    const QList<Stroke> brakPlanu_;
};
