/*
 * Keeps screens as pages of a stacked widget: index 0 is the root and the last index is the
 * visible top. setRoot clears every page before adding; push and pop work at the end and emit a
 * signal naming the new top. Removed screens go through deleteLater, so they survive the current
 * event.
 */
#include "engine/navigator.h"

namespace engine {

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("nawigator"));
}

void Navigator::setRoot(QWidget* screen)
{
    // Each pass removes the current last page, so the index read next is still valid.
    while (count() > 0) {
        QWidget* w = widget(count() - 1);
        removeWidget(w);
        w->deleteLater();
    }
    addWidget(screen);
    setCurrentWidget(screen);
}

void Navigator::push(QWidget* screen)
{
    addWidget(screen);
    setCurrentWidget(screen);
    screen->setFocus();
    emit pushed(screen);
}

bool Navigator::pop()
{
    if (count() <= 1)
        return false;
    QWidget* w = widget(count() - 1);
    removeWidget(w);
    w->deleteLater();
    QWidget* now = widget(count() - 1);
    setCurrentWidget(now);
    emit returnedTo(now);
    return true;
}

QWidget* Navigator::top() const { return count() ? widget(count() - 1) : nullptr; }

QWidget* Navigator::root() const { return count() ? widget(0) : nullptr; }

Navigator* Navigator::of(const QWidget* w)
{
    // The search starts at the parent, so a navigator passed in finds an enclosing navigator, not
    // itself.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* n = qobject_cast<Navigator*>(p))
            return n;
    return nullptr;
}

} // namespace engine
