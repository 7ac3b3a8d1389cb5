/*
 * Finds the tile behind a pressed button and forwards the tap to its click method, or hands the
 * tile's object to FocusOnItem on a long press.
 */
#include "visualsearch/LongPressItemButton.h"

#include "browse/FavoriteContainer.h"
#include "browse/FocusOnItem.h"
#include "browse/ProductItem.h"
#include "core/TwoPointZeroInstantiator.h"
#include "engine/GameObject.h"

namespace zelto {

void LongPressItemButton::ExecuteClick(engine::Component* sender) {
    if (!sender) return;
    // The sender is the tile itself or another component of the tile's object.
    auto* favourite = dynamic_cast<FavoriteContainer*>(sender);
    if (!favourite) favourite = sender->GetComponent<FavoriteContainer>();
    // The favourite is tried first and ends the tap, so an object with both components gets only
    // the favourite's click.
    if (favourite) {
        favourite->OnVSMenuItemClick();
        return;
    }
    auto* tile = dynamic_cast<ProductItem*>(sender);
    if (!tile) tile = sender->GetComponent<ProductItem>();
    if (!tile) return;
    // Without an instantiator the tap takes the older path, OnMenuItemClick.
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
