#pragma once

// First form of the shopping-bag main view: the main machine can switch to it by name.

#include "core/State.h"

namespace zelto {

class ShoppingBagView : public State {
    ENGINE_COMPONENT(ShoppingBagView)
};

}  // namespace zelto
