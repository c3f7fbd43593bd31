#pragma once
// The page view: every page of the plan under the previous one on grey, drawn from tiles that a
// worker renders, with the overlay layers of each page painted on top.

#include "app/viewer/pamiec_kafli.h"
#include "app/viewer/renderer_kafli.h"
#include "app/viewer/renderer_planu.h"
#include "app/viewer/strony_pdf.h"
#include "app/viewer/tekst_strony.h"
#include "app/viewer/uklad_dokumentu.h"
#include "app/viewer/warstwa_strony.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>

class QMenu;

// When the pointer selects PDF text; the screen sets these from its tool modes.
struct UstawieniaZaznaczania {
    bool dlugimNacisnieciem = true;  // a long press on text selects the word under it
    bool przeciagnieciem = false;    // a drag that starts on text selects instead of panning
    bool menuSamoczynne = true;      // the selection's menu opens by itself when the gesture ends
};

struct TrafienieStrony {
    int strona = 0;         // 1-based
    QPointF punkt;          // stored coordinates
    bool naNiezaznaczonymTekscie = false;
};

class WidokStron : public QAbstractScrollArea, public RendererPlanu {
    Q_OBJECT
public:
    explicit WidokStron(QWidget* parent = nullptr);
    ~WidokStron() override;

    // Loads these bytes under a key; a new key loads anew even for the same bytes.
    void wczytaj(const QByteArray& bajty, quint64 klucz);
    bool gotowy() const { return gotowy_; }
    int liczbaStron() const { return static_cast<int>(strony_.size()); }
    quint64 klucz() const { return klucz_; }

    // Page rectangles in layout coordinates (index 0 = page 1).
    QVector<QRectF> prostokatyStron() const;
    // The page that fills most of the view, 1-based; 0 when unknown.
    int biezacaStrona() const;
    std::optional<TrafienieStrony> trafienie(QPoint punktWidoku) const;
    QPointF doUkladu(QPoint globalny) const;
    QPointF zWidokuDoUkladu(QPointF punktWidoku) const;
    // Top-left of the visible area in layout coordinates, and the zoom (pixels per point).
    QPointF pozycja() const;
    double zoom() const { return uklad_.skala(); }
    void przejdzDo(QPointF lewyGorny, double zoom);
    void przejdzDoStrony(int strona);
    double zoomDoSzerokosci(int strona) const;
    void ustawZoom(double zoom, QPointF kotwicaWidoku);
    UkladStrony ukladStrony(int strona) const;
    const StronaPdf* strona(int strona) const;
    // True when every visible tile of the current zoom is in memory.
    bool wszystkoNarysowane() const;
    // Scale of each page at the last paint, for hit tests of the overlays.
    const QHash<int, double>& skaleStron() const { return skale_; }

    void ustawPrzesuwanie(bool wlaczone) { przesuwanie_ = wlaczone; }

    // ---- text selection (one page at a time) ----
    void ustawZaznaczanie(const UstawieniaZaznaczania& u) { zaznaczanie_ = u; }
    const UstawieniaZaznaczania& ustawieniaZaznaczania() const { return zaznaczanie_; }
    // The selection as last answered by the worker; never an empty one.
    const std::optional<ZaznaczenieTekstu>& zaznaczenie() const { return zaznaczenie_; }
    // True while the last question about the text has not been answered yet.
    bool zaznaczanieTrwa() const { return numerOdpowiedzi_ != numerPytania_; }
    // Asks for a selection (its number is assigned here); the answer replaces the selection.
    void zaznacz(ZapytanieTekstu z);
    void wyczyscZaznaczenie();
    void kopiujZaznaczenie() const;
    // Turns the selection into a note: takes it, clears it and emits notatkaZZaznaczenia with the
    // trimmed text. While the last question is still out, this happens when its answer comes.
    // False when there is nothing to take.
    bool zaznaczenieDoNotatki();
    // Opens the selection's menu at a global position (not blocking); null without a selection.
    QMenu* pokazMenuZaznaczenia(QPoint globalny);
    // Where a note made from `z` is pinned: the top-left corner of its bounding box as the page is shown.
    QPointF punktNotatki(const ZaznaczenieTekstu& z) const;
    // Whether the text lines of a page (1-based) are known, so that hit tests can tell text.
    bool mapaTekstuZnana(int strona) const { return mapyTekstu_.contains(strona); }

