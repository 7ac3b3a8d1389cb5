#pragma once

// The landscape picture view: entering it slides the screen item "Capture Button" to the centre and,
// when it came through "LandscapeHelperView", back to its on-screen height. Main view; main thread.

#include "core/State.h"

namespace zelto {

class LandscapeView : public State {
    ENGINE_COMPONENT(LandscapeView)

public:
    static constexpr float kSlideTime = 0.5f;

    void Enter(State* oldState, const std::string& otherFSMState) override;
};

}  // namespace zelto
