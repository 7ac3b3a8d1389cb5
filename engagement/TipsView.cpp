/*
 * Starts the scanning tips in the chat panel and clears them away on leaving. Enter and TryEnter
 * both lead to Arrive, which restarts AR when the user comes from the conversation and otherwise
 * resets the onboarding and prepares the panel. Leaving the onboarding view replaces its popups
 * with one closing message.
 */
#include "engagement/TipsView.h"

#include "ar/ScanningController.h"
#include "catalogue/LanguageController.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/CoachMarksView.h"
#include "engagement/ConversationalView.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zelto {

void TipsView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    // The chat machine starts in this view: with nothing before it, no tips are running yet.
    if (oldState) Arrive(oldState);
}

// Asked for while it is the machine's current view (its start): the tips begin now.
void TipsView::TryEnter(State* oldState, const std::string& otherFSMState) {
    State::TryEnter(oldState, otherFSMState);
    Arrive(oldState);
}

void TipsView::Arrive(State* oldState) {
    // A null state fails the cast, so TryEnter without a previous view goes on to the tips.
    if (dynamic_cast<ConversationalView*>(oldState)) {
        if (FSM()) FSM()->SwitchState("RestartARKit");
        return;
    }
    if (auto* hub = TilkController::instance) hub->DisableScanAnim();
    if (auto* scan = ScanningController::instance) scan->ResetOnboarding();
    auto* chat = ChatController::instance;
    auto* panel = chat ? chat->Scroller() : nullptr;
    if (!panel) return;
    if (auto* picture = panel->gameObject().GetComponent<ui::Image>()) picture->SetEnabled(true);
    // The anchor is a fraction of the parent's height, so 0.07 sets the panel's lower anchor at 7
    // percent of it.
    if (UIController::IsIphone()) panel->SetAnchorMin({0, 0.07f});
}

void TipsView::Leave(State* newState) {
    if (!dynamic_cast<ConversationalView*>(newState))
        if (auto* chat = ChatController::instance) chat->AnimateScrollerOut(false);
    State::Leave(newState);
}

void OnboardingView::Leave(State* newState) {
    State::Leave(newState);
    // On the way to the coach marks the popups stay and no closing message appears.
    if (dynamic_cast<CoachMarksView*>(newState)) return;
    auto* chat = ChatController::instance;
    if (!chat) return;
    // The callback may run after the controller is gone, so it holds an engine reference and tests
    // it.
    engine::Ref<ChatController> alive = chat;
    chat->DestroyAllPopups([alive] {
        if (!alive) return;
        auto* languages = LanguageController::Instance();
        auto shown = std::make_shared<PopupMessage>(languages ? languages->GetTranslation("popup_message_4")
                                                              : std::string("popup_message_4"));
        // Shown from the callback, so that DestroyAllPopups does not remove this message with the
        // old ones.
        alive->ShowPopup(shown, true, false);
        shown->DestroyAfter(3, nullptr);
    });
}

}  // namespace zelto
