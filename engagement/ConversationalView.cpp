/*
 * Runs the feedback conversation as a state. Enter prepares the panel and the blur, starts the
 * conversation and schedules the panel's animation by name, which ResolveMethod turns back into a
 * call. Leave cancels that call and takes the blur and the conversation down, so the two must stay
 * in step.
 */
#include "engagement/ConversationalView.h"

#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zelto {

std::function<void()> ConversationalView::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<ConversationalView> table{
        {"ShowConversationPanel", &ConversationalView::ShowConversationPanel}};
    return table.Bind(this, name);
}

void ConversationalView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    _oldState = oldState;
    auto* chat = ChatController::instance;
    ui::RectTransform* panel = chat ? chat->Scroller() : nullptr;
    if (panel && UIController::IsIphone()) panel->SetAnchorMin({0, 0.07f});
    if (auto* hub = TilkController::instance) hub->Blur(false, false);
    if (chat && chat->ChatControllerBlur) chat->ChatControllerBlur->SetActive(true);
    Debug::Log()("Entered Conversational view");
    // Without a chat there is nothing to start, and no delayed call is scheduled either.
    if (!chat) return;
    chat->gameObject().SetActive(true);
    if (panel)
        if (auto* picture = panel->gameObject().GetComponent<ui::Image>()) picture->SetEnabled(true);
    chat->StartFeedbackConversation();
    Invoke("ShowConversationPanel", 0.5);
}

void ConversationalView::ShowConversationPanel() {
    if (auto* chat = ChatController::instance) chat->StartFeedbackConversationAnimation();
}

void ConversationalView::LeaveHelper() {
    // A close within the first half second would otherwise let the panel animate in after the view
    // was left.
    CancelInvoke("ShowConversationPanel");
    // Goes back by the old state's type name; without a stored state the view stays.
    if (FSM() && _oldState) FSM()->SwitchState(std::string(_oldState->TypeName()));
}

void ConversationalView::Leave(State* newState) {
    CancelInvoke("ShowConversationPanel");
    auto* chat = ChatController::instance;
    if (chat && chat->ChatControllerBlur) chat->ChatControllerBlur->SetActive(false);
    // Comes after the cancel above, so the delayed animation can't bring back a panel just
    // disabled.
    if (chat) chat->DisableHelper(true, false);
    Debug::Log()("Leaving conv view");
    State::Leave(newState);
}

}  // namespace zelto
