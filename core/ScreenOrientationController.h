#pragma once

// Development aid: logs every change of the screen orientation (the first frame logs the change from
// the unknown orientation). Main thread only.

#include "engine/Application.h"
#include "engine/Component.h"

#include <string_view>

namespace zelto {

class ScreenOrientationController : public engine::Behaviour {
    ENGINE_COMPONENT(ScreenOrientationController)

public:
    engine::ScreenOrientation _orientation = engine::ScreenOrientation::Unknown;

    static std::string_view Name(engine::ScreenOrientation orientation);

    void Update() override;
    void LockOrientation() {}
};

}  // namespace zelto
