#include "visualsearch/LongPressItemButton.h"

#include "browse/ProductItem.h"
#include "core/TwoPointZeroInstantiator.h"
#include "engine/GameObject.h"

namespace zelto {

void LongPressItemButton::ExecuteClick(engine::Component* sender) {
    auto* tile = sender ? sender->GetComponent<ProductItem>() : nullptr;
    if (!tile) return;
    auto* generation = TwoPointZeroInstantiator::Instance;
    if (generation && generation->IsTwoPointO())
        tile->OnVSMenuItemClick();
    else
        tile->OnMenuItemClick();
}

}  // namespace zelto
