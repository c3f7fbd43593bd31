#pragma once
// The plan list's own small icons, painted in code so that they look the same on every system.

#include <QIcon>

QIcon ikonaBlokadyZZegarem();
QIcon ikonaPdf();
QIcon ikonaChmuryPobierz();
QIcon ikonaDysku();
// The update icon: outlined without a newer release, filled with one.
QIcon ikonaAktualizacji(bool wypelniona);
