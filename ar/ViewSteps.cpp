/*
 * Forwards the views' common steps to the object or controller that carries them out, checking
 * each target for null first. With a missing target most calls do nothing, but Translate still
 * returns marked text and AfterPopupsGone still runs its continuation.
 */
#include "ar/ViewSteps.h"

#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engine/GameObject.h"

namespace zelto {

void ViewSteps::In(const engine::Ref<AnimationAndSound>& animation) {
    if (animation) animation->AnimateIn();
}

void ViewSteps::Out(const engine::Ref<AnimationAndSound>& animation) {
    if (animation) animation->AnimateOut();
}

void ViewSteps::Show(const engine::Ref<engine::GameObject>& panel, bool on) {
    if (panel) panel->SetActive(on);
}

bool ViewSteps::Is(const State* state, std::string_view name) {
    return state && state->TypeName() == name;
}

void ViewSteps::Blur(bool on) {
    if (auto* hub = TilkController::instance) hub->Blur(on, true);
}

std::string ViewSteps::Translate(const std::string& key) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key) : "#MISSING#" + key;
}

void ViewSteps::SwitchMain(const std::string& view) {
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState(view);
}

void ViewSteps::AfterPopupsGone(std::function<void()> then) {
    if (auto* chat = ChatController::instance)
        chat->DestroyAllPopups(std::move(then));
    else if (then)
        then();
}

void ViewSteps::ShowFirstMessage(const std::string& key) {
    // The key is captured by value, since the continuation can outlive the caller's string.
    AfterPopupsGone([key] {
        // Looked up again rather than captured, because the chat may be gone by the time the
        // continuation runs.
        if (auto* chat = ChatController::instance)
            chat->CreateNewPopup(Translate(key), POPUPTYPE::NONE, false, nullptr);
    });
}

}  // namespace zelto
