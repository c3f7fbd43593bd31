#include "runner/okno_glowne.h"

#include "runner/geometria_okna.h"
#include "runner/okno_natywne.h"
#include "runner/rejestracja_miernika.h"
#include "runner/task_queue.h"
#include "runner/wtyczki/wtyczki.h"

#include "engine/engine.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace runner {

OknoGlowne::OknoGlowne()
{
    setWindowTitle(QStringLiteral("Kelvaro"));
    // Geometry in device-independent pixels: the screen's scale multiplies both on the way out.
    QSettings ustawienia(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    std::optional<MiejsceOkna> zapamietane;
    if (const QVariant g = ustawienia.value(QLatin1String(kPrefGeometriaOkna)); g.canConvert<QRect>())
        zapamietane = MiejsceOkna{g.toRect(), ustawienia.value(QLatin1String(kPrefOknoNaCalyEkran)).toBool()};
    QList<QRect> ekrany;
    if (const QScreen* glowny = QGuiApplication::primaryScreen())
        ekrany << glowny->availableGeometry();
    for (const QScreen* ekran : QGuiApplication::screens()) {
        if (ekran != QGuiApplication::primaryScreen())
            ekrany << ekran->availableGeometry();
    }
    const MiejsceOkna miejsce = miejsceOkna(ekrany, zapamietane);
    move(miejsce.geometria.topLeft());
    resize(miejsce.geometria.size());
    if (miejsce.naCalyEkran)
        setWindowState(windowState() | Qt::WindowMaximized);
    auto* uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 0);
}

OknoGlowne::~OknoGlowne() { zniszcz(); }

std::uintptr_t OknoGlowne::uchwytBudzenia()
{
#ifdef Q_OS_WIN
    return static_cast<std::uintptr_t>(winId());
#else
    return reinterpret_cast<std::uintptr_t>(static_cast<QObject*>(this));
#endif
}

bool OknoGlowne::utworz(const QString& bibliotekaApp, const QStringList& argumenty, QString* blad)
{
    winId();   // the native window exists from here on, still hidden
    prepareNativeWindow(static_cast<std::uintptr_t>(winId()));

    engine_ = std::make_unique<engine::Engine>();
    widok_ = engine_->view();
    if (!widok_) {
        if (blad)
            *blad = QStringLiteral("Silnik nie utworzył widoku");
        return false;
    }
    registerPlatformPlugins(engine_->registrar(), this);

    layout()->addWidget(widok_);
    widok_->setFocus();   // later activations give the focus back to whichever widget had it

    if (!engine_->run(bibliotekaApp, argumenty, blad))
        return false;
    // The meter comes once the application has opened its log, so the session's start line
    // heads the log and the registration lines follow it. Nothing reaches the meter before
    // the window is shown, so no call can find its channels missing.
    const std::uintptr_t uchwyt = uchwytBudzenia();
    registerMeter(engine_.get(), [uchwyt] { return postWakeUp(uchwyt); });

    windowHandle()->installEventFilter(this);
    QPointer<OknoGlowne> self(this);
    engine_->onNextFrame([self] {
        if (self)
            self->show();
    });
    return true;
}

void OknoGlowne::zniszcz()
{
    unregisterMeter();
    delete widok_.data();
    engine_.reset();
}

void OknoGlowne::closeEvent(QCloseEvent* e)
{
    QSettings ustawienia(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
    // The frame's corner and the client size, as they are given back at the next start.
    const QRect normalna = normalGeometry();
    ustawienia.setValue(QLatin1String(kPrefGeometriaOkna),
                        QRect(isMaximized() ? normalna.topLeft() : pos(), normalna.size()));
    ustawienia.setValue(QLatin1String(kPrefOknoNaCalyEkran), isMaximized());
    QWidget::closeEvent(e);
}

bool OknoGlowne::event(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(kWakeEventType)) {
        taskQueue().drain();
        return true;
    }
    return QWidget::event(e);
}

bool OknoGlowne::eventFilter(QObject* watched, QEvent* e)
{
    // The expose is painted and flushed synchronously; the queued call runs after the flush.
    if (e->type() == QEvent::Expose && windowHandle() && watched == windowHandle() && windowHandle()->isExposed()
        && pierwszyObraz_) {
        QTimer::singleShot(0, this, [callback = std::exchange(pierwszyObraz_, {})] { callback(); });
    }
    return QWidget::eventFilter(watched, e);
}

bool OknoGlowne::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    std::intptr_t wynik = 0;
    if (handleNativeMessage(message, &wynik)) {
        if (result)
            *result = static_cast<qintptr>(wynik);
        return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
}

} // namespace runner
