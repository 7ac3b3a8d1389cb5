#pragma once

// Re-opening a saved room by hand: the floor scan when the floor is not known, then the gallery groups
// the products under the handle (RoomRelocalizeManualCont). Sets the bus context `Context`. Main thread.

#include "core/State.h"

namespace zelto {

class RoomRelocalizeManual : public State {
    ENGINE_COMPONENT(RoomRelocalizeManual)

public:
    static constexpr const char* Context = "RoomRelocalizeManual";

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
