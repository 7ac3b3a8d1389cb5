/*
 * Registers uiItem on each enable, provided applyButtonStyle is set and uiItem is not null.
 */
#include "core/ApplyStyle.h"

#include "core/UIController.h"
#include "engine/GameObject.h"

namespace zelto {

void ApplyStyle::OnEnable() {
    if (applyButtonStyle && uiItem) UIController::AddItemToList(gameObject().name(), uiItem);
}

}  // namespace zelto
