#pragma once

// One saved room's detail view in the gallery. It only moves the gallery's panels; LoadRoomController holds
// the panels and fills them. Main thread.

#include "core/State.h"

namespace zelto {

class RoomViewState : public State {
    ENGINE_COMPONENT(RoomViewState)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
