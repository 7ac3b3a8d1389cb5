#pragma once

// The chat machine's view while the scanning tips run. First form: the chat machine can switch to it by
// name; the tips conversation comes with the scan feedback.

#include "core/State.h"

namespace zelto {

class TipsView : public State {
    ENGINE_COMPONENT(TipsView)
};

}  // namespace zelto
