#pragma once

// First form of a main view of the catalogue screens: the main machine can switch to it by name.

#include "core/State.h"

namespace zelto {

class BrowseView : public State {
    ENGINE_COMPONENT(BrowseView)
};

}  // namespace zelto
