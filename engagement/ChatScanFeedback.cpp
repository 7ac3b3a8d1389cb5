// What the chat says while the floor is scanned: the accepted scan, short random hints for tracking
// problems, the tips popup and its conversation that ends in a fresh AR start, and the multi-user help
// in the same conversation panel.

#include "engagement/ChatController.h"

#include "ar/ScanningController.h"
#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatBackgroundBehaviour.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "platform/Haptics.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zelto {
namespace {

// Without a language controller the key itself comes back, so a hint still has some text, such as
// "popup_message_2".
std::string Translation(const std::string& key) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key) : key;
}

// The panel's slide in, then `then` once it has arrived.
void AnimatePanelIn(ChatController& chat, std::function<void()> then) {
    // The wait is the animation's move time plus its delay: 0.4 s and 0.1 s would give 0.5 s.
    // Without a panel or an animation it stays 0, and `then` is still handed to AfterWait, so the
    // conversation goes on.
    auto* panel = chat.Scroller();
    auto* anim = panel ? panel->gameObject().GetComponent<AnimationAndSound>() : nullptr;
    double wait = 0;
    if (anim) {
        anim->AnimateIn();
        wait = static_cast<double>(anim->MoveInTime + anim->MoveInDelay);
    }
    if (then) chat.AfterWait(wait, std::move(then));
}

// On phones the panel stands on a bottom anchor at 7 % of the height.
void RaisePanel(ui::RectTransform* panel) {
    if (panel && UIController::IsIphone()) panel->SetAnchorMin({0, 0.07f});
}

}  // namespace

