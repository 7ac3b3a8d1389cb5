/*
 * Runs the choice between continuing in a room and closing it, together with the entry step of the
 * state that restarts AR. Entering the view hides the products, claims the bus context and shows
 * the two buttons and perhaps a popup. A button press then reaches the controller, which switches
 * the state machine. After Continue the controller also waits for the next FloatView to open and
 * gives it a start position. Leaving takes down the blur, buttons and popup and puts both options
 * back to their defaults.
 */
#include "ar/OnMinimizeView.h"

#include "ar/RestartARKit.h"
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "placement/ExternalAssetController.h"
#include "placement/FloatView.h"
#include "placement/ObjectManipulationController.h"
#include "placement/ProductObjectContainer.h"
#include "roomdesign/SSWaitingView.h"
#include "roomdesign/SmartSuggestionsController.h"
#include "visualsearch/VisualSearch.h"

#include <sstream>

namespace zelto {

// The scan goes into RESETSCAN before AR restarts and is reset after it, with the base Enter last.
// Each singleton may be absent, in which case its step is skipped.
void RestartARKit::Enter(State* oldState, const std::string& otherFSMState) {
    UIController::CloseAllObjects();
    if (auto* scan = ScanningController::instance) scan->SetNewState(SCANNINGSTATE::RESETSCAN);
    if (Travlox::Instance) Travlox::Instance->RestartAR(false);
    if (auto* scan = ScanningController::instance) scan->ResetScan(true);
    State::Enter(oldState, otherFSMState);
}

OnMinimizeController::OnMinimizeController(OnMinimizeView& view)
    : filter_(App::TypeOf<OnMinimizeView>()), view_(&view) {}

void OnMinimizeController::OnNotify(BUTTONENUM path, const NotifyData&) {
    auto* hub = TilkController::instance;
    auto* scan = ScanningController::instance;
    if (path == BUTTONENUM::CONTINUE) {
        // Subscribed before the state switch below, so a FloatView that opens during the switch is
        // not missed.
        orient_ = FloatView::OnEnter.Subscribe([this](FloatView* view) { OrientPosition(view); });
        // True sends the user through an AR restart; false takes the present scan as finished and
        // goes straight to OrientationView.
        if (view_->RestartAROnContinue) {
            if (hub && hub->FSM) hub->FSM->SwitchState("RestartARKit");
            if (hub) hub->Blur(false, false);
        } else {
            if (scan) scan->SetNewState(SCANNINGSTATE::SCANNED);
            if (hub) hub->RayCatcherActive(true);
            if (hub && hub->FSM) hub->FSM->SwitchState("OrientationView");
        }
    } else if (path == BUTTONENUM::CLOSEBUTTON) {
        if (RoomController::instance) RoomController::instance->ClearRoom();
        if (ExternalAssetController::instance) ExternalAssetController::instance->ResetPlaceProduct();
        if (scan) scan->SetNewState(SCANNINGSTATE::ONBOARDING);
        if (hub && hub->FSM) hub->FSM->SwitchState("LiveView");
    }
}

void OnMinimizeController::OrientPosition(FloatView* view) {
    // Dropped on the first call, so one Continue positions one view and later FloatViews are left
    // alone.
    orient_.Disconnect();
    float floor = ScanningController::instance ? ScanningController::instance->GetLowestY() : 0.f;
    glm::vec3 position{0.f};
    engine::Transform* hit = nullptr;
    if (auto* manipulation = ObjectManipulationController::instance)
        hit = manipulation->FindPointOnARKITPlane(0, -1, -1);
    // A point found on a plane wins. Without one, the spot in front of the AR camera is used, and
    // without a camera the position stays at the origin.
    if (hit) {
        position = hit->position();
    } else if (auto* hub = TilkController::instance; hub && hub->ARCamera()) {
        auto& camera = hub->ARCamera()->transform();
        // Two units ahead of the camera, then lowered to the floor: a camera at (0, 1.5, 0) facing
        // (0, 0, 1) over a floor of -0.2 gives (0, -0.2, 2).
        position = camera.position() + 2.f * glm::normalize(camera.forward());
        position.y = floor;
    }
    std::ostringstream text;
    text << "SetMultipleOrient: setting to (" << position.x << ", " << position.y << ", " << position.z << ")";
    engine::PlatformLog::Log(text.str());
    if (view) view->OrientPOCPosition = position;
}

void OnMinimizeView::Init() {
    State::Init();
    controller_ = std::make_shared<OnMinimizeController>(*this);
    App::instance().RegisterController(0, controller_);
}

void OnMinimizeView::CloseObjectsDelayed() {
    UIController::CloseAllObjects();
}

std::function<void()> OnMinimizeView::ResolveMethod(std::string_view name) {
    // The text here must match the name Enter passes to Invoke, or the delayed call finds no
    // method.
    static const engine::MethodTable<OnMinimizeView> table{
        {"CloseObjectsDelayed", &OnMinimizeView::CloseObjectsDelayed}};
    return table.Bind(this, name);
}

void OnMinimizeView::AnimateChoice(bool in) {
    auto* hub = TilkController::instance;
    Buttons* buttons = hub ? hub->ButtonScript() : nullptr;
    if (!buttons) return;
    for (auto group : {BUTTONENUM::CONTINUE, BUTTONENUM::CLOSEBUTTON})
        if (auto* handler = buttons->GetButtonByPressHandler(group))
            if (auto* anim = handler->_anim.get()) {
                if (in)
                    anim->AnimateIn();
                else
                    anim->AnimateOut();
            }
}

void OnMinimizeView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    // Coming from SSWaitingView, only the base Enter runs: products, context, buttons and popup
    // are not set up a second time.
    if (dynamic_cast<SSWaitingView*>(oldState)) return;
    auto* hub = TilkController::instance;
    if (hub && hub->VsHelperWindow()) hub->VsHelperWindow()->SetActive(false);

