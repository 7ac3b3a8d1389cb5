#pragma once

// The second view of saving a room: the captured picture under the flash, with retake and accept; it
// takes the current room's snapshot. Sets the bus context `Context`, so SaveRoomController answers its
// buttons. Main thread.

#include "core/State.h"
#include "engine/GameObject.h"

namespace ui {
class Image;
}  // namespace ui

namespace zelto {

class AnimationAndSound;

class SaveRoom2 : public State {
    ENGINE_COMPONENT(SaveRoom2)

public:
    static constexpr const char* Context = "SaveRoom2";

    engine::Ref<AnimationAndSound> _reloadButton, _captureButton, _checkButton;
    engine::Ref<engine::GameObject> _pictureCheck;
    engine::Ref<ui::Image> _image;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
