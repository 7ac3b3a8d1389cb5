/*
 * Answers the buttons of the room-saving views by switching states, closing objects or starting
 * the flash. SaveRoom is the last step: it copies the typed name to the current room, goes to the
 * live view and lets RoomController store the room, whose callback decides whether a confirmation
 * appears. Start sizes the frame once from the home canvas, and nothing here repeats that when the
 * canvas changes.
 */
#include "ar/SaveRoomController.h"

#include "ar/RoomController.h"
#include "catalogue/LanguageController.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/Animator.h"
#include "engine/Time.h"
#include "ui/CanvasGroup.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"

namespace zelto {
namespace {

std::string Translate(const std::string& key) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key) : "#MISSING#" + key;
}

}  // namespace

void SaveRoomController::Awake() {
    // The first component to wake keeps the instance, and OnDestroy clears it only for that one,
    // so the end of a duplicate leaves it set.
    if (!instance) instance = this;
    filter_ = "SaveRoom2";
    App::instance().RegisterController(App::IdOf(*this), this);
}

void SaveRoomController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SaveRoomController::Start() {
    auto* hub = TilkController::instance;
    auto* canvas = hub ? dynamic_cast<ui::RectTransform*>(hub->HomeCanvas()) : nullptr;
    if (canvas) LayoutFrame(canvas->rect().width, canvas->rect().height);
}

void SaveRoomController::LayoutFrame(float W, float H) {
    if (!Center) return;
    // The masks share what the centre leaves over. On a 1000 by 2000 canvas with a 600 by 800
    // centre, Top and Bottom become 1000 - 400 = 600 high and keep their width, while Left and
    // Right become 500 - 300 = 200 wide and 800 high.
    glm::vec2 center = Center->rect().size();
    if (Top) Top->SetSizeDelta({Top->sizeDelta().x, H * 0.5f - center.y * 0.5f});
    if (Bottom) Bottom->SetSizeDelta({Bottom->sizeDelta().x, H * 0.5f - center.y * 0.5f});
    glm::vec2 side{W * 0.5f - center.x * 0.5f, center.y};
    if (Left) Left->SetSizeDelta(side);
    if (Right) Right->SetSizeDelta(side);
    if (_pictureMask) _pictureMask->SetSizeDelta(center);
    if (_rawImage) _rawImage->SetSizeDelta({W, H});
}

void SaveRoomController::OnNotify(BUTTONENUM path, const NotifyData&) {
    auto* hub = TilkController::instance;
    switch (path) {
        case BUTTONENUM::CHECKOBJ:
            if (hub && hub->FSM) hub->FSM->SwitchState("SaveRoomName");
            break;
        case BUTTONENUM::BLURBUTTON:
            if (UIController::instance) UIController::instance->CloseAllObjectsClick();
            break;
        case BUTTONENUM::RETRYPHOTO:
            if (hub && hub->FSM) hub->FSM->SwitchState("SaveRoomView");
            break;
        case BUTTONENUM::FLASH:
            Flash();
            break;
        default:
            break;
    }
}

void SaveRoomController::SaveRoom() {
    auto* hub = TilkController::instance;
    // A confirm arriving in another state is ignored, and an empty name leaves the naming panel
    // open.
    if (!hub || !hub->FSM || !hub->FSM->IsCurrentState("SaveRoomName")) return;
    if (!_nameField || _nameField->text.empty()) return;
    auto* rooms = RoomController::instance;
    if (rooms) rooms->CurrentRoom->Name = _nameField->text;
    if (auto* chat = ChatController::instance) chat->DestroyAllPopups(nullptr);
    hub->FSM->SwitchState("LiveView");
    // The confirmation waits for the store: a room that could not be written is reported instead.
    if (rooms)
        rooms->SaveDelayed([](bool stored) {
            auto* chat = ChatController::instance;
            if (!stored || !chat) return;
            // The reference is tested again inside the callback, because the chat may be gone by
            // the time the popups are.
            engine::Ref<ChatController> chatRef(chat);
            chat->DestroyAllPopups([chatRef] {
                if (chatRef) chatRef->CreateNewPopup(Translate("save_confirm"), POPUPTYPE::NONE, true, nullptr);
            });
        });
}

void SaveRoomController::Flash() {
    StartCoroutine(FlashRoutine(_flashTime));
}

void SaveRoomController::AnimateIn() {
    if (_animator) _animator->SetTrigger("AnimateIn");
}

void SaveRoomController::AnimateOut() {
    if (_animator) _animator->SetTrigger("AnimateOut");
}

void SaveRoomController::ResetAnimation() {
    if (_animator) _animator->SetTrigger("Reset");
}

engine::Routine SaveRoomController::FlashRoutine(float flashTime) {
    float elapsed = 0;
    while (elapsed <= flashTime) {
        // Falls in a line from 1 to 0: 0.1 s into a 0.4 s flash, alpha is 1 - 0.25 = 0.75. A zero
        // flash time gives 0 at once instead of dividing by zero.
        if (_flash) _flash->alpha = 1.f + (0.f - 1.f) * (flashTime > 0 ? elapsed / flashTime : 1.f);
        elapsed += static_cast<float>(engine::Time::deltaTime());
        co_await engine::WaitForEndOfFrame();
    }
    // The last frame of the loop can fall short of the full time, so alpha is set to exactly 0
    // here.
    if (_flash) _flash->alpha = 0;
}

}  // namespace zelto
