#pragma once
// The question before rooms from an exchange file are added to the plan.

#include "app/rooms/pomieszczenia_plik.h"

class QWidget;

// True when the user chose "Dopisz".
bool potwierdzImportPomieszczen(QWidget* rodzic, const QString& nazwaPliku, const PlikPomieszczen& plik,
                                const PodgladImportu& podglad);
