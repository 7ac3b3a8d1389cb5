#pragma once

// Base of the AR scanning machine's marker states. They have no behaviour of their own; each remembers the
// state it was entered from (OldState), which BlockAR(RESUME) returns to.

#include "core/State.h"

namespace zelto {

class ARScanMarkerState : public State {
public:
    engine::Ref<State> OldState;
    void Enter(State* oldState, const std::string& otherFSMState) override {
        State::Enter(oldState, otherFSMState);
        OldState = oldState;
    }
};

}  // namespace zelto
