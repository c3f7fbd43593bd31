// X11 and Wayland: the window manager draws the frame and follows the theme and the scale
// itself; the wake-up is a Qt event posted to the window object.
#include "runner/okno_natywne.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace runner {

static_assert(kWakeEventType > QEvent::User && kWakeEventType < QEvent::MaxUser);

void prepareNativeWindow(std::uintptr_t) {}

void applyTheme(std::uintptr_t) {}

bool handleNativeMessage(void*, std::intptr_t*) { return false; }

bool postWakeUp(std::uintptr_t window)
{
    auto* target = reinterpret_cast<QObject*>(window);
    if (!target || !QCoreApplication::instance())
        return false;
    QCoreApplication::postEvent(target, new QEvent(static_cast<QEvent::Type>(kWakeEventType)));
    return true;
}

} // namespace runner
