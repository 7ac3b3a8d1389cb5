#pragma once

// The main view while a smart-suggestion request runs: result placement and the interruption view test
// for it. It shows nothing of its own.

#include "core/State.h"

namespace zelto {

class SSWaitingView : public State {
    ENGINE_COMPONENT(SSWaitingView)
};

}  // namespace zelto
