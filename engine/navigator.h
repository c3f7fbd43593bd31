#pragma once
// The screen stack: one root screen, others pushed on top and popped back.

#include <QStackedWidget>

#include <functional>
#include <memory>

namespace engine {

class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);

    // Replaces the whole stack with this root screen.
    void setRoot(QWidget* screen);
    // Takes ownership; the screen is shown on top.
    void push(QWidget* screen);
    // Removes and deletes the top screen; the root is never popped. Returns false at the root.
    bool pop();
    QWidget* top() const;
    QWidget* root() const;
    int depth() const { return count(); }

    // The navigator that shows `w`, or nullptr.
    static Navigator* of(const QWidget* w);

signals:
    // After a pop: the screen now on top.
    void returnedTo(QWidget* screen);
    void pushed(QWidget* screen);
};

} // namespace engine
