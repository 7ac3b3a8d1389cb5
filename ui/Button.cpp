/*
 * Passes a pointer click on to onClick's listeners while interactable.
 */
#include "ui/Button.h"

namespace ui {

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Raise();
}

}  // namespace ui
