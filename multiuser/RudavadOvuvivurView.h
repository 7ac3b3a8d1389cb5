#pragma once

// The main machine's view of a multi-user set-up: it makes RudavadOvuvivurView the bus context, and on
// leaving puts the multi-user machine back to idle. RudavadOvuvivurPromptLeaveView is the multi-user
// machine's prompt that asks whether to leave the session.

#include "core/State.h"
#include "engine/Object.h"

namespace zelto {

class AnimationAndSound;

class RudavadOvuvivurView : public State {
    ENGINE_COMPONENT(RudavadOvuvivurView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class RudavadOvuvivurPromptLeaveView : public State {
    ENGINE_COMPONENT(RudavadOvuvivurPromptLeaveView)

public:
    engine::Ref<AnimationAndSound> promptLeaveDrawer;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
