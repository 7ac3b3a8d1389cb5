#pragma once

// Re-opening a saved room: the relocalising scan timed out; once the chat bubbles are gone, the manual
// way (RoomRelocalizeManual) takes over. Main thread.

#include "core/State.h"

namespace zelto {

class RoomRelocalizeFail : public State {
    ENGINE_COMPONENT(RoomRelocalizeFail)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
};

}  // namespace zelto
