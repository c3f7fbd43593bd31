#pragma once
// Headless commands over the plan files: "check" opens a plan's data as the plan screen does,
// "merge" takes over what another copy of the plan JSON holds.

#include "app/komendy.h"

Komenda komendaCheck();
Komenda komendaMerge();
