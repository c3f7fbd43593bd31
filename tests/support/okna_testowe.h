#pragma once
// Reaching into dialogs and menus from a test: they run their own loops, so the test acts on
// them from a timer once they show.

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Acts once on the first visible window of type T.
template <class T>
QPointer<QTimer> gdyPokaze(std::function<void(T*)> akcja)
{
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, akcja] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<T*>(w);
            if (d && d->isVisible()) {
                t->stop();
                t->deleteLater();
                akcja(d);
                return;
            }
        }
    });
    t->start();
    return t;
}

// The push button of `w` with this text, or nullptr.
inline QPushButton* przycisk(QWidget* w, const QString& tekst)
{
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == tekst)
            return b;
    return nullptr;
}
