#pragma once
// The plan list: the first and only root screen.

#include <QWidget>

namespace engine {
class Engine;
}

class QLabel;

class Home : public QWidget {
    Q_OBJECT
public:
    explicit Home(engine::Engine* engine, QWidget* parent = nullptr);

private:
    engine::Engine* engine_;
    QLabel* tytul_;
    QLabel* pusty_;
};
