#include "visualsearch/LongPressItemButton.h"

#include "browse/FavoriteContainer.h"
#include "browse/FocusOnItem.h"
#include "browse/ProductItem.h"
#include "core/TwoPointZeroInstantiator.h"
#include "engine/GameObject.h"

namespace zelto {

void LongPressItemButton::ExecuteClick(engine::Component* sender) {
    if (!sender) return;
    if (auto* tile = sender->GetComponent<ProductItem>()) {
        auto* generation = TwoPointZeroInstantiator::Instance;
        if (generation && generation->IsTwoPointO())
            tile->OnVSMenuItemClick();
        else
            tile->OnMenuItemClick();
        return;
    }
    if (auto* favourite = sender->GetComponent<FavoriteContainer>()) favourite->OnVSMenuItemClick();
}

void LongPressItemButton::ExecuteLongPress(engine::Component* sender, int) {
    if (sender && FocusOnItem::instance) FocusOnItem::instance->SetFocusedItem(sender->gameObject());
}

}  // namespace zelto
