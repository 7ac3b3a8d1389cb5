#pragma once

// Re-opening a saved room with a world map (never on this platform): the relocalising scan, ended by
// success (RoomRelocalizeSucces) or, after its time-out, failure (RoomRelocalizeFail). Main thread.

#include "core/State.h"

namespace zelto {

class RoomRelocalizeState : public State {
    ENGINE_COMPONENT(RoomRelocalizeState)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
