#pragma once

// The main view after a first start's hand-over. First form: the coach marks come with their own
// screens, so entering the view hands on to the live view in the next frame, with the AR screen's
// buttons in, as the coach marks leave them.

#include "core/FiniteStateMachine.h"
#include "core/State.h"
#include "core/TilkController.h"
#include "engine/MainThread.h"

namespace zelto {

class CoachMarksView : public State {
    ENGINE_COMPONENT(CoachMarksView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override {
        State::Enter(oldState, otherFSMState);
        engine::Ref<CoachMarksView> self = this;
        engine::MainThread::Post([self] {
            if (!self || !self->FSM() || !self->FSM()->IsCurrentState("CoachMarksView")) return;
            if (auto* hub = TilkController::instance) hub->EnableButtons(true);
            self->FSM()->SwitchState("LiveView");
        });
    }
};

}  // namespace zelto
