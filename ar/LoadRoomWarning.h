#pragma once

// The gallery's load-warning drawer, over a blurred view. Main thread.

#include "core/State.h"

namespace zelto {

class LoadRoomWarning : public State {
    ENGINE_COMPONENT(LoadRoomWarning)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
