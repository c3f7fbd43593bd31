/*
 * Opens a note's photo, recording or video and shows full-size viewers for photos and voice notes.
 * otworzPlikNotatki sends every open through otworzZalacznik and turns each failure state into a
 * message. PodgladZdjecia is a graphics view whose dopasowane_ flag tracks fit-to-window mode:
 * resize and show refit only while it is set, and any zoom clears it. ZdjecieDialog decodes the
 * photo at a capped size into a scene for that view. NagranieDialog shows the recording's length
 * on a panel in the note's colour, with a play button that goes back through otworzPlikNotatki.
 */
#include "app/viewer/notatki/media_dialog.h"

#include "app/diag/komunikaty.h"
#include "app/viewer/notatki/lista_notatek.h"
#include "app/viewer/notatki/note_style.h"
#include "app/viewer/glify.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGestureEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

OtwieraczPlikow otwieraczSystemowy()
{
    // Returns whatever QDesktopServices::openUrl reports for the URL.
    return [](const QUrl& u) { return QDesktopServices::openUrl(u); };
}

bool otworzPlikNotatki(QWidget* ekran, const QString& folder, const QString& nazwa, RodzajPliku rodzaj,
                       const OtwieraczPlikow& otwieracz)
{
    const WynikOtwarcia w = otworzZalacznik(folder, nazwa, otwieracz);
    // The reason is used only in the odmowa and blad branches: odmowa means outside the
    // attachments folder, blad means no application.
    const QString powod = w.stan == WynikOtwarcia::Stan::odmowa ? QStringLiteral("plik spoza folderu załączników")
                                                                 : QStringLiteral("brak programu, który go otworzy");
    switch (w.stan) {
    case WynikOtwarcia::Stan::otwarty:
        return true;
    case WynikOtwarcia::Stan::brakPliku:
        komunikat(ekran, (rodzaj == RodzajPliku::zdjecie    ? QStringLiteral("Brak pliku zdjęcia: ")
                          : rodzaj == RodzajPliku::nagranie ? QStringLiteral("Brak pliku nagrania: ")
                                                            : QStringLiteral("Brak pliku filmu: ")) +
                             nazwa);
        return false;
    case WynikOtwarcia::Stan::odmowa:
    case WynikOtwarcia::Stan::blad:
        // Only the photo message names the file; recordings and videos share the "odtworzyć" text.
        if (rodzaj == RodzajPliku::zdjecie)
            komunikat(ekran, QStringLiteral("Nie udało się otworzyć ") + nazwa + QStringLiteral(": ") + powod);
        else
            komunikat(ekran, QStringLiteral("Nie udało się odtworzyć: ") + powod);
        return false;
    }
    // Reached only for a state outside the enum's named cases.
    return false;
}

PodgladZdjecia::PodgladZdjecia(QGraphicsScene* scena, QWidget* rodzic) : QGraphicsView(scena, rodzic)
{
    // Dragging pans the view and zoom stays under the pointer. Pinch is grabbed on the viewport
    // because viewportEvent is where gestures arrive.
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    viewport()->grabGesture(Qt::PinchGesture);
}

// m11 is the scale because every transform set here is a uniform fromScale(k, k) with no rotation.
double PodgladZdjecia::skala() const { return transform().m11(); }

// The smaller ratio keeps the whole photo visible: 4000x3000 in 800x500 gives min(0.2, 0.1667) =
// 0.1667. An empty scene or viewport gives 1.0.
double PodgladZdjecia::skalaDopasowania() const
{
    const QRectF r = sceneRect();
    const QSize v = maximumViewportSize();
    if (r.isEmpty() || v.isEmpty())
        return 1.0;
    return std::min(double(v.width()) / r.width(), double(v.height()) / r.height());
}

void PodgladZdjecia::dopasuj()
{
    dopasowane_ = true;
    setTransform(QTransform::fromScale(skalaDopasowania(), skalaDopasowania()));
    centerOn(sceneRect().center());
}

