/*
 * Enter and Leave are counterparts: what Enter shows and subscribes to, Leave hides and drops
 * again. In between, a click on the clear-room button empties the room, resets the placement and
 * asks the state machine for LiveView.
 */
#include "ar/ShakeView.h"

#include "ar/RoomController.h"
#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/ClearRoomButton.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/PressManager.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/GameObject.h"
#include "placement/ExternalAssetController.h"

namespace zelto {

namespace {

// Without a language controller the key stays readable in the result, as in
// "#MISSING#remove_all_furniture".
std::string Translate(const std::string& key) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key) : "#MISSING#" + key;
}

AnimationAndSound* ClearRoomButtonAnimation() {
    auto* hub = TilkController::instance;
    auto* buttons = hub ? hub->ButtonScript() : nullptr;
    auto* handler = buttons ? buttons->GetButtonByPressHandler(BUTTONENUM::CLEARROOMBUTTON) : nullptr;
    if (!handler) return nullptr;
    // An animation on the button's own object comes before the one its handler refers to. The
    // result is null when the hub, the buttons or this button are missing, so callers must test
    // it.
    if (auto* own = handler->gameObject().GetComponent<AnimationAndSound>()) return own;
    return handler->_anim.get();
}

}  // namespace

void ShakeView::Enter(State*, const std::string&) {
    if (auto* hub = TilkController::instance) {
        hub->Blur(true, true);
        hub->DisableButtons();
    }
    // Comes after DisableButtons, so that putting the other buttons away doesn't take this one
    // with them.
    ShowClearRoomButton(true);
    clearRoomClick_ = ClearRoomButton::OnClick.Subscribe([this] { OnClearRoomButtonClick(); });
    if (auto* chat = ChatController::instance) {
        engine::Ref<ChatController> chatRef(chat);
        // The new bubble is made in the callback of the old one's removal, so the two don't
        // overlap. The Ref covers a chat controller that is gone by then.
        chat->DestroyPopup([chatRef] {
            if (chatRef) chatRef->CreateNewPopup(Translate("remove_all_furniture"), POPUPTYPE::NONE, false, nullptr);
        });
    }
}

void ShakeView::Leave(State*) {
    UIController::CloseAllObjects();
    if (auto* chat = ChatController::instance) chat->DestroyPopup(nullptr);
    if (auto* presses = PressManager::instance) presses->HoldClickBackground();
    ShowClearRoomButton(false);
    clearRoomClick_ = {};
}

void ShakeView::ShowClearRoomButton(bool show) {
    // The animation's flag is the reverse of show: false brings the button in and true sends it
    // away.
    if (auto* anim = ClearRoomButtonAnimation()) anim->AnimateBool(!show, true);
}

void ShakeView::OnClearRoomButtonClick() {
    if (auto* room = RoomController::instance) room->ClearRoom();
    if (auto* assets = ExternalAssetController::instance) assets->ResetPlaceProduct();
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState("LiveView");
}

}  // namespace zelto
