#pragma once
// The platform plug-ins the application reaches over their channels.

#include "engine/messenger.h"
#include "engine/registrar.h"

class QWidget;

namespace runner {

// Registers, in this order: file and folder chooser, permission handler, audio recorder,
// speech recognition, URL launcher. `okno` is the parent of dialogs and owns the recorder.
void registerPlatformPlugins(engine::Registrar& registrar, QWidget* okno);

// Each plug-in's channel handler on the platform end.
void ustawWyborPlikow(engine::Endpoint platforma, QWidget* okno);
void ustawUprawnienia(engine::Endpoint platforma);
void ustawNagrywanie(engine::Endpoint platforma, QWidget* okno);
void ustawOtwieranieAdresow(engine::Endpoint platforma);

} // namespace runner
