#pragma once
// The highlighted note mark: one number at a time, for 1600 ms; a new highlight replaces the
// old one and restarts the time.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>

class Podswietlenie : public QObject {
    Q_OBJECT
public:
    explicit Podswietlenie(int czasMs = 1600, QObject* parent = nullptr);
    void podswietl(int64_t nr);
    std::optional<int64_t> numer() const { return nr_; }
    int czasMs() const { return zegar_.interval(); }

signals:
    void zmiana();

private:
    QTimer zegar_;
    std::optional<int64_t> nr_;
};
