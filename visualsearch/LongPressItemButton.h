#pragma once

// The command of a product tile's long press. First form: the focus card comes with the product lists.

#include "core/IButtonActions.h"

namespace zelto {

class LongPressItemButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component*) override {}
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
