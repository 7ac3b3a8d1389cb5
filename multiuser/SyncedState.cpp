/*
 * Keeps two phones on the same step of a guided flow by means of one room value per view, stored
 * under `skey`. AwaitNextView reads the room: if the stored step has reached SyncStep the view
 * moves on, otherwise it writes its own step. The hub's value events then reach ContinueStep,
 * which first shows the waiting state and later switches to NextView. A view listens only between
 * Enter and Leave. The views at the end choose NextView, which must be set before SwitchToNext
 * runs, and handle the shared background and animation flags.
 */
#include "multiuser/SyncedState.h"

#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "multiuser/MPUIController.h"
#include "multiuser/MultizeltoViews.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "platform/Haptics.h"
#include "ui/Image.h"
#include "ui/Text.h"

#include <charconv>

namespace zelto {

namespace {

// Prefers the adaptor's hub to the singleton. Both may be missing, so callers test the result.
Signaling* Hub() {
    auto* adaptor = RudavadOvuvivurAdaptor::instance;
    if (adaptor && adaptor->signaling) return adaptor->signaling.get();
    return Signaling::instance;
}

// Without a language controller the key itself is shown.
std::string Translate(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

bool Is(State* state, std::initializer_list<std::string_view> names) {
    if (!state) return false;
    for (auto name : names)
        if (state->TypeName() == name) return true;
    return false;
}

}  // namespace

// The whole text must be one integer: "3" gives 3, while "3x" and empty text give none, which
// AwaitNextView treats like a step never stored.
std::optional<int> SyncedState::ReadStep(const std::string& value) {
    int out = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc() || end != value.data() + value.size() || value.empty()) return std::nullopt;
    return out;
}

void SyncedState::Enter(State* oldState, const std::string& otherFSMState) {
    valueChanged_ = Signaling::OnRawValueChanged.Subscribe(
        [this](const std::string& key, const std::string& value) { ContinueStep(key, value); });
    UIState::Enter(oldState, otherFSMState);
}

void SyncedState::Leave(State* newState) {
    // Ends the subscription made in Enter, so a view that has been left no longer reacts to the
    // shared key.
    valueChanged_.Disconnect();
    UIState::Leave(newState);
}

void SyncedState::SwitchToNext() {
    if (auto* fsm = FSM(); fsm && NextView) fsm->SwitchState(std::string(NextView->TypeName()));
}

void SyncedState::AwaitNextView() {
    if (IsWaiting) return;
    auto* hub = Hub();
    if (!hub) return;
    // The answer comes later, so the callback tests that the view still exists and looks the hub
    // up again.
    hub->GetMyRoom([this, alive = alive_](std::optional<Signaling::Room> room) {
        if (!*alive || !room) return;
        auto* hub = Hub();
        if (!hub) return;
        auto stored = room->Values.find(skey);
        auto step = stored == room->Values.end() ? std::nullopt : ReadStep(stored->second);
        // With SyncStep 2, a stored "2" or "3" means the other phone is already there and this one
        // moves on; "1", unreadable text or no value makes this phone write "2" and wait.
        if (step && *step >= SyncStep) {
            // The other phone waits for a report of the step: write it back.
            hub->RawInsertOrUpdate(skey, stored->second);
            SwitchToNext();
            return;
        }
        // Set before the write, because ContinueStep enters the waiting state only if it finds
        // this flag when the value's event arrives.
        shouldGotoWaiting = true;
        hub->RawInsertOrUpdate(skey, std::to_string(SyncStep));
    });
}

// Takes two events to move on. With SyncStep 2, the first phone writes "2" and the event for it
// starts the waiting; the second phone reads "2", writes it back and switches, and that second
// event, 2 >= 2, makes the first phone switch too.
void SyncedState::ContinueStep(const std::string& key, const std::string& value) {
    // The checks are inside the step and it holds copies of key and value, so they are made when
    // it runs, even if TilkController runs it later.
    auto step = [this, key, value, alive = alive_] {
        if (!*alive || key != skey) return;
        auto* fsm = FSM();
        if (!fsm || fsm->getCurrentState() != this) return;
        if (IsWaiting) {
            if (auto reached = ReadStep(value); reached && *reached >= SyncStep) SwitchToNext();
        } else if (shouldGotoWaiting) {
            shouldGotoWaiting = false;
            ToggleWaiting(true);
        }
    };
    if (auto* hub = TilkController::instance)
        hub->AddAction(step);
    else
        step();
}

// Swaps the next button for the waiting one. Only the first button of the group is handled, and
// WaitingBottomButton changes only if such a button is found.
void SyncedState::ToggleWaiting(bool waiting) {
    IsWaiting = waiting;
    for (auto* press : GetComponentsInChildren<PressHandler>(true)) {
        if (press->_group != BUTTONENUM::MULTIZELTO_NEXT) continue;
        press->gameObject().SetActive(!waiting);
        if (WaitingBottomButton) WaitingBottomButton->SetActive(waiting);
        break;
    }
}

// ---- The four views ----

void MPDeviceFoundView::Enter(State* oldState, const std::string& otherFSMState) {
    SyncedState::Enter(oldState, otherFSMState);
    // Leave turns this off for the leave prompt, so entering turns it on again.
    AnimateOutEnabled = true;
    ToggleWaiting(false);
    engine::PlatformLog::Log("Doing haptic feedback..");
    platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
    std::string text = Translate("furnish_together_furnishing_with_friend");
    if (FoundDeviceName) {
        text = Translate("ft_pairing_success_body");
        // The search resumes after the inserted name. A device name that itself contains "<NAME>"
        // would otherwise be replaced again and again without end. The 6 below is the length of
        // the placeholder.
        for (size_t at = text.find("<NAME>"); at != std::string::npos;
             at = text.find("<NAME>", at + FoundDeviceName->size()))
            text.replace(at, 6, *FoundDeviceName);
    }
    if (FurnishingWithText) FurnishingWithText->SetText(text);
    if (transform().childCount())
        if (auto* panel = transform().GetChild(0)->GetComponentInChildren<AnimationAndSound>(true))
            panel->AnimateInstantIn();
    if (ViewportImage) ViewportImage->SetEnabled(true);
    if (auto* controller = MPUIController::instance) controller->AnimateInCommonBackground();
}

void MPDeviceFoundView::AwaitNextView() {
    if (IsWaiting) return;
    auto* hub = Hub();
    std::string own = hub ? hub->SignalRConnectionId() : std::string();
    // GotoWait is static and read by MPSideBySideExplanationTwo::Enter: true on the phone that
    // joined as the room's client. It and NextView are set before the base call, which may lead to
    // the switch.
    MPSideBySideExplanationTwo::GotoWait = CurrentRoomState && CurrentRoomState->ClientId == own;
    auto* fsm = FSM();
    bool worldMap =
        CurrentRoomState && CurrentRoomState->AnchorHostingType == Signaling::HostingType::ARKIT_AR_WORLD_MAP;
    if (fsm) {
        if (worldMap)
            NextView = fsm->GetState<MPScanningExplanationView>();
        else
            NextView = fsm->GetState<MPSideBySideExplanationTwo>();
    }
    SyncedState::AwaitNextView();
}

void MPDeviceFoundView::Leave(State* newState) {
    if (ViewportImage) ViewportImage->SetEnabled(false);
    if (Is(newState, {"RudavadOvuvivurPromptLeaveView"})) AnimateOutEnabled = false;
    // Only these four views take the common background away; on the way to other views it stays.
    if (Is(newState, {"MultizeltoConnectionProblem", "MultizeltoYouDisconnectedSessionView",
                      "MultizeltoDisconnectedActiveSessionView", "MultizeltoUnalignedView"}))
        if (auto* controller = MPUIController::instance) controller->AnimateOutCommonBackground();
    SyncedState::Leave(newState);
}

void MPSideBySideExplanationView::Enter(State* oldState, const std::string& otherFSMState) {
    SyncedState::Enter(oldState, otherFSMState);
    ToggleWaiting(false);
}

void MPSideBySideExplanationTwo::Enter(State* oldState, const std::string& otherFSMState) {
    SyncedState::Enter(oldState, otherFSMState);
    ToggleWaiting(false);
    if (auto* fsm = FSM()) {
        // Uses the choice stored by MPDeviceFoundView: the room's client goes on to
        // MPPleaseWaitView, the other phone to MPScanningExplanationTwo.
        if (GotoWait)
            NextView = fsm->GetState<MPPleaseWaitView>();
        else
            NextView = fsm->GetState<MPScanningExplanationTwo>();
    }
}

void MPScanningExplanationView::Enter(State* oldState, const std::string& otherFSMState) {
    // Back from the leave prompt the panel is still on screen.
    if (Is(oldState, {"RudavadOvuvivurPromptLeaveView"})) AnimateInEnabled = false;
    SyncedState::Enter(oldState, otherFSMState);
    AnimateOutEnabled = true;
    // The entry animation is skipped for the one base Enter call above, then enabled again for the
    // next entry.
    AnimateInEnabled = true;
    ToggleWaiting(false);
    if (auto* controller = MPUIController::instance) controller->AnimateInCommonBackground();
}

void MPScanningExplanationView::Leave(State* newState) {
    // Set before the base Leave, so the panel stays up behind the prompt; the next Enter restores
    // it.
    if (Is(newState, {"RudavadOvuvivurPromptLeaveView"})) AnimateOutEnabled = false;
    if (Is(newState, {"MultizeltoConnectionProblem", "MultizeltoYouDisconnectedSessionView",
                      "MultizeltoDisconnectedActiveSessionView", "MultizeltoUnalignedView"}))
        if (auto* controller = MPUIController::instance) controller->AnimateOutCommonBackground();
    SyncedState::Leave(newState);
}

}  // namespace zelto
