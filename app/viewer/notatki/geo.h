#pragma once
// GPS tagging of a new photo through the "kelvaro/geo" service, which only the mobile build
// provides; here the channel has no handler and every photo gets `unsupported`.

#include "engine/messenger.h"

#include <QString>

#include <functional>
#include <optional>

enum class GeoStatus { ok, noPermission, gpsOff, noFix, unsupported, error };

struct GeoFix {
    GeoStatus status = GeoStatus::error;
    std::optional<double> lat;
    std::optional<double> lon;
    std::optional<double> accuracy;
    std::optional<double> ageS;
    QString provider;
    QString message;

    QString label() const;
    // The place line is shown only for a fix with both coordinates.
    bool maPozycje() const { return status == GeoStatus::ok && lat && lon; }
};

inline const char* const kKanalGeo = "kelvaro/geo";

class GeoTag {
public:
    // The photo path, the plan's file name and the plan's folder path go into the photo's metadata.
    static void tag(engine::Endpoint aplikacja, const QString& sciezkaZdjecia, const QString& nazwaPlanu,
                    const QString& folderPlanu, std::function<void(GeoFix)> gotowe);
};
