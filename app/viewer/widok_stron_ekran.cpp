/*
 * Shows the pages of one PDF in a scroll area and requests rendered tiles for the part in view.
 * wczytaj hands bytes and a key to the tile renderer; loads, tiles and previews arriving with a
 * key other than klucz_ are dropped, so results of an older document never land. uklad_ holds the
 * page rectangles at the current scale in layout pixels; a viewport point maps to layout by adding
 * the visible top-left, and to page coordinates through that page's UkladStrony. Scrolling, zoom
 * and resize recompute the bar ranges in przeliczPaski and request tiles, at once or after a 60 ms
 * single-shot delay.
 */
#include "app/viewer/widok_stron_ekran.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

WidokStron::WidokStron(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->grabGesture(Qt::PinchGesture);
    setFocusPolicy(Qt::StrongFocus);
    // Restarting this single-shot timer during a stream of zoom steps delays the tile request
    // until 60 ms after the last step.
    zamowZaChwile_.setSingleShot(true);
    zamowZaChwile_.setInterval(60);
    connect(&zamowZaChwile_, &QTimer::timeout, this, &WidokStron::zamowKafle);
    narzedzia_.ustawOdswiezanie([this] { viewport()->update(); });
    dlugie_.setSingleShot(true);
    dlugie_.setInterval(kDlugieNacisniecieMs);
    connect(&dlugie_, &QTimer::timeout, this, &WidokStron::dlugieNacisniecie);
    narzedzia_.dodaj(&zaznaczanie_);
    narzedzia_.dodaj(&linki_);
    connect(&linki_, &LinkiStron::aktywowany, this, &WidokStron::linkAktywowany);
    connect(&renderer_, &RendererKafli::wczytany, this, &WidokStron::poWczytaniu);
    // A tile rendered for an earlier key belongs to a replaced document and is thrown away.
    connect(&renderer_, &RendererKafli::kafelGotowy, this, [this](quint64 k, KafelId id, QImage img) {
        if (k != klucz_)
            return;
        pamiec_.wstawKafel(id, img);
        viewport()->update();
        emit narysowano();
    });
    connect(&renderer_, &RendererKafli::podgladGotowy, this, [this](quint64 k, int s, QImage img) {
        if (k != klucz_)
            return;
        pamiec_.wstawPodglad(s, img);
        viewport()->update();
        emit narysowano();
    });
}

WidokStron::~WidokStron() = default;

void WidokStron::wczytaj(const QByteArray& bajty, quint64 klucz)
{
    // gotowy_ stays false until poWczytaniu receives the same key; the cache is emptied so no tile
    // of the old document is drawn.
    klucz_ = klucz;
    gotowy_ = false;
    pamiec_.wyczysc();
    zaznaczanie_.nowyDokument();
    renderer_.wczytaj(bajty, klucz);
}

void WidokStron::poWczytaniu(quint64 klucz, QVector<StronaPdf> strony, QString blad)
{
    if (klucz != klucz_)
        return;
    // On error the pages and layout are emptied but the scale is kept for the next document.
    if (!blad.isEmpty()) {
        gotowy_ = false;
        strony_.clear();
        uklad_.ustaw({}, uklad_.skala());
        przeliczPaski();
        viewport()->update();
        emit bladWczytania(blad);
        return;
    }
    strony_ = std::move(strony);
    QVector<QSizeF> rozmiary;
    for (const StronaPdf& s : strony_)
        rozmiary.push_back(s.rozmiar());
    uklad_.ustaw(rozmiary, uklad_.skala());
    // The width fit is computed from the first page, index 0.
    if (doSzerokosci_)
        uklad_.ustawSkale(uklad_.skalaDoSzerokosci(0, szerokoscDopasowania()));
    poprzedniaSkala_ = 0;
    przeliczPaski();
    gotowy_ = true;
    zamowKafle();
    viewport()->update();
    emit wczytano(static_cast<int>(strony_.size()));
}

// For example, a 1000 px contents width with a 15 px bar hint fits pages to 985 px.
double WidokStron::szerokoscDopasowania() const
{
    // The vertical bar's place is always left out: were the fit to take it when the bar hides,
    // the taller page would bring the bar back, and the view would never settle.
    return std::max(0, contentsRect().width() - verticalScrollBar()->sizeHint().width());
}

void WidokStron::przeliczPaski()
{
    const QSizeF c = uklad_.rozmiarCalosci();
    const QSize v = viewport()->size();
    // A fitted width lands on the view's edge up to rounding, which must not call for a bar.
    auto nadmiar = [](double calosc, int widok) { return std::max(0, static_cast<int>(std::ceil(calosc - 0.01)) - widok); };
    // For example, a fitted width of 800.004 against an 800 px view gives ceil(799.994) = 800, so
    // the range stays 0 and no bar appears.
    horizontalScrollBar()->setRange(0, nadmiar(c.width(), v.width()));
    verticalScrollBar()->setRange(0, nadmiar(c.height(), v.height()));
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setPageStep(v.height());
    horizontalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setSingleStep(40);
}

QRectF WidokStron::widocznyUklad() const
{
    const QSizeF c = uklad_.rozmiarCalosci();
    const QSize v = viewport()->size();
    // A document narrower than the view sits in its middle.
    const double x = c.width() < v.width() ? -(v.width() - c.width()) / 2.0 : horizontalScrollBar()->value();
    return QRectF(x, verticalScrollBar()->value(), v.width(), v.height());
}

