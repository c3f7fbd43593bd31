#pragma once
// The dialogs of room import: no rooms in the plan's PDF, the choice of layers, and the summary
// with "Importuj". Each deletes itself when closed and answers through its callback.

#include "app/drawing/pomieszczenia_import.h"

#include <functional>
#include <optional>
#include <utility>

class QDialog;
class QWidget;

namespace kelvaro::drawing {

using WyborWarstw = std::pair<std::optional<QString>, std::optional<QString>>; // outline, label

// "Brak pomieszczeń w tym PDF-ie": the first three warnings and the offer of another file.
QDialog* pokazBrakPomieszczen(QWidget* rodzic, const QString& nazwaPliku, const QStringList& komunikaty,
                              std::function<void()> wybierzPlik);

// The layer choice; `poczatkowy` holds the layers selected at first (none: recognise by name).
QDialog* pokazWyborWarstw(QWidget* rodzic, const std::vector<WarstwaRysunku>& warstwy, const QString& nazwaPliku,
                          const WyborWarstw& poczatkowy, std::function<void(WyborWarstw)> wybrano);

// The summary; `importuj(uzyjSkaliRysunku)` on "Importuj". The checkbox offering the drawing's
// scale instead of the plan's appears only when both exist and differ by more than 0.5 pt/m.
QDialog* pokazPodsumowanieImportu(QWidget* rodzic, const ImportPomieszczen& wynik, const QString& nazwaPliku,
                                  int juzNaStronach, std::optional<double> skalaPlanu,
                                  std::function<void(bool uzyjSkaliRysunku)> importuj);

// The layers initially chosen: remembered ones when this file has them, else by name.
WyborWarstw poczatkowyWybor(const std::vector<WarstwaRysunku>& warstwy, const WyborWarstw& zapamietany);
// Layers a list shows under a filter: names containing it (any case), plus the selected one.
std::vector<QString> warstwyPoFiltrze(const std::vector<WarstwaRysunku>& warstwy, const QString& filtr,
                                      const std::optional<QString>& wybrana);

} // namespace kelvaro::drawing
