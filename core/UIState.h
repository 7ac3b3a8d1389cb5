#pragma once

// A state for simple panels: blurs the screen and shows its first child when entered, animating it in and
// out through the child's AnimationAndSound when it has one.

#include "core/State.h"
#include "engine/Object.h"

namespace zelto {

class UIState : public State {
    ENGINE_COMPONENT(UIState)

public:
    // Scene settings.
    engine::Ref<engine::Behaviour> ToggleWithState;  // enabled on Enter, disabled on Leave
    bool ToggleFirstChild = true;
    bool AnimateOutEnabled = true;
    bool AnimateOutOtherside = false;
    bool AnimateInEnabled = true;

    void Enter(State* oldState, const std::string& otherFSMstate) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
