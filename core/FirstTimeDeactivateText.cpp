/*
 * Starts the one-second wait only when a label exists, and looks the label up again afterwards,
 * since it may have gone meanwhile.
 */
#include "core/FirstTimeDeactivateText.h"

#include "engine/GameObject.h"
#include "ui/Text.h"

namespace zelto {

void FirstTimeDeactivateText::Start() {
    if (GetComponent<ui::Text>()) StartCoroutine(DisableLater());
}

engine::Routine FirstTimeDeactivateText::DisableLater() {
    co_await engine::WaitForSeconds(1);
    if (auto* label = GetComponent<ui::Text>()) label->SetEnabled(false);
}

}  // namespace zelto
