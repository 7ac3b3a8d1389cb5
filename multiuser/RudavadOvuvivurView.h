#pragma once

// First form of the main view of a running multi-user session: the main machine can switch to it by name.

#include "core/State.h"

namespace zelto {

class RudavadOvuvivurView : public State {
    ENGINE_COMPONENT(RudavadOvuvivurView)
};

}  // namespace zelto
