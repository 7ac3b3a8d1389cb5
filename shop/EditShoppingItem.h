#pragma once

// A row's edit button: dims the screen, slides the edit panel in and fills it for the row. Holding it
// does nothing.

#include "core/IButtonActions.h"
#include "shop/ShoppingBag.h"
#include "shop/ShoppingItem.h"

namespace zelto {

class EditShoppingItem : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override {
        auto* bag = ShoppingBag::instance;
        if (!bag) return;
        bag->ToggleEditPanelBlur(true, true);
        bag->AnimateEditPanel(true);
        auto* row = dynamic_cast<ShoppingItem*>(sender);
        if (!row || !row->product) return;
        row->FillEditPanel();
        row->EditedProductId = row->product->ProductId;
    }
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
