/*
 * Compares the screen orientation with the one kept from the frame before and logs a change by
 * name.
 */
#include "core/ScreenOrientationController.h"

#include "core/Debug.h"

#include <string>

namespace zelto {

// The views point at string literals, so they stay valid after the call.
std::string_view ScreenOrientationController::Name(engine::ScreenOrientation orientation) {
    switch (orientation) {
        case engine::ScreenOrientation::Portrait:
            return "Portrait";
        case engine::ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case engine::ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case engine::ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
        case engine::ScreenOrientation::AutoRotation:
            return "AutoRotation";
        // Also covers Unknown, the field's starting value: an upright screen first logs "from
        // Unknown to Portrait".
        default:
            return "Unknown";
    }
}

void ScreenOrientationController::Update() {
    const engine::ScreenOrientation now = engine::Screen::orientation;
    if (now != _orientation)
        Debug::Log()("Orientation changed from " + std::string(Name(_orientation)) + " to " + std::string(Name(now)));
    _orientation = now;
}

}  // namespace zelto