QPointF WidokStron::zWidokuDoUkladu(QPointF p) const
{
    return p + widocznyUklad().topLeft();
}

QPointF WidokStron::doUkladu(QPoint globalny) const
{
    return zWidokuDoUkladu(viewport()->mapFromGlobal(globalny));
}

QPointF WidokStron::pozycja() const
{
    return widocznyUklad().topLeft();
}

QVector<QRectF> WidokStron::prostokatyStron() const
{
    QVector<QRectF> w;
    for (int i = 0; i < uklad_.liczbaStron(); ++i)
        w.push_back(uklad_.prostokat(i));
    return w;
}

// 1-based; 0 until a document has loaded.
int WidokStron::biezacaStrona() const
{
    if (!gotowy_)
        return 0;
    return uklad_.najbardziejWidoczna(widocznyUklad()) + 1;
}

const StronaPdf* WidokStron::strona(int s) const
{
    return (s >= 1 && s <= strony_.size()) ? &strony_[s - 1] : nullptr;
}

// The factor is the page's shown width over its own width; a page with zero width falls back to
// 1.0, and a page number out of range gives a default layout.
UkladStrony WidokStron::ukladStrony(int s) const
{
    const StronaPdf* st = strona(s);
    if (!st)
        return {};
    const double szer = st->rozmiar().width();
    return st->uklad(szer > 0 ? uklad_.prostokat(s - 1).width() / szer : 1.0);
}

std::optional<TrafienieStrony> WidokStron::trafienie(QPoint punktWidoku) const
{
    if (!gotowy_)
        return std::nullopt;
    // The hit point is turned into page coordinates relative to the hit page's top-left corner.
    const QPointF l = zWidokuDoUkladu(punktWidoku);
    const auto i = uklad_.stronaW(l);
    if (!i)
        return std::nullopt;
    TrafienieStrony t;
    t.strona = *i + 1;
    t.punkt = ukladStrony(t.strona).doPdf(l - uklad_.prostokat(*i).topLeft());
    t.naNiezaznaczonymTekscie = zaznaczanie_.naNiezaznaczonymTekscie(t.strona, t.punkt);
    return t;
}

double WidokStron::zoomDoSzerokosci(int s) const
{
    // Page numbers below 1 fall back to the first page.
    return uklad_.skalaDoSzerokosci(std::max(0, s - 1), szerokoscDopasowania());
}

void WidokStron::ustawZoom(double zoom, QPointF kotwica)
{
    // A zoom of its own ends the width fit: the next resize keeps it.
    doSzerokosci_ = false;
    // Out-of-range zooms are clamped to the limits first, so an equal clamped value returns below
    // without any change.
    zoom = std::clamp(zoom, kZoomMin, kZoomMax);
    const double stara = uklad_.skala();
    if (std::abs(zoom - stara) < 1e-9)
        return;
    const QPointF l = zWidokuDoUkladu(kotwica);
    const auto i = uklad_.stronaW(l);
    QPointF punktPt;
    QPointF nowyL;
    // The anchor is kept in place: a point 200 px into a page at scale 1, zoomed to 2, sits 400 px
    // in from the page's new corner, and the bars are set so that it is again under kotwica. Off
    // the pages, the layout point is scaled by the zoom ratio.
    if (i)
        punktPt = (l - uklad_.prostokat(*i).topLeft()) / stara;
    poprzedniaSkala_ = stara;
    uklad_.ustawSkale(zoom);
    nowyL = i ? uklad_.prostokat(*i).topLeft() + punktPt * zoom : l * (zoom / stara);
    przeliczPaski();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(nowyL.x() - kotwica.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(nowyL.y() - kotwica.y())));
    viewport()->update();
    zamowZaChwile_.start();
    emit widokZmieniony();
}

// Restores a saved top-left and zoom; tiles are requested at once rather than after the delay.
void WidokStron::przejdzDo(QPointF lewyGorny, double zoom)
{
    doSzerokosci_ = false;
    poprzedniaSkala_ = uklad_.skala();
    uklad_.ustawSkale(std::clamp(zoom, kZoomMin, kZoomMax));
    przeliczPaski();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(lewyGorny.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(lewyGorny.y())));
    viewport()->update();
    zamowKafle();
    emit widokZmieniony();
}

void WidokStron::przejdzDoStrony(int s)
{
    // Out-of-range page numbers are ignored; only the vertical bar moves, to the page's top less
    // the margin.
    if (s < 1 || s > uklad_.liczbaStron())
        return;
    verticalScrollBar()->setValue(
        static_cast<int>(std::lround(uklad_.prostokat(s - 1).top() - UkladDokumentu::kMargines)));
    zamowKafle();
}

void WidokStron::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The width fit is recomputed on resize only while a document is loaded and no zoom of its own
    // has ended the fit.
    if (gotowy_ && doSzerokosci_) {
        poprzedniaSkala_ = uklad_.skala();
        uklad_.ustawSkale(uklad_.skalaDoSzerokosci(0, szerokoscDopasowania()));
    }
    przeliczPaski();
    zamowZaChwile_.start();
}

// The shifts are not needed, because painting reads the bar values through widocznyUklad.
void WidokStron::scrollContentsBy(int, int)
{
    viewport()->update();
    zamowKafle();
    emit widokZmieniony();
}
