#pragma once

// The main view that restarts AR and the floor scan after an interruption or a Continue.

#include "core/State.h"

namespace zelto {

class RestartARKit : public State {
    ENGINE_COMPONENT(RestartARKit)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
};

}  // namespace zelto
