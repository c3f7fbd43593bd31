// The page view's input: each pointer gesture recognised (drag, tap, long press, middle
// click), converted once into a page event and offered to the tools; what none takes pans,
// zooms or scrolls the view.

#include "app/viewer/widok_stron_ekran.h"

#include "app/viewer/mysz_punkt.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QScrollBar>
#include <QTabletEvent>
#include <QWheelEvent>

#include <cmath>

namespace {
// Reduces Qt's device types to the tools' three kinds. A null device, and any type not listed
// here, counts as a mouse.
UrzadzenieWejscia urzadzenie(const QInputDevice* d)
{
    switch (d ? d->type() : QInputDevice::DeviceType::Mouse) {
    case QInputDevice::DeviceType::TouchScreen:
    case QInputDevice::DeviceType::TouchPad:
        return UrzadzenieWejscia::Dotyk;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
        return UrzadzenieWejscia::Rysik;
    default:
        return UrzadzenieWejscia::Mysz;
    }
}
} // namespace

std::optional<ZdarzenieStrony> WidokStron::zdarzenieStrony(RodzajZdarzenia rodzaj, QPointF punktWidoku,
                                                          std::optional<int> strona) const
{
    if (!gotowy_)
        return std::nullopt;
    const QPointF l = zWidokuDoUkladu(punktWidoku);
    const auto i = uklad_.stronaW(l);
    ZdarzenieStrony z;
    z.rodzaj = rodzaj;
    // A page above 0 that is passed in wins over the page under the point. A drag begun on page 3
    // that crosses onto page 4 still reports page 3, with coordinates relative to page 3; with no
    // page given, or page 0, the hit test decides.
    z.strona = strona && *strona > 0 ? *strona : (i ? *i + 1 : 0);
    z.punktWidoku = punktWidoku;
    z.globalny = viewport()->mapToGlobal(punktWidoku.toPoint());
    // Hovering or a secondary click off the pages still tells the tools (a preview goes away,
    // the selection's menu opens).
    if ((rodzaj == RodzajZdarzenia::Najechanie || rodzaj == RodzajZdarzenia::KlikWtorny) && z.strona == 0)
        return z;
    // Every other kind of event needs a real page, so page 0 or a page past the count gives none.
    if (z.strona < 1 || z.strona > liczbaStron())
        return std::nullopt;
    // Only true when the point really lies on the reported page. For a kept drag page the point
    // can fall outside it, and punkt then lies outside the page's bounds.
    z.naStronie = i && *i + 1 == z.strona;
    z.uklad = ukladStrony(z.strona);
    // The point is taken relative to the page's rectangle in layout coordinates, then turned into
    // PDF coordinates by that page's layout.
    z.punkt = z.uklad.doPdf(l - uklad_.prostokat(z.strona - 1).topLeft());
    z.naNiezaznaczonymTekscie = z.naStronie && zaznaczanie_.naNiezaznaczonymTekscie(z.strona, z.punkt);
    return z;
}

bool WidokStron::doNarzedzi(RodzajZdarzenia rodzaj, const QSinglePointEvent& e, std::optional<int> strona)
{
    // No page event means the tools are not offered anything and false is returned. Otherwise the
    // global position, computed from the rounded view point, is replaced by the event's own, and
    // the device, buttons and modifiers are added.
    auto z = zdarzenieStrony(rodzaj, e.position(), strona);
    if (!z)
        return false;
    z->globalny = e.globalPosition().toPoint();
    z->urzadzenie = urzadzenie(e.device());
    z->przyciskRysika = przyciskRysika_;
    z->przycisk = e.button();
    z->przyciski = e.buttons();
    z->modyfikatory = e.modifiers();
    return narzedzia_.zdarzenie(*z);
}

void WidokStron::dlugieNacisniecie()
{
    // The long-press timer can fire after a release or after the press became a drag, and then
    // nothing is sent.
    if (!wcisniety_ || przesunieto_)
        return;
    // This is set before sending, so the coming release is not also a tap, even if no tool takes
    // the long press or no page event can be made.
    dlugieWyslane_ = true;
    const QPoint gdzie = *wcisniety_;
    // The event uses the press position and the gesture's page, not the current pointer. The timer
    // supplies no buttons, so left is filled in.
    if (auto z = zdarzenieStrony(RodzajZdarzenia::DlugieNacisniecie, gdzie, stronaGestu_)) {
        z->przycisk = Qt::LeftButton;
        z->przyciski = Qt::LeftButton;
        z->przyciskRysika = przyciskRysika_;
        narzedzia_.zdarzenie(*z);
    }
}

