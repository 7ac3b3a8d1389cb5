#pragma once

// The main view of the coach marks: entering it brings the overlay in and points the bus at the coach
// marks, so their continue button reaches them; leaving takes it out again and, unless the marks were
// opened from the menu, leaves the "popup_message_4" hint for 3 s.

#include "core/State.h"

namespace zelto {

class CoachMarksController;

class CoachMarksView : public State {
    ENGINE_COMPONENT(CoachMarksView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

private:
    engine::Ref<CoachMarksController> _coachMarksController;
    engine::Ref<State> _oldState;
};

}  // namespace zelto
