#pragma once
// The page view: every page of the plan under the previous one on grey, drawn from tiles that a
// worker renders, with the overlay layers of each page painted on top. Its pieces: view, zoom
// and pan here and in widok_stron_ekran.cpp; the tiles in widok_stron_kafle.cpp; the pointer
// turned into page events for the tools in widok_stron_wejscie.cpp; its own two tools, the
// text selection (zaznaczenie_ekran) and the PDF's links (linki_stron_ekran).

#include "app/viewer/linki_stron_ekran.h"
#include "app/viewer/narzedzia/host_narzedzi.h"
#include "app/viewer/pamiec_kafli.h"
#include "app/viewer/renderer_kafli.h"
#include "app/viewer/renderer_planu.h"
#include "app/viewer/strony_pdf.h"
#include "app/viewer/uklad_dokumentu.h"
#include "app/viewer/zaznaczenie_ekran.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <functional>
#include <optional>

class QSinglePointEvent;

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
    // Whether the zoom still follows the view's width (no zoom of the user's own yet).
    bool dopasowanyDoSzerokosci() const { return doSzerokosci_; }
    // Scale of each page at the last paint, for hit tests of the overlays.
    const QHash<int, double>& skaleStron() const { return skale_; }

    void ustawPrzesuwanie(bool wlaczone) { przesuwanie_ = wlaczone; }

    // The plan screen's tools: every pointer event over a page reaches them in page space
    // before the view's own handling, and their layers are painted over each page.
    HostNarzedzi& narzedzia() { return narzedzia_; }
    // A view point as a page event: on the page under it, or on `strona` when given (a drag
    // keeps its page). None when the view is not ready or no page is there; a hover off the
    // pages comes with page 0.
    std::optional<ZdarzenieStrony> zdarzenieStrony(RodzajZdarzenia rodzaj, QPointF punktWidoku,
                                                   std::optional<int> strona = std::nullopt) const;

    // Text selection, the view's own tool (one page at a time), and the PDF's links.
    ZaznaczanieTekstu& zaznaczanie() { return zaznaczanie_; }
    const ZaznaczanieTekstu& zaznaczanie() const { return zaznaczanie_; }

    // The lifecycle's view of the renderer.
    void wczytajDokument(const QByteArray& bajty, quint64 k) override { wczytaj(bajty, k); }
    bool gotowyDokument() const override { return gotowy(); }
    quint64 kluczDokumentu() const override { return klucz(); }
    QPointF pozycjaWidoku() const override { return pozycja(); }
    double zoomWidoku() const override { return zoom(); }
    void przejdzDoPozycji(QPointF p, double z) override { przejdzDo(p, z); }
    void przejdzNaStrone(int s) override { przejdzDoStrony(s); }
    int stronaWidoczna() const override { return biezacaStrona(); }

    static constexpr double kZoomMin = 0.02;
    static constexpr double kZoomMax = 24.0;
    static constexpr int kDlugieNacisniecieMs = 500;

signals:
    void wczytano(int stron);
    void bladWczytania(const QString& blad);
    void linkAktywowany(const QString& uri);
    // Released after any pointer interaction over the view.
    void puszczenie();
    void widokZmieniony();
    // A tile or preview arrived and was drawn for the first time for the view as it is now.
    void narysowano();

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
    // The width a page is fitted to: the view without the vertical bar, shown or not.
    double szerokoscDopasowania() const;
    void zamowKafle();
    QRectF widocznyUklad() const;
    void rysujStrone(QPainter& p, int i, const QRectF& r);
    void dlugieNacisniecie();
    // Converts a pointer event once and offers it to the tools; true when one took it.
    bool doNarzedzi(RodzajZdarzenia rodzaj, const QSinglePointEvent& e, std::optional<int> strona = std::nullopt);

    RendererKafli renderer_;
    PamiecKafli pamiec_;
    UkladDokumentu uklad_;
    QVector<StronaPdf> strony_;
    QHash<int, double> skale_;
    HostNarzedzi narzedzia_;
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
    int stronaGestu_ = 0;           // the page the pressed gesture started on
    bool przyciskRysika_ = false;   // the stylus barrel button, from the tablet events
    double pinchStart_ = 1.0;

    // Tools last: they leave the host before it goes.
    ZaznaczanieTekstu zaznaczanie_{*this, renderer_};
    LinkiStron linki_{*this};
};
