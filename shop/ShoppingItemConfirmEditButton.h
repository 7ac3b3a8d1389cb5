#pragma once

// The command of a shopping-bag button. First form: the bag's screens come with shopping.

#include "core/IButtonActions.h"

namespace zelto {

class ShoppingItemConfirmEditButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component*) override {}
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
