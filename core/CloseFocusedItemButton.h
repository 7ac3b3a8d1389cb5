#pragma once

// The command of the focused product card's close button.

#include "core/IButtonActions.h"

namespace zelto {

class CloseFocusedItemButton : public IButtonActions {
public:
    // Closes the focused card when the button names a sender.
    void ExecuteClick(engine::Component* sender) override;
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
