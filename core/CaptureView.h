#pragma once

// A marker view of the picture mode: leaving it takes the picture-mode buttons away. Main view; main
// thread.

#include "core/State.h"

namespace zelto {

class CaptureView : public State {
    ENGINE_COMPONENT(CaptureView)

public:
    void Leave(State* newState) override;
};

}  // namespace zelto
