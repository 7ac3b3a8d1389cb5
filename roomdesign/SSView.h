#pragma once

// First form of a main view of room design: the main machine can switch to it by name.

#include "core/State.h"

namespace zelto {

class SSView : public State {
    ENGINE_COMPONENT(SSView)
};

}  // namespace zelto
