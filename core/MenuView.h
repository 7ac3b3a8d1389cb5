#pragma once

// First form of a main view: the machine can switch to it by name. Its buttons, blur and animations come
// with the core views.

#include "core/State.h"

namespace zelto {

class MenuView : public State {
    ENGINE_COMPONENT(MenuView)
};

}  // namespace zelto
