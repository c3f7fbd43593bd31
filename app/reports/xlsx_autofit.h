#pragma once
// Column widths fitted to the longest line of text in each column.

#include "app/reports/xlsx_arkusz.h"

#include <map>

// Sets and returns column → width (longest line + 2, kept within 8…60).
std::map<int, double> dopasujSzerokosciKolumn(Arkusz& arkusz);
