#pragma once

// The last view of saving a room: the name field. Sets the bus context SaveRoom2, so SaveRoomController
// answers its buttons. Main thread.

#include "core/State.h"
#include "engine/GameObject.h"

namespace ui {
class InputField;
}  // namespace ui

namespace zelto {

class SaveRoomName : public State {
    ENGINE_COMPONENT(SaveRoomName)

public:
    engine::Ref<engine::GameObject> _saveRoomName;
    engine::Ref<ui::InputField> _textField;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
