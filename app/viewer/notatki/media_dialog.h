#pragma once
// Opening a note's files with the system's default application, and the full-size viewers of
// a photo and of a voice note opened from the notes list.

#include "app/model/rekordy.h"
#include "app/viewer/notatki/zalaczniki.h"

#include <QDialog>
#include <QGraphicsView>
#include <QString>

class QWidget;

enum class RodzajPliku { zdjecie, nagranie, film };

// The system's default application, reached only through otworzZalacznik's folder check.
OtwieraczPlikow otwieraczSystemowy();

// Opens the file and shows the message of its kind when it is missing or cannot be opened.
// True when it was handed to the application.
bool otworzPlikNotatki(QWidget* ekran, const QString& folder, const QString& nazwa, RodzajPliku rodzaj,
                       const OtwieraczPlikow& otwieracz);

// showPhotoFull: zoomable photo with "#nr · name" and "Zamknij"; the message when it is missing.
void showPhotoFull(QWidget* rodzic, const QString& folder, const Note& n);
// showAudioFull: the recording's panel with its length, "Odtwórz" and "Zamknij".
void showAudioFull(QWidget* rodzic, const QString& folder, const Note& n, const OtwieraczPlikow& otwieracz);

// The photo opens fitted to the window; Ctrl+wheel and pinch zoom around the pointer, the wheel
// scrolls, dragging pans, a double click switches between fitted and 1:1.
class PodgladZdjecia : public QGraphicsView {
    Q_OBJECT
public:
    PodgladZdjecia(QGraphicsScene* scena, QWidget* rodzic);

    double skala() const;
    double skalaDopasowania() const;
    bool dopasowane() const { return dopasowane_; }
    void dopasuj();
    void ustawSkale(double k, QPointF wokol);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    bool dopasowane_ = true;
    double skalaPrzedSzczypnieciem_ = 1.0;
};

class ZdjecieDialog : public QDialog {
    Q_OBJECT
public:
    ZdjecieDialog(const QString& sciezka, const QString& stopka, QWidget* rodzic);
    PodgladZdjecia* widok() const { return widok_; }

private:
    PodgladZdjecia* widok_ = nullptr;
};

class NagranieDialog : public QDialog {
    Q_OBJECT
public:
    NagranieDialog(const QString& folder, const Note& n, const OtwieraczPlikow& otwieracz, QWidget* rodzic);
};
