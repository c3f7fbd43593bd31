#pragma once
// The plan screen's top bar (title and the eleven actions) and its two menus. The bar only
// shows state and reports choices; the screen decides what they do.

#include "app/viewer/glify.h"

#include <QFrame>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include <functional>

class QLabel;
class QTimer;

// One entry of a menu: a title with a second line, optional check mark, swatch and glyph.
struct WpisMenuPlanu {
    QString tytul;
    QString drugaLinia;
    QString wartosc;
    bool wlaczony = true;
    bool zaznaczony = false;     // check mark and highlight
    bool odstepPrzed = false;    // a divider above the entry
    std::optional<QColor> probka;  // a 20 px colour swatch
    std::optional<GlifRamki> glif;
};

// Builds a menu from entries; `wybor` gets the value after the menu has closed (next frame).
QMenu* zbudujMenuPlanu(QWidget* rodzic, const QVector<WpisMenuPlanu>& wpisy, std::function<void(QString)> wybor,
                       const QString& stopka = {});

class PrzyciskPaska : public QToolButton {
    Q_OBJECT
public:
    PrzyciskPaska(const QString& nazwa, QWidget* parent);
    // Highlighted (foreground on background) while on.
    void ustawKolory(QColor przod, QColor tlo);
    void ustawWlaczony(bool on);
    bool wlaczonyStan() const { return wlaczony_; }

signals:
    void dlugieNacisniecie(QPoint globalny);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void odswiezStyl();
    QColor przod_{0x42, 0x42, 0x42};
    QColor tlo_{Qt::transparent};
    bool wlaczony_ = false;
    QTimer* dlugie_;
    bool dlugieWyslane_ = false;
    QPoint wcisniety_;
};

class PasekPlanu : public QFrame {
    Q_OBJECT
public:
    explicit PasekPlanu(const QString& tytul, QWidget* parent = nullptr);

    QToolButton* wstecz;  // back to the plan list
    QLabel* tytul;
    PrzyciskPaska* notatki;
    PrzyciskPaska* filtr;
    PrzyciskPaska* zaznaczanie;
    PrzyciskPaska* pisak;
    PrzyciskPaska* zakonczLamana;
    PrzyciskPaska* pomieszczenia;
    PrzyciskPaska* wymiana;
    PrzyciskPaska* chmura;
    PrzyciskPaska* udostepnij;
    PrzyciskPaska* udostepnijPdf;
    PrzyciskPaska* menu;

    // The actions in their order on the bar.
    QList<PrzyciskPaska*> akcje() const;
};
