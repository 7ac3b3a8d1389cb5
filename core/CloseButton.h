#pragma once

// The command of the float view's close button. No button group is given it: a press of CLOSEBUTTON goes
// to the bus and the main button controller, so OnClick is raised only by a direct click of the command.
// The float view adds the removal of the active product to it.

#include "core/IButtonActions.h"
#include "engine/Event.h"

namespace zelto {

class CloseButton : public IButtonActions {
public:
    static inline engine::Event<void()> OnClick;

    void ExecuteClick(engine::Component*) override { OnClick.Raise(); }
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
