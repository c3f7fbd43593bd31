#pragma once
// The PDF photo options (thumbnails beside pins, their size) kept in the preferences, and the
// three actions of the notes list that change them.

#include "app/viewer/notatki/miniatury.h"

#include <QSettings>
#include <QString>

#include <functional>
#include <optional>

class PlanNotatek;

struct UstawieniaMiniatur {
    bool wlaczone = true;       // "photo_in_pdf"
    double rozmiarPt = 120;     // "photo_thumb_pt"

    static UstawieniaMiniatur czytaj(const QSettings& s);
    void zapisz(QSettings& s) const;
};

// The section's second line and the switch row's description.
QString opisSekcjiPdf(const UstawieniaMiniatur& u);
QString opisMiniaturPdf(const UstawieniaMiniatur& u);

// The screen side of the actions: where the preferences live, the thumbnail cache, and the
// rebuild of the page view after a change.
struct EkranMiniatur {
    PlanNotatek* plan = nullptr;
    UstawieniaMiniatur* ustawienia = nullptr;
    QSettings* preferencje = nullptr;
    MiniaturyZdjec* cache = nullptr;
    std::function<void()> przebuduj;
    // Produces the burned PDF and answers its size in bytes; absent while there is no export.
    std::function<qint64()> zmierzPdf;
};

// togglePhotoInPdf: inverted, missing thumbnails queued, preference written, committed. The message.
QString togglePhotoInPdf(EkranMiniatur& e);
// pickPhotoThumbSize after the choice: set, written, committed. The message.
QString ustawRozmiarMiniatur(EkranMiniatur& e, double pt);
// removePhotoThumbs: switched off around two measurements of the burned PDF. The message.
QString removePhotoThumbs(EkranMiniatur& e);
