#pragma once
// `Kelvaro import-rooms PLAN.pdf [--from DRAWING.pdf] ...`: rooms from the drawing's layers,
// summarised as the import's summary dialog shows them and, unless --dry-run, added to the plan.

#include "app/komendy.h"

Komenda komendaImportRooms();
