#pragma once

// The command of the shake view's clear-room button. First form: a click raises OnClick, which the shake
// view listens to while it is current.

#include "core/IButtonActions.h"
#include "engine/Event.h"

namespace zelto {

class ClearRoomButton : public IButtonActions {
public:
    static inline engine::Event<void()> OnClick;

    void ExecuteClick(engine::Component*) override { OnClick.Raise(); }
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
