/*
 * Holds one highlighted note number and clears it when the single-shot timer fires, emitting
 * zmiana on every change.
 */
#include "app/viewer/notatki/podswietlenie.h"

Podswietlenie::Podswietlenie(int czasMs, QObject* parent) : QObject(parent)
{
    zegar_.setSingleShot(true);
    zegar_.setInterval(czasMs);
    connect(&zegar_, &QTimer::timeout, this, [this] {
        nr_.reset();
        emit zmiana();
    });
}

void Podswietlenie::podswietl(int64_t nr)
{
    nr_ = nr;
    zegar_.start();
    emit zmiana();
}
