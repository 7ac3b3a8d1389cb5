/*
 * Turns the tap, the stages of a hold and the release of one button into calls on the scene's
 * singletons. Each singleton is tested for null first, so a scene without one of them just skips
 * that part. Stage 2 of a hold registers this command with the portal, stages 10 and 20 step the
 * controller's Continuous value up, and Done sets it to -1.
 */
#include "core/AddButton.h"

#include "browse/Browse.h"
#include "core/Debug.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/NotificationHandler.h"
#include "engagement/TealiumInitializer.h"
#include "placement/PortalInstantiator.h"
#include "visualsearch/VisualSearch.h"

namespace zelto {

void AddButton::ExecuteClick(engine::Component*) {
    OnClick.Raise();
    if (VisualSearch::Instance) VisualSearch::Instance->GotHereFromVS = false;
    if (SoundManager::instance) SoundManager::instance->StartSound(SoundManager::SoundType::GenericTap, 1, 1, 0);
    Debug::Log()("Playing sound");
    if (TealiumInitializer::Instance)
        TealiumInitializer::Instance->TrackEvent({"product_listing"}, "camera_view", "tap", "add_button_pressed", {},
                                                 "", false);
    if (Browse::instance) {
        Browse::instance->CheckForEnjoyUsingRuvoZeltoMenu();
        Browse::instance->OnClickAddCheckBrowse();
    }
    if (auto* hub = TilkController::instance; hub && hub->ActiveProductObjectContainer()) {
        Debug::LogError()("THIS SHOULDN'T BE POSSIBLE?");
        hub->ToggleOnGround(true);
    }
    if (NotificationHandler::instance) NotificationHandler::instance->PlusButtonClicked();
}

void AddButton::ExecuteLongPress(engine::Component*, int time) {
    auto* portal = PortalInstantiator::instance;
    auto* hub = TilkController::instance;
    switch (time) {
        case 1:
            if (portal) portal->Canceling = false;
            break;
        case 2:
            if (portal) {
                portal->RegisterDone(this);
                portal->LongPressDetected(2);
            }
            break;
        case 5:
            if (portal) portal->StillHolding = true;
            break;
        case 10:
            // Each step needs the one before it: 10 s moves 0 to 1, and 20 s moves 1 to 2. After
            // Done has set -1 neither test holds, so a finger still down does not start the value
            // rising again.
            if (hub && hub->Continuous() == 0) hub->SetContinuous(1);
            break;
        case 20:
            if (hub && hub->Continuous() == 1) hub->SetContinuous(2);
            break;
        default:
            // Returning here keeps other seconds, such as 3, from being raised as a stage.
            return;
    }
    OnHoldStage.Raise(time);
}

void AddButton::ExecuteUpAfterHold(engine::Component*) {
    OnHoldReleased.Raise();
    if (PortalInstantiator::instance) PortalInstantiator::instance->Cancel();
}

void AddButton::Done() {
    Debug::Log()("Done haptic feedback portal");
    if (TilkController::instance) TilkController::instance->SetContinuous(-1);
}

}  // namespace zelto