// The lower limit uses the fitted scale only when it is below 1. A fit of 0.25 allows down to
// 0.0625, while a small photo fitted at 2 still stops at 0.25.
void PodgladZdjecia::ustawSkale(double k, QPointF wokol)
{
    // From a quarter of the fitted size up to eight times the photo's own pixels.
    const double nowa = std::clamp(k, std::min(1.0, skalaDopasowania()) / 4.0, 8.0);
    // The scene point is taken before the transform changes, so it can be mapped back afterwards.
    const QPointF punktSceny = mapToScene(wokol.toPoint());
    dopasowane_ = false;
    // NoAnchor keeps setTransform from moving the view itself, so only the scroll-bar correction
    // below positions it. The usual anchor is restored at the end.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setTransform(QTransform::fromScale(nowa, nowa));
    // The scene point under the pointer stays under it.
    const QPointF przesuniecie = mapFromScene(punktSceny) - wokol;
    // The offset is rounded to whole scroll steps, and scroll bars clamp to their range, so near
    // an edge the point can drift.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::lround(przesuniecie.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(przesuniecie.y())));
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

void PodgladZdjecia::resizeEvent(QResizeEvent* e)
{
    QGraphicsView::resizeEvent(e);
    // After a manual zoom, a resize keeps the chosen scale.
    if (dopasowane_)
        dopasuj();
}

void PodgladZdjecia::showEvent(QShowEvent* e)
{
    QGraphicsView::showEvent(e);
    if (dopasowane_)
        dopasuj();
}

void PodgladZdjecia::wheelEvent(QWheelEvent* e)
{
    // Ctrl+wheel zooms around the pointer as on the plan; the plain wheel scrolls.
    if (e->modifiers() & Qt::ControlModifier) {
        // One notch of 120 multiplies the scale by 1.25, and one notch back by 0.8. A
        // horizontal-only wheel (y 0) is still accepted and does nothing.
        const int krok = e->angleDelta().y();
        if (krok != 0)
            ustawSkale(skala() * std::pow(1.25, krok / 120.0), e->position());
        e->accept();
        return;
    }
    QGraphicsView::wheelEvent(e);
}

void PodgladZdjecia::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Fitted and the photo's own pixels, in turn; 1:1 keeps the clicked spot under the pointer.
    if (dopasowane_ || std::abs(skala() - skalaDopasowania()) < 1e-6)
        ustawSkale(1.0, e->position());
    else
        dopasuj();
    e->accept();
}

bool PodgladZdjecia::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::Gesture) {
        auto* g = static_cast<QGestureEvent*>(e);
        // gesture() gives null when the event holds no pinch; such events fall through to the base
        // class.
        if (auto* pinch = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
            // totalScaleFactor is relative to the gesture's start, so the scale at start is kept.
            // Multiplying the current scale instead would compound every step.
            if (pinch->state() == Qt::GestureStarted)
                skalaPrzedSzczypnieciem_ = skala();
            ustawSkale(skalaPrzedSzczypnieciem_ * pinch->totalScaleFactor(),
                       viewport()->mapFromGlobal(pinch->centerPoint().toPoint()));
            g->accept(pinch);
            return true;
        }
    }
    if (e->type() == QEvent::NativeGesture) {
        auto* n = static_cast<QNativeGestureEvent*>(e);
        if (n->gestureType() == Qt::ZoomNativeGesture) {
            // The native zoom value is an increment: 0.1 multiplies the current scale by 1.1.
            ustawSkale(skala() * (1.0 + n->value()), n->position());
            return true;
        }
    }
    return QGraphicsView::viewportEvent(e);
}

ZdjecieDialog::ZdjecieDialog(const QString& sciezka, const QString& stopka, QWidget* rodzic) : QDialog(rodzic)
{
    setWindowTitle(QFileInfo(sciezka).fileName());
    auto* uklad = new QVBoxLayout(this);
    auto* scena = new QGraphicsScene(this);
    QImageReader r(sciezka);
    r.setAutoTransform(true);
    // A 60-megapixel photo is shown at screen size; zooming in needs no more than that.
    const QSize pelny = r.size();
    // An 8000x6000 photo is decoded as 4096x3072; a photo no larger than 4096 on either side is
    // read at full size.
    if (pelny.isValid() && std::max(pelny.width(), pelny.height()) > 4096)
        r.setScaledSize(pelny.scaled(4096, 4096, Qt::KeepAspectRatio));
    const QImage obraz = r.read();
    if (!obraz.isNull())
        scena->addPixmap(QPixmap::fromImage(obraz))->setTransformationMode(Qt::SmoothTransformation);
    else
        scena->addText(QStringLiteral("Nie da się wyświetlić zdjęcia"));
    // The scene rect is fixed to the content, so fitting and zoom limits are measured against the
    // photo alone.
    scena->setSceneRect(scena->itemsBoundingRect());
    widok_ = new PodgladZdjecia(scena, this);
    widok_->setObjectName(QStringLiteral("zdjecie"));
    widok_->setToolTip(QStringLiteral("Ctrl+kółko lub szczypanie: powiększenie · dwuklik: całe zdjęcie / 1:1"));
    auto* widok = widok_;
    uklad->addWidget(widok, 1);
    auto* dol = new QHBoxLayout;
    auto* opis = new QLabel(stopka, this);
    opis->setObjectName(QStringLiteral("stopka"));
    dol->addWidget(opis, 1);
    auto* zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::accept);
    dol->addWidget(zamknij);
    uklad->addLayout(dol);
    // As large as the screen allows, up to 900 x 700.
    QSize rozmiar(900, 700);
    // The parent's screen is used, else the primary one, less a 40 x 60 margin. With 1366x728
    // available, the dialog becomes 900x668.
    if (const QScreen* e = rodzic ? rodzic->screen() : QGuiApplication::primaryScreen())
        rozmiar = rozmiar.boundedTo(e->availableGeometry().size() - QSize(40, 60));
    resize(rozmiar);
}

