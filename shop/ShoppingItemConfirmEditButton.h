#pragma once

// The edit panel's confirm button: its sender is the row being edited, set when the panel was filled.
// Holding it does nothing.

#include "core/IButtonActions.h"
#include "shop/ShoppingItem.h"

namespace zelto {

class ShoppingItemConfirmEditButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override {
        if (auto* row = dynamic_cast<ShoppingItem*>(sender)) row->ConfirmEdit();
    }
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