    float floor = ScanningController::instance ? ScanningController::instance->GetLowestY() : 0.f;
    if (auto* rooms = RoomController::instance)
        for (auto& record : rooms->CurrentRoom->productObjects) {
            auto* container = record ? record->Container() : nullptr;
            if (!container) continue;
            // Only the height changes. A container at (1.2, 0.4, -3) over a floor of -0.9 moves to
            // (1.2, -0.9, -3), and the same point is recorded as its place on the previous plane.
            container->gameObject().SetActive(false);
            glm::vec3 p = container->transform().position();
            container->SetLocationOnPreviousPlane({p.x, floor, p.z});
            container->transform().SetPosition({p.x, floor, p.z});
        }

    App::instance().SetContext<OnMinimizeView>();
    if (hub) {
        // Everything is hidden before AnimateChoice brings in Continue and Close; the other way
        // round, those two would be hidden again.
        if (auto* buttons = hub->ButtonScript()) buttons->HideAll();
        hub->RayCatcherActive(false);
        hub->Blur(true, false);
    }
    AnimateChoice(true);

    auto* chat = ChatController::instance;
    shownPopup_.reset();
    if (!OnEnterPopup) {
        if (chat)
            chat->DestroyPopup([] {
                auto* languages = LanguageController::Instance();
                std::string text = languages ? languages->GetTranslation("popup_clear_room") : "popup_clear_room";
                if (ChatController::instance)
                    ChatController::instance->CreateNewPopup(text, POPUPTYPE::SCAN, false, nullptr);
            });
    } else if (!OnEnterPopup->empty() && chat) {
        shownPopup_ = chat->ShowPopup(std::make_shared<PopupMessage>(*OnEnterPopup), false, true);
    }
    if (auto* search = VisualSearch::Instance; search && search->Aas)
        search->Aas->AnimateOut(&search->gameObject(), "Reset", "");
    Invoke("CloseObjectsDelayed", 1);
    if (hub && hub->SmartSuggestionsController) hub->SmartSuggestionsController->CleanUp();
}

void OnMinimizeView::Leave(State* newState) {
    auto* chat = ChatController::instance;
    if (shownPopup_) shownPopup_->FadeAndDestroy(nullptr);
    shownPopup_.reset();
    if (auto* hub = TilkController::instance) hub->Blur(false, false);
    AnimateChoice(false);
    App::instance().SetContext(std::string());
    // Both options last for one visit. Code that wants another popup or no AR restart has to set
    // them again before each entry.
    OnEnterPopup.reset();
    RestartAROnContinue = true;
    if (chat) chat->DestroyPopup([] {});
    State::Leave(newState);
}

}  // namespace zelto
