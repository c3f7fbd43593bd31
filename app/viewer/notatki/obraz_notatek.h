#pragma once
// A page's marks and thumbnails kept as one picture, brought up to date after a change by
// repainting only where the changed notes were and are, exactly as a full drawing would paint it.

#include "app/viewer/notatki/znaczniki.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>

#include <optional>

class ObrazNotatek {
public:
    enum class Zmiana { zadna, czesciowa, pelna };

    // Draws every mark and thumbnail of the page into a transparent picture of `piksele` device
    // pixels at `dpr`. Safe on any thread when `w` reads a copy of the thumbnails (`zdjecia`).
    static ObrazNotatek narysuj(const QList<Note>& notatki, const StronaNotatek& s, const WidokNotatek& w, QSize piksele,
                                double dpr);

    // Brings the picture up to date with the notes as they are now: the areas of the notes whose
    // look, place or stacking changed are cleared and repainted with everything that meets them;
    // a change over much of the page draws the whole picture anew.
    Zmiana uaktualnij(const QList<Note>& notatki, const WidokNotatek& w);

    // Drawn for this page mapping, pixel size, device ratio and thumbnail settings.
    bool pasuje(const StronaNotatek& s, const WidokNotatek& w, QSize piksele, double dpr) const;
    // The same but for the zoom, so that the picture can stand in for the page, scaled.
    bool pasujeProczSkali(const StronaNotatek& s, const WidokNotatek& w, double dpr) const;

    bool isNull() const { return obraz_.isNull(); }
    const QImage& obraz() const { return obraz_; }
    double skala() const { return strona_.skala; }

    // Above this many changed notes the whole picture is drawn anew.
    static constexpr int kMaksZmian = 150;

private:
    // What a note's pixels depend on besides the page's settings.
    struct Stan {
        int64_t nr = 0;
        double x = 0;
        double y = 0;
        bool glos = false;
        QRgb kolor = 0;
        qint64 miniatura = 0;  // the thumbnail picture's key, 0 without one
        bool podswietlona = false;
        friend bool operator==(const Stan&, const Stan&) = default;
    };
    struct Wpis {
        int64_t id = 0;
        int indeks = 0;  // into the list the picture was last brought up to date with
        Stan stan;
        QRectF znacznik;                  // everything the mark may touch
        std::optional<QRectF> miniatura;  // where the thumbnail is drawn
    };
    static Stan stanNotatki(const Note& n, const WidokNotatek& w);
    Wpis wpis(const Note& n, int indeks, const WidokNotatek& w) const;
    void rysujWszystko(const QList<Note>& notatki, const WidokNotatek& w);
    void rysujObszar(const QList<Note>& notatki, const WidokNotatek& w, const QList<QRect>& obszary);

    QImage obraz_;
    double dpr_ = 1;
    StronaNotatek strona_;
    bool miniatury_ = true;
    double rozmiarMiniaturyPt_ = 0;
    QList<Wpis> wpisy_;  // the notes drawn, in the order they are stacked
};
