#pragma once

// First form of a main view of the catalogue screens: the main machine can switch to it by name.

#include "core/State.h"

namespace zelto {

class CategoryView : public State {
    ENGINE_COMPONENT(CategoryView)
};

}  // namespace zelto
