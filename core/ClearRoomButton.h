#pragma once

// The command of the shake view's clear-room button. No button group is given it: a press of
// CLEARROOMBUTTON goes to the bus, so OnClick is raised only by a direct click of the command. The shake
// view listens to it while it is current.

#include "core/IButtonActions.h"
#include "engine/Event.h"

namespace zelto {

class ClearRoomButton : public IButtonActions {
public:
    static inline engine::Event<void()> OnClick;

    void ExecuteClick(engine::Component* sender) override;
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
    void Done() {}
};

}  // namespace zelto