void WidokStron::wheelEvent(QWheelEvent* e)
{
    // Ctrl with the wheel zooms around the pointer. One notch (120 units) multiplies the scale by
    // 1.15, two notches by about 1.32, and a notch back divides by 1.15; width fitting stops.
    if (e->modifiers() & Qt::ControlModifier) {
        doSzerokosci_ = false;
        const double kroki = e->angleDelta().y() / 120.0;
        ustawZoom(uklad_.skala() * std::pow(1.15, kroki), e->position());
        e->accept();
        return;
    }
    if ((e->modifiers() & Qt::ShiftModifier) && e->angleDelta().x() == 0) {
        // Shift turns the wheel sideways, as in other viewers.
        QScrollBar* h = horizontalScrollBar();
        // Pixel deltas from touchpads are used as they are. Otherwise the step is notches times
        // the system's wheel lines times the bar's single step, so one notch with 3 lines and a
        // step of 20 moves 60 pixels; it is subtracted so the wheel up scrolls left.
        const int krok = e->pixelDelta().y() != 0
            ? e->pixelDelta().y()
            : static_cast<int>(std::lround(e->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * h->singleStep()));
        h->setValue(h->value() - krok);
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void WidokStron::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        // The middle button only records where it went down; its release decides whether it was a
        // click.
        srodkowy_ = e->position();
        return;
    }
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    // A left press starts a gesture. The position is kept for the drag threshold and the long
    // press, and the page under it becomes the gesture's page for the later move and release.
    wcisniety_ = e->position().toPoint();
    ostatni_ = *wcisniety_;
    przesunieto_ = false;
    dlugieWyslane_ = false;
    const auto ps = gotowy_ ? uklad_.stronaW(zWidokuDoUkladu(e->position())) : std::nullopt;
    stronaGestu_ = ps ? *ps + 1 : 0;
    dlugie_.start();
    // The return value is ignored here; whether a tool took the press shows later through
    // gestZajety.
    doNarzedzi(RodzajZdarzenia::Wcisniecie, *e);
}

void WidokStron::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (wcisniety_ && (e->buttons() & Qt::LeftButton)) {
        // More than 4 pixels of Manhattan distance from the press makes it a drag. The flag then
        // stays for the rest of the gesture, so moving back does not turn it into a tap again.
        if ((pos - *wcisniety_).manhattanLength() > 4)
            przesunieto_ = true;
        if (przesunieto_)
            dlugie_.stop();
        // A tool that took the press follows the pointer from the first pixel.
        if (narzedzia_.gestZajety()) {
            doNarzedzi(RodzajZdarzenia::Ruch, *e, stronaGestu_);
            ostatni_ = pos;
            return;
        }
        if (przesunieto_) {
            // The bars move by the step since the last move, opposite to the pointer, so the page
            // follows it. When panning is forbidden, ostatni_ is still updated, so a later pan
            // does not jump.
            if (przesuwanie_ && narzedzia_.przesuwanieDozwolone()) {
                const QPoint d = pos - ostatni_;
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
                verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
            }
        }
        ostatni_ = pos;
        return;
    }
    // Moves with no button held are hovers, offered with the page under the pointer.
    if (!e->buttons())
        doNarzedzi(RodzajZdarzenia::Najechanie, *e);
}

void WidokStron::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        const auto start = srodkowy_;
        // The middle state is cleared before the signal, so a handler sees no press in progress.
        srodkowy_.reset();
        emit puszczenie();
        // A middle click that did not travel is a tap of the middle button.
        if (start && czySrodkowyKlik(*start, e->position()))
            doNarzedzi(RodzajZdarzenia::Stukniecie, *e);
        return;
    }
    if (e->button() != Qt::LeftButton || !wcisniety_) {
        QAbstractScrollArea::mouseReleaseEvent(e);
        return;
    }
    dlugie_.stop();
    // A tap is a release that neither travelled past the threshold nor sent a long press. This is
    // read before the press is reset.
    const bool tap = !przesunieto_ && !dlugieWyslane_;
    wcisniety_.reset();
    // The release goes to the tools with the gesture's page, tap or not. Only when no tool took it
    // and it was a tap does a separate tap follow, this one with the page under the release point.
    const bool wziete = doNarzedzi(RodzajZdarzenia::Puszczenie, *e, stronaGestu_);
    stronaGestu_ = 0;
    emit puszczenie();
    if (wziete || !tap)
        return;
    doNarzedzi(RodzajZdarzenia::Stukniecie, *e);
}

