#pragma once

// The category view: a large category's sub-category rows. First form: entering it slides the category
// view in over the browse view, leaving it slides it out; the swipe back comes with the category rows.

#include "core/State.h"

namespace zelto {

class CategoryView : public State {
    ENGINE_COMPONENT(CategoryView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
