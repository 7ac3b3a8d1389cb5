#pragma once

// The first view of saving a room: the camera frame with the capture button. The captured picture
// (SaveRoom2) follows. Main thread.

#include "core/State.h"
#include "engine/GameObject.h"

namespace zelto {

class AnimationAndSound;

class SaveRoomView : public State {
    ENGINE_COMPONENT(SaveRoomView)

public:
    engine::Ref<engine::GameObject> _pictureCreate;
    engine::Ref<AnimationAndSound> _captureButton;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
