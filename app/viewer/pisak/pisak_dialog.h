#pragma once
// The pen's dialogs: colour, width, clearing, a line's name and the real length of the scale
// segment. Each returns the choice, or none when closed without one.

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

// The six pen colours as discs; the current one ringed in `akcent` with a check mark.
std::optional<quint32> pickInkColorDialog(QWidget* rodzic, quint32 biezacy, QColor akcent);
// One row per width: a sample bar in `kolor`, the label, a check mark at the current width.
std::optional<double> pickInkWidthDialog(QWidget* rodzic, double biezaca, quint32 kolor);

// Which strokes to remove: a page (its number) or all (none inside); none when cancelled.
// `strona` is none when the view cannot tell the page it shows.
std::optional<std::optional<int>> clearStrokesDialog(QWidget* rodzic, std::optional<int> strona, int naStronie,
                                                     int wszystkich);

// The line's name: "Zapisz" gives the field's text, "Bez nazwy" an empty one, "Anuluj" none.
std::optional<QString> kreskaNazwijDialog(QWidget* rodzic, const QString& obecna, int strona, const QString& dlugosc);

// The real length in metres of a segment `odcinekPt` points long, or none when cancelled.
std::optional<double> skalaDialog(QWidget* rodzic, double odcinekPt);

// ---- the lines list "Rysunki pisakiem" ----

#include "app/model/rekordy.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;

// What the list shows and does; fed by the pen tool.
struct ZrodloKresek {
    std::function<QList<Stroke>()> kreski;
    std::function<std::optional<double>()> skala;
    std::function<std::optional<int64_t>()> podswietlona;
    std::function<void(int64_t)> podswietl;
    std::function<void(int64_t)> nazwij;
    std::function<void(int64_t, QPoint)> menu;
    std::function<void(int64_t)> pokaz;
};

class KreskiDialog : public QDialog {
    Q_OBJECT
public:
    KreskiDialog(QWidget* rodzic, ZrodloKresek zrodlo);
    void odswiez();
    QListWidget* lista() const { return lista_; }
    QLineEdit* szukaj() const { return szukaj_; }
    // Ids in the order listed.
    QVector<int64_t> ids() const { return ids_; }

private:
    ZrodloKresek z_;
    QLineEdit* szukaj_;
    QListWidget* lista_;
    QLabel* pusto_;
    QVector<int64_t> ids_;
};
