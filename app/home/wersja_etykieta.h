#pragma once
// The small version label in the bottom-left corner of the plan list and the plan screen.

#include <QLabel>

class WersjaEtykieta : public QLabel {
    Q_OBJECT
public:
    enum class Styl { ListaPlanow, EkranPlanu };

    // Follows the bottom-left corner of `host` and stays above its other children.
    WersjaEtykieta(QWidget* host, Styl styl, const QString& wersja);

    // "wersja " + version when it starts with a digit, else the text itself; "" for none.
    static QString tekstDla(const QString& wersja);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void uloz();
};
