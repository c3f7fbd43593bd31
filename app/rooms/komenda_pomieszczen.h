#pragma once
// "Kelvaro rooms": the plan's rooms listed, saved to an exchange file or taken over from one,
// without dialogs, for scripted hand-over between devices.

#include "app/komendy.h"

Komenda komendaRooms();
