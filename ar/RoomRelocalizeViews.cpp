/*
 * Runs the views of re-opening a room as short Enter and Leave steps on shared controllers. The
 * states keep no data of their own: the room comes from RoomController, the scan result from
 * ScanningController, and the manual step is handed to LoadRoomController. Controllers reached
 * through an instance pointer are tested for null, and a missing one skips just the work that
 * needs it. What Enter shows or sets in the manual views, Leave takes back.
 */
#include "ar/RoomRelocalizeViews.h"

#include "ar/LoadRoomController.h"
#include "ar/Room.h"
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/Buttons.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/GameObject.h"
#include "ui/RectTransform.h"

namespace zelto {
namespace {

constexpr const char* kManualContext = "RoomRelocalizeManual";

// Without a language controller the key stays visible behind a marker: "load_succes" becomes
// "#MISSING#load_succes".
std::string Translate(const std::string& key) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key) : "#MISSING#" + key;
}

void SwitchMain(const std::string& view) {
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState(view);
}

// Removes every chat bubble, then runs `then` (at once without a chat).
void AfterPopupsGone(std::function<void()> then) {
    // The null test on `then` matters in the branch without a chat, because calling an empty
    // std::function throws.
    if (auto* chat = ChatController::instance)
        chat->DestroyAllPopups(std::move(then));
    else if (then)
        then();
}

void ShowFirstMessage(const std::string& key) {
    // The key is captured by value because the chat may run the callback after the caller's string
    // is gone.
    AfterPopupsGone([key] {
        if (auto* chat = ChatController::instance)
            chat->CreateNewPopup(Translate(key), POPUPTYPE::NONE, false, nullptr);
    });
}

void AnimateCheckButton(bool in) {
    auto* item = UIController::GetUIItem("Check Button");
    auto* anim = item ? item->gameObject().GetComponent<AnimationAndSound>() : nullptr;
    if (!anim) return;
    if (in)
        anim->AnimateIn();
    else
        anim->AnimateOut();
}

std::shared_ptr<Room> RoomToRelocalize() {
    // Returns a shared copy, so the room stays alive during the caller's work even if the
    // controller drops it.
    return RoomController::instance ? RoomController::instance->RoomToRelocalize : nullptr;
}

}  // namespace

void RoomRelocalizeState::Enter(State*, const std::string&) {
    auto* scan = ScanningController::instance;
    if (scan) scan->ResetScan(false);
    if (auto* hub = TilkController::instance; hub && hub->ButtonScript()) hub->ButtonScript()->HideAll();
    if (scan) {
        // Comes after ResetScan, so the reset cannot undo the relocalising flag or state.
        scan->SetIsRelocalizing(true);
        scan->SetNewState(SCANNINGSTATE::RELOCALIZING);
    }
}

void RoomRelocalizeState::Leave(State*) {
    if (auto* scan = ScanningController::instance) scan->RemoveAction();
}

void RoomRelocalizeSucces::Enter(State*, const std::string&) {
    if (auto room = RoomToRelocalize()) room->Relocalize();
    ShowFirstMessage("load_succes");
    // Not placed in the popup callback as in RoomRelocalizeFail, so the switch does not wait for
    // the bubbles.
    SwitchMain("LiveView");
}

void RoomRelocalizeFail::Enter(State*, const std::string&) {
    AfterPopupsGone([] { SwitchMain("RoomRelocalizeManual"); });
}

void RoomRelocalizeManual::Enter(State*, const std::string&) {
    App::instance().SetContext(kManualContext);
    auto* scan = ScanningController::instance;
    if (!scan) return;
    scan->SetIsRelocalizing(false);
    // A floor that is already scanned is reused; any other state goes through onboarding first,
    // and DoManual then runs from its callback.
    if (scan->CurrentState() == SCANNINGSTATE::SCANNED) {
        if (auto* gallery = LoadRoomController::instance) gallery->DoManual();
        return;
    }
    scan->StartOnboardinScanning(
        false,
        [] {
            if (auto* gallery = LoadRoomController::instance) gallery->DoManual();
        },
        false, SCANNINGSTATE::ONBOARDING);
}

void RoomRelocalizeManual::Leave(State*) {
    App::instance().SetContext("");
}

void RoomRelocalizeManualCont::Enter(State*, const std::string&) {
    if (auto room = RoomToRelocalize()) room->RelocalizeManual();
    ShowFirstMessage("popup_place_product");
    // Set again because RoomRelocalizeManual::Leave empties the context.
    App::instance().SetContext(kManualContext);
    AnimateCheckButton(true);
}

void RoomRelocalizeManualCont::Leave(State*) {
    // A null callback asks only for the removal of the bubbles.
    AfterPopupsGone(nullptr);
    AnimateCheckButton(false);
    App::instance().SetContext("");
}

}  // namespace zelto