    // The lifecycle's view of the renderer.
    void wczytajDokument(const QByteArray& bajty, quint64 k) override { wczytaj(bajty, k); }
    bool gotowyDokument() const override { return gotowy(); }
    quint64 kluczDokumentu() const override { return klucz(); }
    QPointF pozycjaWidoku() const override { return pozycja(); }
    double zoomWidoku() const override { return zoom(); }
    void przejdzDoPozycji(QPointF p, double z) override { przejdzDo(p, z); }
    void przejdzNaStrone(int s) override { przejdzDoStrony(s); }
    int stronaWidoczna() const override { return biezacaStrona(); }
    void ustawWarstwy(std::function<QVector<WarstwaStrony*>(int strona)> dostawca);

    static constexpr double kZoomMin = 0.02;
    static constexpr double kZoomMax = 24.0;
    static constexpr int kDlugieNacisniecieMs = 500;

signals:
    void wczytano(int stron);
    void bladWczytania(const QString& blad);
    void linkAktywowany(const QString& uri);
    // A short tap or a long press at a layout position (not on a link, not a pan).
    void stukniecie(QPointF punktUkladu);
    void dlugieNacisniecie(QPointF punktUkladu);
    // The middle button clicked without travelling.
    void punktZMyszy(QPointF punktUkladu);
    // Released after any pointer interaction over the view.
    void puszczenie();
    void widokZmieniony();
    // A tile or preview arrived and was drawn for the first time for the view as it is now.
    void narysowano();
    void zaznaczenieZmienione();
    // A selection gesture ended and its final selection (possibly none) is known.
    void zaznaczenieZakonczone();
    // "Notatka" on a selection: the page, the pin point in stored coordinates and the text.
    void notatkaZZaznaczenia(int strona, QPointF punktPdf, QString tekst);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    void poWczytaniu(quint64 klucz, QVector<StronaPdf> strony, QString blad);
    void przeliczPaski();
    void zamowKafle();
    QRectF widocznyUklad() const;
    const LinkPdf* linkW(QPointF punktUkladu, int* stronaOut = nullptr) const;
    void rysujStrone(QPainter& p, int i, const QRectF& r);
    // The page under a view point with the point in its stored coordinates.
    std::optional<std::pair<int, QPointF>> punktStrony(QPointF punktWidoku) const;
    // A view point in the stored coordinates of a given page, also outside it.
    QPointF naStronie(int strona, QPointF punktWidoku) const;
    void poTekscie(quint64 klucz, const ZapytanieTekstu& z, const ZaznaczenieTekstu& wynik);
    void rysujZaznaczenie(QPainter& p, int strona, const QPointF& lewyGorny);
    // Pointer hooks of the selection; true when the selection took the event.
    bool zaznaczanieWcisniete(QPointF punktWidoku);
    bool zaznaczaniePrzesuniete(QPointF punktWidoku);
    bool zaznaczaniePuszczone(QPoint globalny);
    void zaznaczanieDlugie(QPointF punktWidoku);
    void zakonczGest();
    void zamowMapyWidocznych(const QVector<int>& indeksy);
    void wyczyscTekst();

    RendererKafli renderer_;
    PamiecKafli pamiec_;
    UkladDokumentu uklad_;
    QVector<StronaPdf> strony_;
    QHash<int, double> skale_;
    std::function<QVector<WarstwaStrony*>(int)> warstwy_;
    quint64 klucz_ = 0;
    bool gotowy_ = false;
    bool przesuwanie_ = true;
    double poprzedniaSkala_ = 0;
    bool doSzerokosci_ = true;  // keeps fitting the width until the user zooms
    QTimer zamowZaChwile_;
    QTimer dlugie_;
    // Pointer state of the left button (pan or tap) and of the middle button.
    std::optional<QPoint> wcisniety_;
    QPoint ostatni_;
    bool przesunieto_ = false;
    bool dlugieWyslane_ = false;
    std::optional<QPointF> srodkowy_;
    double pinchStart_ = 1.0;

    UstawieniaZaznaczania zaznaczanie_;
    std::optional<ZaznaczenieTekstu> zaznaczenie_;
    QHash<int, QVector<QRectF>> mapyTekstu_;  // 1-based page -> text lines
    QSet<int> mapyZamowione_;
    quint64 numerPytania_ = 0;
    quint64 numerOdpowiedzi_ = 0;
    // The selection gesture under way: page and anchor in stored coordinates.
    std::optional<std::pair<int, QPointF>> kotwica_;
    bool gestKonczySie_ = false;  // released, waiting for the last answer
    QPoint puszczenieGlobalne_;
    bool notatkaPoOdpowiedzi_ = false;
};
