#pragma once

// The product list view of the browse screen: blurs the AR screen, brings in the browse panel and the
// product list by the view it came from, and on the way out closes the panels or only the list. Main
// view; main thread.

#include "core/State.h"

namespace zelto {

class ProductView : public State {
    ENGINE_COMPONENT(ProductView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
    // Only the base Leave, for the state of that name.
    void LeaveBase(const std::string& newState);
};

}  // namespace zelto
