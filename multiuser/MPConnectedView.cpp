/*
 * Completes the pairing of two phones: with a room in hand it opens product syncing and moves the
 * main state machine on. The client-joined event stores the room and, if this view is already
 * current, runs Enter again, so the event may come before or after the switch to this view. A
 * cloud-anchor room goes straight to the live view. Another room may first get a copy of the
 * anchor and, if the local room has products, syncing waits until FloatView reports that it has
 * finished.
 */
#include "multiuser/MPConnectedView.h"

#include "ar/OnMinimizeView.h"
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "catalogue/LanguageController.h"
#include "core/FiniteStateMachine.h"
#include "core/LiveView.h"
#include "core/TilkController.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultizeltoCloudAnchorController.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/MultizeltoViews.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "placement/FloatView.h"

namespace zelto {

namespace {

// The adaptor's own signaling wins over the static instance. The result can be null, so callers
// test it.
Signaling* Hub() {
    auto* adaptor = RudavadOvuvivurAdaptor::instance;
    if (adaptor && adaptor->signaling) return adaptor->signaling.get();
    return Signaling::instance;
}

FiniteStateMachine* MainFSM() {
    auto* hub = TilkController::instance;
    return hub ? hub->FSM.get() : nullptr;
}

bool InSetup() {
    auto* fsm = MainFSM();
    return fsm && fsm->IsCurrentState("RudavadOvuvivurView");
}

}  // namespace

void MPConnectedView::Init() {
    State::Init();
    clientJoined_ = Signaling::OnClientJoined.Subscribe([this](const Signaling::Room& r) {
        if (!InSetup()) return;
        room = r;
        // An Enter that ran without a room only cleared the hints, so it is repeated now that the
        // room is known.
        auto* fsm = FSM();
        if (fsm && fsm->getCurrentState() == this) Enter(fsm->getPreviousState(), std::string());
    });
}

void MPConnectedView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    auto* hub = Hub();
    auto& scene = gameObject().scene();
    if (!room) {
        MVCContext context(App::instance().CurrentFilter());
        context.Notify(BUTTONENUM::YELLOWDOT_UI, {static_cast<int>(CGIMAGES::NONE)});
        context.Notify(BUTTONENUM::MP_SCANNING_EXPLANATION_TEXT, {std::string()});
        if (auto* scan = ScanningController::instance) scan->CalculateFlags();
        return;
    }
    if (room->AnchorHostingType == Signaling::HostingType::ARCORE_CLOUD_ANCHOR) {
        // In each path the flag goes up before ResyncRoom is called.
        if (hub) hub->canSyncProducts = true;
        if (auto* main = MainFSM()) main->SwitchState("LiveView");
        if (auto* fsm = FSM()) fsm->SwitchState("MultizeltoEmptyView");
        if (TilkController::instance) TilkController::instance->Blur(false, false);
        if (auto* adaptor = RudavadOvuvivurAdaptor::instance; adaptor && adaptor->anchorController)
            adaptor->anchorController->HideAnchorModel();
        if (hub) hub->ResyncRoom();
        MultiZelto::Instance().ForceUpdateOfAllTransformables(scene);
        return;
    }
    // A world-map room: the products go under a copy of the anchor template.
    if (worldAnchor) {
        auto& copy = engine::Instantiate(worldAnchor->gameObject());
        instantiatedAnchor = &copy;
        MultiZelto::Instance().AnchorMultiZeltoTransformables(scene, copy.GetComponent<MultiZeltoAnchor>());
    }
    liveLeave_ = LiveView::onLeaveLiveView.Subscribe([this] { HideGreenCheck(); });
    // Without own products there is nothing to place again, so syncing opens at once.
    if (!RoomController::instance || !RoomController::instance->RoomHasProducts()) {
        if (hub) {
            hub->canSyncProducts = true;
            hub->ResyncRoom();
        }
        if (auto* main = MainFSM()) main->SwitchState("LiveView");
        return;
    }
    if (auto* scan = ScanningController::instance) scan->SetNewState(SCANNINGSTATE::NONE);
    // Own products come first: on this path only the handler raises canSyncProducts.
    floatFinished_ = FloatView::OnFinished.Subscribe([this](FloatView* view) { SetCanSyncMultizeltoProducts(view); });
    auto* language = LanguageController::Instance();
    App::instance().Notify(BUTTONENUM::MP_SCANNING_EXPLANATION_TEXT,
                           {language ? language->GetTranslation("ft_place_previous_furniture")
                                     : std::string("ft_place_previous_furniture")});
    if (auto* main = MainFSM()) {
        if (auto* minimize = main->GetState<OnMinimizeView>()) {
            // Set before the switch, so both values are in place when the view is entered.
            minimize->OnEnterPopup = std::string();
            minimize->RestartAROnContinue = false;
        }
        main->SwitchState("OnMinimizeView");
    }
}

void MPConnectedView::SetCanSyncMultizeltoProducts(FloatView*) {
    // Disconnecting makes this a one-time step: a later FloatView that finishes does not resync
    // again.
    floatFinished_.Disconnect();
    if (auto* hub = Hub()) {
        hub->canSyncProducts = true;
        MultiZelto::Instance().ForceUpdateOfAllTransformables(gameObject().scene());
        hub->ResyncRoom();
    }
}

void MPConnectedView::HideGreenCheck() {
    liveLeave_.Disconnect();
    // The context is named outright, because the app's current filter may have changed by the time
    // the live view is left.
    MVCContext context("RudavadOvuvivurView");
    context.Notify(BUTTONENUM::YELLOWDOT_UI, {static_cast<int>(CGIMAGES::NONE)});
    context.Notify(BUTTONENUM::MP_SCANNING_EXPLANATION_TEXT, {std::string()});
}

}  // namespace zelto
