#pragma once
// What a plan screen is given when it is made: the platform's services for its tools and the
// writers of its plan session. The plan list builds it once for every plan it opens; nothing
// reaches into the screen afterwards to set them.

#include "app/plan/saf.h"
#include "app/plan/sesja_planu.h"
#include "app/viewer/notatki/notatka_dialog.h"
#include "engine/messenger.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A plan opened from a cloud folder: every save uploads the plan JSON a while later.
struct ChmuraPlanu {
    std::shared_ptr<SafKlient> klient;
    QString drzewo;   // the cloud folder reference
    QString relPath;  // the plan's path inside it (shown as the title)
};

struct UslugiPlanu {
    // File chooser, audio recorder, GPS tagging, clock and default application for the notes;
    // none: the system's file dialog, no recorder and no GPS (a screen made without the engine).
    std::optional<UslugiEdytora> edytor;
    std::optional<ChmuraPlanu> chmura;
    // Attached to the session's commit chain after the plan JSON, in this order (the notes
    // workbook; the exports later).
    std::vector<std::shared_ptr<PisarzPlanu>> pisarze;
    // The program's channels, where the meter's live; none: no meter is ever seen.
    std::optional<engine::Endpoint> miernik;
    // Opens a file with the system's default application; false with a reason. None: the desktop's.
    std::function<bool(const QString& plik, QString* powod)> otworzPlik;
};
