#pragma once

// The chat machine's view while the scanning tips run: the scan animation is away and the scan waits,
// the conversation panel stands up from the bottom; leaving for anything but the feedback form slides
// the panel out. Entered from the feedback form, it goes straight on to the AR restart.

#include "core/State.h"

namespace zelto {

class TipsView : public State {
    ENGINE_COMPONENT(TipsView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void TryEnter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

private:
    void Arrive(State* oldState);
};

// A view that leaves the "popup_message_4" hint behind when the user moves on from it, unless the
// coach marks come next (they leave that hint themselves).
class OnboardingView : public State {
    ENGINE_COMPONENT(OnboardingView)

public:
    void Leave(State* newState) override;
};

}  // namespace zelto
