/*
 * Tells whether a widget can be operated, asking its canvas groups last.
 */
#include "ui/Selectable.h"

#include "engine/GameObject.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"

namespace ui {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Interactable(gameObject());
}

}  // namespace ui
