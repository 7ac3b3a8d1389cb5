#pragma once

// Test component for head tracking: after `secondsToTransition` it passes from the flat mode to the
// immersive one and stays there; in immersive mode, while the platform renders no VR itself, the main
// camera follows the tracked centre eye. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace zelto {

class TransitionToVR : public engine::Behaviour {
    ENGINE_COMPONENT(TransitionToVR)

public:
    enum class Mode { TwoD, Immsersive, VR };

    float secondsToTransition = 1;
    double transitionTime = 0;
    Mode mode = Mode::TwoD;
    engine::Ref<engine::Transform> camTransform;
    bool once = true;

    void Start() override;
    void Update() override;
};

}  // namespace zelto
