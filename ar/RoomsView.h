#pragma once

// The rooms gallery's tile list, skipped on to the live view when no room belongs to the current market.
// It only moves the gallery's panels; LoadRoomController holds the panels and fills them. Main thread.

#include "core/State.h"

namespace zelto {

class RoomsView : public State {
    ENGINE_COMPONENT(RoomsView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
