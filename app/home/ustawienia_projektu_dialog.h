#pragma once
// The "Dane projektu" dialog of the plan list.

#include "app/home/ustawienia_projektu.h"

#include <functional>

class QDialog;
class QWidget;

// Shows the ten fields filled from `start`; on "Zapisz" `zapisz` gets the trimmed values.
// "Anuluj" or dismissing changes nothing. The dialog deletes itself when closed.
QDialog* pokazDialogUstawien(QWidget* rodzic, const UstawieniaProjektu& start,
                             std::function<void(const UstawieniaProjektu&)> zapisz);
