#pragma once

// Re-opening a saved room: the world map was found; the room takes its stored place and the live view
// follows. Main thread.

#include "core/State.h"

namespace zelto {

class RoomRelocalizeSucces : public State {
    ENGINE_COMPONENT(RoomRelocalizeSucces)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
};

}  // namespace zelto
