#pragma once
// `Kelvaro report PLAN.pdf`: the plan's notes workbook written from its JSON and project data.

#include "app/komendy.h"

Komenda komendaReport();
