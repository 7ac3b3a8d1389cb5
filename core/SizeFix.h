#pragma once

// Keeps a quad under a camera filling that camera's view at a fixed depth (`dist` in front of the far
// clip plane) with the screen's proportions, so a background picture covers the view without being
// stretched. Main thread only.

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Object.h"

#include <glm/glm.hpp>

namespace zelto {

class SizeFix : public engine::Behaviour {
    ENGINE_COMPONENT(SizeFix)

public:
    engine::Ref<engine::Camera> cam;
    float dist = 0;
    float targetRatio = 4;  // width / height; the screen's from the start on

    // Widens or heightens (w, h) to the ratio, never shrinking either.
    static glm::vec2 FitToRatio(glm::vec2 size, float ratio);

    void Start() override;
    void Update() override;
};

}  // namespace zelto
