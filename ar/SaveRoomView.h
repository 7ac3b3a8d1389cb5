#pragma once

// The three main views of saving a room, in the order the user meets them: the camera frame with the
// capture button (SaveRoomView), the captured picture under the flash with retake and accept
// (SaveRoom2, which takes the current room's snapshot), and the name field (SaveRoomName). The two later
// ones set the bus context SaveRoom2 so SaveRoomController answers their buttons. Main thread.

#include "core/State.h"
#include "engine/GameObject.h"

namespace ui {
class Image;
class InputField;
}  // namespace ui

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

class SaveRoom2 : public State {
    ENGINE_COMPONENT(SaveRoom2)

public:
    engine::Ref<AnimationAndSound> _reloadButton, _captureButton, _checkButton;
    engine::Ref<engine::GameObject> _pictureCheck;
    engine::Ref<ui::Image> _image;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class SaveRoomName : public State {
    ENGINE_COMPONENT(SaveRoomName)

public:
    engine::Ref<engine::GameObject> _saveRoomName;
    engine::Ref<ui::InputField> _textField;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