void showPhotoFull(QWidget* rodzic, const QString& folder, const Note& n)
{
    // A note without a photo gives an empty name, which ends in the "Brak pliku" message below.
    const QString nazwa = n.photo.value_or(QString());
    const auto sciezka = sciezkaZalacznika(folder, nazwa);
    if (!sciezka || !QFileInfo(*sciezka).isFile()) {
        komunikat(rodzic, QStringLiteral("Brak pliku zdjęcia: ") + nazwa);
        return;
    }
    // Runs modally on the stack; the function returns when the dialog is closed.
    ZdjecieDialog d(*sciezka, QStringLiteral("#%1 · %2").arg(n.nr).arg(nazwa), rodzic);
    d.exec();
}

NagranieDialog::NagranieDialog(const QString& folder, const Note& n, const OtwieraczPlikow& otwieracz, QWidget* rodzic)
    : QDialog(rodzic)
{
    const QString nazwa = n.audio.value_or(QString());
    const auto sciezka = sciezkaZalacznika(folder, nazwa);
    // jest decides the glyph, the button text and whether "Odtwórz" is enabled.
    const bool jest = sciezka && QFileInfo(*sciezka).isFile();
    setWindowTitle(QStringLiteral("Notatka głosowa"));
    auto* uklad = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFixedHeight(220);
    // The panel's background is the note's own colour from noteColorFor.
    const QColor kolor = noteColorFor(n);
    panel->setStyleSheet(QStringLiteral("#panel { background:%1; border-radius:12px; } QLabel { color:white; }").arg(kolor.name()));
    {
        auto* v = new QVBoxLayout(panel);
        v->addStretch();
        auto* glif = new QLabel(panel);
        glif->setObjectName(QStringLiteral("glif"));
        glif->setPixmap(obrazGlifu(jest ? GlifRamki::FalaDzwieku : GlifRamki::Ostrzezenie, Qt::white, 72));
        v->addWidget(glif, 0, Qt::AlignHCenter);
        auto* czas = new QLabel(n.audioMs ? sekundyNagrania(*n.audioMs) : QStringLiteral("nieznany czas"), panel);
        czas->setObjectName(QStringLiteral("czas"));
        QFont f = czas->font();
        f.setPixelSize(18);
        czas->setFont(f);
        v->addWidget(czas, 0, Qt::AlignHCenter);
        v->addStretch();
    }
    uklad->addWidget(panel);
    auto* dol = new QHBoxLayout;
    auto* opis = new QLabel(QStringLiteral("#%1 · str. %2\n%3").arg(n.nr).arg(n.page).arg(nazwa), this);
    opis->setObjectName(QStringLiteral("stopka"));
    // Two lines of text plus 4 px: the number and page line, then the file name.
    opis->setMaximumHeight(opis->fontMetrics().lineSpacing() * 2 + 4);
    dol->addWidget(opis, 1);
    auto* odtworz = new QPushButton(jest ? QStringLiteral("Odtwórz") : QStringLiteral("brak pliku"), this);
    odtworz->setObjectName(QStringLiteral("odtworz"));
    odtworz->setEnabled(jest);
    // folder, nazwa and otwieracz are captured by value; the dialog is the parent of any error
    // message.
    connect(odtworz, &QPushButton::clicked, this,
            [this, folder, nazwa, otwieracz] { otworzPlikNotatki(this, folder, nazwa, RodzajPliku::nagranie, otwieracz); });
    dol->addWidget(odtworz);
    auto* zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::accept);
    dol->addWidget(zamknij);
    uklad->addLayout(dol);
    resize(420, 320);
}

void showAudioFull(QWidget* rodzic, const QString& folder, const Note& n, const OtwieraczPlikow& otwieracz)
{
    // No file check here: the dialog itself shows "brak pliku" and a disabled button.
    NagranieDialog d(folder, n, otwieracz, rodzic);
    d.exec();
}
