#pragma once

// The main machine's start view and the view others switch to when nothing may show: the full-screen
// ray catcher goes off while it is current. Main view; main thread.

#include "core/State.h"

namespace zelto {

class HideAllView : public State {
    ENGINE_COMPONENT(HideAllView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
};

}  // namespace zelto
