#pragma once
// Checks that a screen's message area is its own: the bar lies inside the screen and no other
// visible widget reaches into it (geometries, not pixels).

#include "app/diag/komunikaty.h"

#include <QRect>
#include <QStringList>
#include <QWidget>

// The part of `w` that is on screen: its rectangle cut by every parent's up to `ekran`, in
// global coordinates.
inline QRect widocznaCzesc(QWidget* w, QWidget* ekran)
{
    QRect r(w->mapToGlobal(QPoint()), w->size());
    for (QWidget* p = w->parentWidget(); p && p != ekran->parentWidget(); p = p->parentWidget())
        r &= QRect(p->mapToGlobal(QPoint()), p->size());
    return r;
}

// Names (object name, else class) of the visible widgets of `ekran` that overlap its message
// bar; "(brak paska)" when no bar is shown and "(poza ekranem)" when the bar sticks out.
inline QStringList zaslaniajaKomunikat(QWidget* ekran)
{
    PasekKomunikatu* pasek = pasekKomunikatu(ekran);
    if (!pasek || !pasek->isVisible())
        return {QStringLiteral("(brak paska)")};
    QStringList wynik;
    const QRect obszar(pasek->mapToGlobal(QPoint()), pasek->size());
    if (!QRect(ekran->mapToGlobal(QPoint()), ekran->size()).contains(obszar))
        wynik << QStringLiteral("(poza ekranem)");
    for (QWidget* w : ekran->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || w == pasek || pasek->isAncestorOf(w) || w->isAncestorOf(pasek))
            continue;
        const QRect r = widocznaCzesc(w, ekran);
        if (!r.isEmpty() && r.intersects(obszar))
            wynik << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return wynik;
}
