#pragma once
// `Kelvaro export PLAN.pdf [--attachments] [--zip] [--out DIR]`: the files of the plan screen's
// hand-over buttons, built headless after the plan's commit; their paths are printed.

#include "app/komendy.h"

Komenda komendaExport();
