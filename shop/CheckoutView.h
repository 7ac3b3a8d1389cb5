#pragma once

// First form of the checkout's main view: the main machine can switch to it by name.

#include "core/State.h"

namespace zelto {

class CheckoutView : public State {
    ENGINE_COMPONENT(CheckoutView)
};

}  // namespace zelto