void WidokStron::keyPressEvent(QKeyEvent* e)
{
    // The tools see every key first, before Esc, zoom or scrolling.
    if (narzedzia_.klawisz(*e))
        return;
    // Esc first drops what a tool is in the middle of.
    if (e->key() == Qt::Key_Escape && narzedzia_.anuluj())
        return;
    // Alt+Left is the screen's "back", not a step sideways.
    if (e->key() == Qt::Key_Left && e->modifiers() == Qt::AltModifier) {
        // Ignoring the event lets it travel on to the parent widgets.
        e->ignore();
        return;
    }
    // Keyboard zoom is anchored on the middle of the viewport and steps by a factor of 1.25.
    const QPointF srodek(viewport()->width() / 2.0, viewport()->height() / 2.0);
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal) {
            doSzerokosci_ = false;
            ustawZoom(uklad_.skala() * 1.25, srodek);
            return;
        }
        if (e->key() == Qt::Key_Minus) {
            doSzerokosci_ = false;
            ustawZoom(uklad_.skala() / 1.25, srodek);
            return;
        }
        if (e->key() == Qt::Key_0) {
            // Fits the current page's width, or page 1 when biezacaStrona gives 0, then turns
            // width fitting back on.
            ustawZoom(zoomDoSzerokosci(std::max(1, biezacaStrona())), srodek);
            doSzerokosci_ = true;
            return;
        }
    }
    if (e->key() == Qt::Key_Home) {
        // Home and End go to the top and bottom of the whole document, not of the page.
        verticalScrollBar()->setValue(0);
        return;
    }
    if (e->key() == Qt::Key_End) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void WidokStron::contextMenuEvent(QContextMenuEvent* e)
{
    // Off the pages this is still a secondary click, with page 0. A menu opened from the keyboard
    // carries no button; what the tools do not take goes to the base class.
    if (auto z = zdarzenieStrony(RodzajZdarzenia::KlikWtorny, e->pos())) {
        z->globalny = e->globalPos();
        z->przycisk = e->reason() == QContextMenuEvent::Mouse ? Qt::RightButton : Qt::NoButton;
        z->modyfikatory = e->modifiers();
        z->przyciskRysika = przyciskRysika_;
        if (narzedzia_.zdarzenie(*z)) {
            e->accept();
            return;
        }
    }
    QAbstractScrollArea::contextMenuEvent(e);
}

bool WidokStron::viewportEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        // Only the barrel button is read here; the pointer itself comes as mouse events.
        przyciskRysika_ = static_cast<QTabletEvent*>(e)->buttons() & (Qt::RightButton | Qt::MiddleButton);
        break;
    case QEvent::TouchCancel:
        // A cancelled touch ends the gesture. A tool holding it gets Anulowanie with the gesture's
        // page, and the press and timer are dropped, so no tap or long press follows.
        if (narzedzia_.gestZajety()) {
            ZdarzenieStrony z;
            z.rodzaj = RodzajZdarzenia::Anulowanie;
            z.strona = stronaGestu_;
            narzedzia_.zdarzenie(z);
        }
        wcisniety_.reset();
        dlugie_.stop();
        break;
    default:
        break;
    }
    if (e->type() == QEvent::Gesture) {
        auto* g = static_cast<QGestureEvent*>(e);
        if (auto* pinch = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted)
                pinchStart_ = uklad_.skala();
            doSzerokosci_ = false;
            // The start scale times the total factor follows the fingers from the start instead of
            // compounding each step; a start of 1.0 and a total of 1.5 gives 1.5. The anchor is
            // the pinch centre mapped into the viewport.
            ustawZoom(pinchStart_ * pinch->totalScaleFactor(), viewport()->mapFromGlobal(pinch->centerPoint().toPoint()));
            // A pinch is not a tap or a long press.
            dlugie_.stop();
            przesunieto_ = true;
            g->accept(pinch);
            return true;
        }
    }
    if (e->type() == QEvent::NativeGesture) {
        auto* n = static_cast<QNativeGestureEvent*>(e);
        if (n->gestureType() == Qt::ZoomNativeGesture) {
            doSzerokosci_ = false;
            // The native value is an increment, so 0.1 multiplies the current scale by 1.1.
            ustawZoom(uklad_.skala() * (1.0 + n->value()), n->position());
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(e);
}
