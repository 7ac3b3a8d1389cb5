#pragma once

// A pass-through view on the way into "LandscapeView", so that the landscape view knows to slide the
// capture button back. Main view; main thread.

#include "core/State.h"

namespace zelto {

class LandscapeHelperView : public State {
    ENGINE_COMPONENT(LandscapeHelperView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
};

}  // namespace zelto
