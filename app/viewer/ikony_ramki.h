#pragma once
// The glyphs of the plan screen's top bar and menus, drawn by our own code in a 24 x 24 box.

#include <QColor>
#include <QIcon>

enum class GlifRamki {
    Notatka, NotatkaPelna, Lejek, LejekPelny, Zaznaczanie, Pioro, PioroPelne, OlowekKropka,
    PodwojnyHaczyk, Lamana, Wymiana, Chmura, Udostepnij, TrzyKropki, Ostrzezenie, Blad, Edycja, Zamknij,
};

class QPainter;
class QRectF;

void rysujGlif(QPainter& p, const QRectF& pole, GlifRamki g, const QColor& kolor);
QIcon ikonaGlifu(GlifRamki g, const QColor& kolor, int rozmiar = 24);
