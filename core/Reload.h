#pragma once

// A button command that does nothing when pressed; kept for the scene's wiring.

#include "core/IButtonActions.h"

namespace zelto {

class Reload : public IButtonActions {
public:
    void ExecuteClick(engine::Component*) override {}
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
