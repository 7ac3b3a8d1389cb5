#pragma once

// The live AR view: the camera picture with the live buttons and nothing in front of it. Entering it
// ends whatever was in front (bus context, browse panel, a running visual search, a floating product)
// and tells the multi-user adaptor and the push-notification prompt; leaving it hides the live buttons.
// Main view; main thread.

#include "core/State.h"
#include "engine/Event.h"

namespace zelto {

class LiveView : public State {
    ENGINE_COMPONENT(LiveView)

public:
    // Raised at the end of every entry, then CheckForNotifications; onLeaveLiveView when it is left.
    static inline engine::Event<void()> onFireLiveVew;
    static inline engine::Event<void()> onLeaveLiveView;
    static inline engine::Event<void()> CheckForNotifications;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
