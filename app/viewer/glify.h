#pragma once
// Every glyph the program paints itself, so that it looks the same on every system: the plan
// screen's top bar and menus (GlifRamki, a 24 x 24 box) and the plan list's icons. The "PDF
// with attachments" glyph and the cloud drive's logo have their own files beside this one
// (ikona_pdf, drive_icon) in the same target.

#include <QColor>
#include <QIcon>
#include <QPixmap>

enum class GlifRamki {
    Notatka, NotatkaPelna, Lejek, LejekPelny, Zaznaczanie, Pioro, PioroPelne, OlowekKropka,
    PodwojnyHaczyk, Lamana, Wymiana, Chmura, Udostepnij, TrzyKropki, Ostrzezenie, Blad, Edycja, Zamknij,
    // The notes' media and their dialogs.
    Mikrofon, Aparat, Lupa, Film, Pinezka, Glosnik, FalaDzwieku, Pomieszczenie,
};

class QPainter;
class QRectF;

void rysujGlif(QPainter& p, const QRectF& pole, GlifRamki g, const QColor& kolor);
QIcon ikonaGlifu(GlifRamki g, const QColor& kolor, int rozmiar = 24);
// The glyph as a picture of `rozmiar` pixels for labels, sharp on screens that scale.
QPixmap obrazGlifu(GlifRamki g, const QColor& kolor, int rozmiar, qreal skalaEkranu = 2.0);

// The plan list's icons.
QIcon ikonaBlokadyZZegarem();
QIcon ikonaPdf();
QIcon ikonaChmuryPobierz();
QIcon ikonaDysku();
// The update icon: outlined without a newer release, filled with one.
QIcon ikonaAktualizacji(bool wypelniona);
