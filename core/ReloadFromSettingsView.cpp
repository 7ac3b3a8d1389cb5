/*
 * Leaving hides the chat's blur, if there is one, and drops the AR-reset flag before the base
 * Leave runs.
 */
#include "core/ReloadFromSettingsView.h"

#include "engagement/ChatController.h"
#include "engine/GameObject.h"

namespace zelto {

void ReloadFromSettingsView::Leave(State* newState) {
    if (auto* chat = ChatController::instance; chat && chat->ChatControllerBlur)
        chat->ChatControllerBlur->SetActive(false);
    ExecuteARReset = false;
    State::Leave(newState);
}

}  // namespace zelto
