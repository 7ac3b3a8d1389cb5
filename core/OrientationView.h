#pragma once

// A pass-through view: entering it goes straight on to "FloatView", so it stays behind as the previous
// state for those that test where the float view came from. Main view; main thread.

#include "core/State.h"

namespace zelto {

class OrientationView : public State {
    ENGINE_COMPONENT(OrientationView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    // Leaving does nothing, not even the base.
    void Leave(State*) override {}
};

}  // namespace zelto
