#pragma once

// First form of a main view: the machine can switch to it by name. Its buttons, blur and animations come
// with the core views.

#include "core/State.h"

namespace zelto {

class ProductView : public State {
    ENGINE_COMPONENT(ProductView)
};

}  // namespace zelto
