#pragma once

// The feedback view: the chat panel runs the feedback form (message, e-mail address, name) as a
// conversation over a blur of the chat layer's own; its close reply goes back to the view it was
// entered from.

#include "core/State.h"

namespace zelto {

class ConversationalView : public State {
    ENGINE_COMPONENT(ConversationalView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    void ShowConversationPanel();
    // The close reply: back to the view the form was opened from.
    void LeaveHelper();

private:
    engine::Ref<State> _oldState;
};

}  // namespace zelto
