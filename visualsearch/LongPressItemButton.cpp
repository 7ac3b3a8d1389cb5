#include "visualsearch/LongPressItemButton.h"

#include "browse/FavoriteContainer.h"
#include "browse/FocusOnItem.h"
#include "browse/ProductItem.h"
#include "core/TwoPointZeroInstantiator.h"
#include "engine/GameObject.h"

namespace zelto {

void LongPressItemButton::ExecuteClick(engine::Component* sender) {
    if (auto* favourite = dynamic_cast<FavoriteContainer*>(sender)) {
        favourite->OnVSMenuItemClick();
        return;
    }
    auto* tile = dynamic_cast<ProductItem*>(sender);
    if (!tile) return;
    auto* generation = TwoPointZeroInstantiator::Instance;
    if (generation && generation->IsTwoPointO())
        tile->OnVSMenuItemClick();
    else
        tile->OnMenuItemClick();
}

void LongPressItemButton::ExecuteLongPress(engine::Component* sender, int) {
    if (sender && FocusOnItem::instance) FocusOnItem::instance->SetFocusedItem(sender->gameObject());
}

}  // namespace zelto
