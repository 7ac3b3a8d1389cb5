#pragma once

// Re-opening a saved room by hand: the products grouped under the handle in front of the user until the
// check button confirms. Main thread.

#include "core/State.h"

namespace zelto {

class RoomRelocalizeManualCont : public State {
    ENGINE_COMPONENT(RoomRelocalizeManualCont)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
