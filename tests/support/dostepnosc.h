#pragma once
// What a screen reader finds on a screen: the buttons that show only a glyph and have no
// accessible name, and the names of a list's rows.

#include "app/diag/nazwy_przyciskow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QStringList>
#include <QWidget>

// "objectName: hint" of every visible glyph-only button of `ekran` whose accessible name is
// empty or differs from its hint.
inline QStringList przyciskiBezNazwy(QWidget* ekran)
{
    QStringList wynik;
    for (QAbstractButton* b : ekran->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !przyciskBezSlow(*b))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        const QString nazwa = a ? a->text(QAccessible::Name) : QString();
        if (nazwa.isEmpty() || nazwa != b->toolTip())
            wynik << b->objectName() + QStringLiteral(": ") + b->toolTip();
    }
    return wynik;
}

inline QStringList nazwyWierszy(QAbstractItemView* lista)
{
    QStringList wynik;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(lista);
    for (int i = 0; a && i < a->childCount(); ++i)
        if (QAccessibleInterface* c = a->child(i); c && c->role() != QAccessible::ScrollBar)
            wynik << c->text(QAccessible::Name);
    return wynik;
}
