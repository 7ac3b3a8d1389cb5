/*
 * Calls DestroyItem on the shared FocusOnItem; without a sender or instance nothing happens.
 */
#include "core/CloseFocusedItemButton.h"

#include "browse/FocusOnItem.h"

namespace zelto {

void CloseFocusedItemButton::ExecuteClick(engine::Component* sender) {
    if (sender && FocusOnItem::instance) FocusOnItem::instance->DestroyItem();
}

}  // namespace zelto
