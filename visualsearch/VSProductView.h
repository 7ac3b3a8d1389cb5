#pragma once

// First form of the product detail view: the main machine can switch to it by name.

#include "core/State.h"

namespace zelto {

class VSProductView : public State {
    ENGINE_COMPONENT(VSProductView)
};

}  // namespace zelto
