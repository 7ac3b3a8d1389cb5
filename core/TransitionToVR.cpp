/*
 * Start sets a deadline and Update advances the mode once it has passed, posing the camera from
 * the mode of the previous step.
 */
#include "core/TransitionToVR.h"

#include "ar/Travlox.h"
#include "engine/Input.h"
#include "engine/Time.h"

namespace zelto {

void TransitionToVR::Start() {
    transitionTime = engine::Time::timeSinceLevelLoad() + secondsToTransition;
    if (Travlox::Instance && Travlox::Instance->Camera) camTransform = &Travlox::Instance->Camera->transform();
}

void TransitionToVR::Update() {
    if (mode == Mode::Immsersive && !engine::Input::vrEnabled() && camTransform) {
        camTransform->SetLocalPosition(engine::Input::centerEyePosition());
        camTransform->SetLocalRotation(engine::Input::centerEyeRotation());
    }
    while (once && engine::Time::timeSinceLevelLoad() > transitionTime) {
        // With the default mode and one second, a start at 0.5 switches on the first frame after
        // 1.5. Clearing `once` ends the loop for good.
        transitionTime = engine::Time::timeSinceLevelLoad() + secondsToTransition;
        mode = static_cast<Mode>((static_cast<int>(mode) + 1) % 3);
        if (mode == Mode::Immsersive) once = false;
    }
}

}  // namespace zelto
