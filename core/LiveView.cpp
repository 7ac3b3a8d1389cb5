#include "core/LiveView.h"

#include "ar/LoadRoomController.h"
#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "browse/ItemInfoBehaviour.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/MenuView.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "multiuser/MPConnectedView.h"
#include "roomdesign/RuderovER.h"
#include "visualsearch/VSProductView.h"
#include "visualsearch/VisualSearchAPI.h"

namespace zelto {
namespace {

void BlockCategoryScroller(bool blocked) {
    auto* browse = Browse::instance;
    if (browse && browse->CatMenu && browse->CatMenu->scroller) browse->CatMenu->scroller->Blocked = blocked;
}

}  // namespace

void LiveView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    App::instance().SetContext(std::string());
    MPConnectedView::OnEndRelocalization();

    BlockCategoryScroller(true);
    auto* browse = Browse::instance;
    if (browse && browse->BrowseAnim) browse->BrowseAnim->AnimateOut();

    if (const auto& api = WebAPI::Instance().api) api->VSApi().CancelVSTryOuts(-1);

    auto* hub = TilkController::instance;
    if (hub) {
        hub->ToggleOnGround(true);
        if (dynamic_cast<MenuView*>(oldState)) {
            hub->FadeInButtons();
        } else if (oldState && oldState->gameObject().name() == "CoachMarksView") {
            hub->MoveInButtonsInstantAndFadeOut();
            hub->FadeInButtons();
        } else {
            hub->EnableButtons(false);
        }
    }

    if ((!hub || !hub->ActiveProductObjectContainer()) && ItemInfoBehaviour::instance &&
        ItemInfoBehaviour::instance->_anim)
        ItemInfoBehaviour::instance->_anim->AnimateInstantOut();

    if (dynamic_cast<VSProductView*>(oldState)) {
        if (browse && browse->BrowseAnim) browse->BrowseAnim->AnimateInstantOut();
        auto* rooms = LoadRoomController::instance;
        if (rooms && rooms->LoadRoomAnimation()) rooms->LoadRoomAnimation()->AnimateInstantOut();
    }

    if (RuderovER::instance && RuderovER::instance->autofurnishModeActive)
        RuderovER::instance->HandleStepsAfterOnFocus();

    onFireLiveVew();
    CheckForNotifications();
}

void LiveView::Leave(State* newState) {
    onLeaveLiveView();
    if (auto* hub = TilkController::instance) {
        if (newState && newState->gameObject().name() == "MenuView")
            hub->FadeOutButtons(true);
        else
            hub->DisableButtons();
    }
    if (ChatController::instance) ChatController::instance->DestroyAllPopups(nullptr);
    State::Leave(newState);
}

}  // namespace zelto
