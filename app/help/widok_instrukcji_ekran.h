#pragma once
// The manual's scrollable page. Blocks are laid out only when they come into view or, a slice
// at a time, between other events, so a document of any length opens at once and the window
// keeps answering while the rest is measured.

#include "app/help/markdown.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <memory>
#include <unordered_map>
#include <vector>

class QLabel;
class QPainter;

class WidokInstrukcji : public QAbstractScrollArea {
    Q_OBJECT
public:
    WidokInstrukcji(const QList<MdBlock>& bloki, const QString& wersja, QWidget* rodzic = nullptr);
    ~WidokInstrukcji() override;

    // What is drawn, one piece after another: a table gives one piece per row.
    qsizetype liczbaElementow() const { return static_cast<qsizetype>(el_.size()); }
    // Pieces whose height at the current width is known (the rest are estimated).
    qsizetype zmierzone() const;
    qint64 wysokoscTresci() const;
    // The piece at the top of the view.
    qsizetype pierwszyWidoczny() const;
    // The selectable line under the last block; empty when there is no version.
    QString tekstWersji() const;

signals:
    // Every piece has been measured at the current width.
    void wszystkoZmierzone();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent*) override;
    void changeEvent(QEvent*) override;

private:
    enum class Rodzaj { h1, h2, h3, akapit, punkt, numer, cytat, linia, kod, wiersz, wersja };
    struct Element {
        Rodzaj rodzaj;
        QString tekst;
        QStringList komorki;
        int kolumn = 0;
        bool naglowekTabeli = false;
        bool ostatniWiersz = false;
    };
    struct Uklad;

    void dodajBloki(const QList<MdBlock>& bloki);
    int szerokoscTresci() const;
    int lewyBrzeg() const;
    // A height from the text's length alone, until the piece is laid out.
    int oszacuj(const Element& e, int em, int znak, int szerokosc) const;
    std::unique_ptr<Uklad> uloz(size_t i) const;
    const Uklad& ukladDla(size_t i);
    void zmierz(size_t i);
    void przeliczPozycje() const;
    size_t elementNa(qint64 y) const;
    void zakotwicz(size_t kotwica, qint64 przesuniecie);
    void mierzWTle();
    void odnowPasek();
    void ustawWersje();
    void wszystkoOdNowa();
    void rysuj(QPainter& p, size_t i, qreal y, const QRect& obszar);

    std::vector<Element> el_;
    std::vector<int> wys_;
    std::vector<char> dokladna_;
    // Tops of the pieces (one more entry: the end), valid up to brudneOd_.
    mutable std::vector<qint64> y_;
    mutable size_t brudneOd_ = 0;
    size_t czolo_ = 0;
    int szerokoscUkladu_ = -1;
    bool zmieniamPasek_ = false;
    bool zgloszono_ = false;
    std::unordered_map<size_t, std::unique_ptr<Uklad>> uklady_;
    QTimer pomiar_;
    QLabel* wersja_ = nullptr;
};

// The page of one manual text; the version line as the displayed version gives it.
WidokInstrukcji* buildInstrukcja(const QString& tekst, const QString& wersja, QWidget* rodzic = nullptr);