std::mt19937& ChatController::Random() {
    // One generator, seeded on the first call and kept until the program ends, so later hints draw
    // on from the same sequence.
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

// Turns a scan state into a reaction: the accepted scan, a tips popup or a timed hint. States
// without a case leave only the log line.
void ChatController::ReceiveScan(SCANNINGSTATE state) {
    Debug::Log()("State : " + std::string(NameOf(state)));
    switch (state) {
        case SCANNINGSTATE::SCANNED:
            AcceptScan();
            return;
        case SCANNINGSTATE::RESETSCAN:
            CatchTouches(true);
            // A text in OverloadedResetScanMessage takes the place of the tips popup. It is read
            // again inside the callback, so the popup shows the value it has once the old popups
            // are gone.
            if (!OverloadedResetScanMessage.empty()) {
                engine::Ref<ChatController> self = this;
                DestroyAllPopups([self] {
                    if (self) self->ShowPopup(self->OverloadedResetScanMessage);
                });
            } else {
                TipsPopup();
            }
            return;
        case SCANNINGSTATE::ARKITFAIL:
            CatchTouches(false);
            TipsPopup();
            return;
        case SCANNINGSTATE::EXCESSMOTION:
            // Both bounds count, so this draws scanning_feedback_9, 10 or 11. The ranges of the
            // cases don't overlap; widening one needs a translation for each added number.
            RandomFeedback(9, 11);
            return;
        case SCANNINGSTATE::ARINIT:
            CatchTouches(true);
            ShowTimedHint("popup_message_6", 6);
            return;
        case SCANNINGSTATE::NOFEATURES:
            RandomFeedback(12, 15);
            return;
        case SCANNINGSTATE::LOOKWRONG:
            RandomFeedback(1, 7);
            return;
        case SCANNINGSTATE::LOWLIGHT:
            RandomFeedback(16, 17);
            return;
        default:
            return;
    }
}

void ChatController::TipsPopup() {
    auto message = std::make_shared<PopupMessage>(Translation("popup_message_2"));
    engine::Ref<ChatController> self = this;
    // The handler tests its Ref first, since a tap may come after the controller has been
    // destroyed.
    message->OnClick([self] {
        if (self) self->CreateTipsSequence();
    });
    // The bubble holds its message weakly: kept here while it may be tapped.
    tipsPopup_ = ShowPopup(message, true, false);
}

void ChatController::RandomFeedback(int from, int to) {
    CatchTouches(true);
    int n = std::uniform_int_distribution<int>(from, to)(Random());
    ShowTimedHint("scanning_feedback_" + std::to_string(n), 6);
}

// The hint replaces the popup shown and goes away on its own.
void ChatController::ShowTimedHint(const std::string& key, float seconds) {
    engine::Ref<ChatController> self = this;
    // The new hint is made in DestroyPopup's callback, so that it follows the removal of the old
    // one. ShowPopup may give null, and then no timer is set.
    DestroyPopup([self, key, seconds] {
        if (!self) return;
        if (auto shown = self->ShowPopup(Translation(key))) shown->DestroyAfter(seconds, nullptr);
    });
}

void ChatController::AcceptScan() {
    // Analytics and sounds are optional here: without them the haptic impact and the finished flag
    // below still happen.
    if (auto* analytics = TealiumInitializer::Instance)
        analytics->TrackEvent({"camera_view"}, "conversation", "auto", "scan_room_finish", {}, "", false);
    if (auto* sounds = SoundManager::instance) {
        // Stops what the source is still playing, so that it doesn't run on under the
        // scan-complete sound.
        if (sounds->audioSrc) sounds->audioSrc->Stop();
        sounds->PlaySound(SoundManager::SoundType::ScanComplete, 1, 1, 0);
    }
    platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
    _isFinishedScanning = true;
}

// ---- Tips ----

void ChatController::CreateTipsPopup() {
    engine::Ref<ChatController> self = this;
    DestroyAllPopups([self] {
        if (self) self->CreateTipsPopup2();
    });
}

// Opens the tips conversation. Old bubbles and reply buttons are cleared before the panel slides
// in, and the sequence and its reply are set before startConversation uses them. The popup that
// was tapped is carried over by CreateTipeSequenceHelper after the slide.
void ChatController::CreateTipsSequence() {
    if (fsm) fsm->SwitchState("TipsView");
    ClearConversationContainer();
    DestroyReplyButtons();
    FieldOut();
    engine::Ref<ChatController> self = this;
    AnimatePanelIn(*this, [self] {
        if (self) self->CreateTipeSequenceHelper();
    });
    SetSequence({16});
    _numberOfUserRepliesButtons = {startingUserReplyTips};
    startConversation(false, 1, false, -1);
}

void ChatController::CreateTipeSequenceHelper() {
    // This runs after a wait, so the popup may be gone by now; then there is nothing to move and
    // the conversation goes on without it.
    if (!_popUpContainer || _popUpContainer->children().empty() || !_conversationContainer) return;
    // The container's first popup becomes a bubble of the conversation: it takes the top sprite,
    // moves under the conversation container and joins the bubbles on screen. RelayoutList comes
    // last, so that it finds the bubble in its new place.
    engine::GameObject& first = _popUpContainer->children().front()->gameObject();
    if (auto* background = first.GetComponent<ChatBackgroundBehaviour>()) background->SetBubbleSprite(_topBubble);
    first.transform().SetParent(_conversationContainer.get(), false);
    _chatbubblesCurrentlyOnScreen.emplace_back(&first);
    RelayoutList();
}

// ---- The multi-user help ----

void ChatController::CreateMultizeltoHelpSequence(MultizeltoCloudAnchorUIController* ui,
                                                  std::function<void()> onReplyFirstButton) {
    RaisePanel(_scroller.get());
    if (auto* hub = TilkController::instance) hub->Blur(false, false);
    if (ChatControllerBlur) ChatControllerBlur->SetActive(true);
    SetUpMultizeltoChatSequence(ui);
    SetSequence({31, 32, 33, 34});
    _numberOfUserRepliesButtonsActions = {std::move(onReplyFirstButton)};
    _numberOfUserRepliesButtons = {20};
    // Started by name, so renaming StartConversationInvoked means changing this string too. The
    // sequence, reply and action set above must be in place before it fires half a second later.
    Invoke("StartConversationInvoked", 0.5);
}

void ChatController::SetUpMultizeltoChatSequence(MultizeltoCloudAnchorUIController* ui) {
    if (_scroller) {
        // The panel's own picture is on only when a cloud anchor UI is passed; a null ui turns it
        // off.
        if (auto* picture = _scroller->gameObject().GetComponent<ui::Image>()) picture->SetEnabled(ui != nullptr);
        // With blocksRaycasts off the group no longer catches touches, so they can reach what lies
        // behind the panel.
        if (auto* group = _scroller->gameObject().GetComponent<ui::CanvasGroup>()) group->blocksRaycasts = false;
    }
    ClearConversationContainer();
    FieldOut();
    // No follow-up here: the conversation is started by the timed call in
    // CreateMultizeltoHelpSequence, not by the panel's arrival.
    AnimatePanelIn(*this, nullptr);
}

void ChatController::StartConversationInvoked() {
    startConversation(false, 0.5f, false, -1);
}

}  // namespace zelto
