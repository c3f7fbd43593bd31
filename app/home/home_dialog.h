#pragma once
// Small dialogs of the plan list: another device holds the plan, and where the plans come from.

#include "app/home/lock.h"

#include <functional>

class QDialog;
class QWidget;

// "Plan edytowany na innym urządzeniu": `wynik(true)` for "Wymuś otwarcie", `wynik(false)` for
// "Zamknij" or dismissing. The dialog deletes itself when closed.
QDialog* pokazDialogBlokady(QWidget* rodzic, const LockOwner& wlasciciel, std::function<void(bool wymus)> wynik);

// "Skąd plany?" with its single option; `folderLokalny` runs after the choice closed the dialog.
QDialog* pokazWyborZrodla(QWidget* rodzic, std::function<void()> folderLokalny);
