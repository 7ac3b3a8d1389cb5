#pragma once

// The product detail page as a view of the main machine: entering slides the page in (up from below when
// it was opened from the visual-search half drawer, else in from the right) with the screen blurred, and
// gives the back button its way back; leaving takes the page out and drops the pending extra
// information.

#include "core/State.h"
#include "engine/Object.h"

namespace zelto {

class VSProductView : public State {
    ENGINE_COMPONENT(VSProductView)

public:
    engine::Ref<State> SavedOldState;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
