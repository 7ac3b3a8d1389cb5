#pragma once

// Test component for accelerometer tilt: turns the main camera's parent by the pitch and roll of the
// gravity vector and shows the vector and the rotations in four labels. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Text.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zelto {

class MoveControllerAccelerometer : public engine::Behaviour {
    ENGINE_COMPONENT(MoveControllerAccelerometer)

public:
    engine::Ref<ui::Text> t1, t2, t3, t4;

    // The pitch-then-roll rotation of a gravity vector; also shows its two parts in t3 and t4.
    glm::quat PitchRoll(glm::vec3 g);

    void Update() override;
};

}  // namespace zelto
