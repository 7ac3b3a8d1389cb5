#pragma once

// The marker states of the AR scanning machine. They have no behaviour of their own; each remembers the
// state it was entered from (OldState), which BlockAR(RESUME) returns to. Only FsmBlockResetAR changes
// what the floor scan does: while current, scan handling is frozen.

#include "core/State.h"

namespace zelto {

class ARScanMarkerState : public State {
public:
    State* OldState = nullptr;
    void Enter(State* oldState, const std::string& otherFSMState) override {
        State::Enter(oldState, otherFSMState);
        OldState = oldState;
    }
};

class FsmStartAR : public ARScanMarkerState {
    ENGINE_COMPONENT(FsmStartAR)
};
class FsmResetAR : public ARScanMarkerState {
    ENGINE_COMPONENT(FsmResetAR)
};
class FsmScannedAR : public ARScanMarkerState {
    ENGINE_COMPONENT(FsmScannedAR)
};
class FsmBlockResetAR : public ARScanMarkerState {
    ENGINE_COMPONENT(FsmBlockResetAR)
};
class FsmResumeOnResetAR : public ARScanMarkerState {
    ENGINE_COMPONENT(FsmResumeOnResetAR)
};

}  // namespace zelto
