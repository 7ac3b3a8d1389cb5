#pragma once

// First form of a main view of the catalogue screens: the main machine can switch to it by name.

#include "core/State.h"

namespace zelto {

class MyFavoritesView : public State {
    ENGINE_COMPONENT(MyFavoritesView)
};

}  // namespace zelto
