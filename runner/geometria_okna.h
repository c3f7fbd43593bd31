#pragma once
// Where the main window opens: the place the user left while it still fits a screen, else the
// designed size where it fits, else the whole available area.

#include <QList>
#include <QRect>

#include <optional>

namespace runner {

// The designed size of the main window, in device-independent pixels.
inline constexpr QSize kRozmiarOkna{1440, 900};

struct MiejsceOkna {
    QRect geometria;           // the frame's corner and the client size when not maximised
    bool naCalyEkran = false;  // shown maximised
    bool operator==(const MiejsceOkna&) const = default;
};

// `ekrany` are the available areas of the screens, the primary one first. A remembered place
// counts on the screen that holds its centre, shrunk and moved into that screen when needed; on
// no screen it is forgotten. Without one: 1440 × 900 at (10, 10) of the primary screen when that
// fits with room for the frame, otherwise that screen's whole available area, maximised.
MiejsceOkna miejsceOkna(const QList<QRect>& ekrany, const std::optional<MiejsceOkna>& zapamietane);

} // namespace runner
