#pragma once

// The command of a product tile's button: a tap opens the product's detail view in the current UI and
// places the product in the older one. First form of the long press: the focus card comes with it.

#include "core/IButtonActions.h"

namespace zelto {

class LongPressItemButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override;
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
