#pragma once

// The main view in which the product-type drawer is open over the active placed product.

#include "core/State.h"

namespace zelto {

class ProductGroupsView : public State {
    ENGINE_COMPONENT(ProductGroupsView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
