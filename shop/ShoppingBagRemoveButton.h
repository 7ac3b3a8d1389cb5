#pragma once

// A row's remove button, uncovered by swiping the row: removes the row's line through the bag among the
// sender's parents. Holding it does nothing.

#include "core/IButtonActions.h"
#include "engine/GameObject.h"
#include "shop/ShoppingBag.h"
#include "shop/ShoppingItem.h"

namespace zelto {

class ShoppingBagRemoveButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override {
        if (!sender) return;
        auto* row = sender->gameObject().GetComponent<ShoppingItem>();
        if (!row || !row->product) return;
        auto* bag = sender->gameObject().GetComponentInParent<ShoppingBag>();
        if (!bag) bag = ShoppingBag::instance;
        if (bag) bag->RemoveFromShoppingBag(*row->product, row, nullptr, true);
    }
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
