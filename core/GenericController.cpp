#include "core/GenericController.h"

#include "core/TilkController.h"
#include "engagement/Settings.h"
#include "platform/Haptics.h"
#include "visualsearch/VisualSearch.h"

namespace zelto {
namespace {

void Switch(const char* view) {
    if (TilkController::instance && TilkController::instance->FSM) TilkController::instance->FSM->SwitchState(view);
}

void LeaveVisualSearch() {
    if (VisualSearch::Instance) VisualSearch::Instance->GotHereFromVS = false;
}

}  // namespace

void GenericController::Start() {
    filter_.clear();
    App::instance().RegisterController(App::IdOf(*this), this);
}

void GenericController::OnNotify(BUTTONENUM path, const NotifyData&) {
    auto* hub = TilkController::instance;
    switch (path) {
        case BUTTONENUM::CHECKOBJ: {
            State* previous = hub && hub->FSM ? hub->FSM->PreviousState : nullptr;
            if (previous && previous->gameObject().name() == "OrientationView")
                platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
            Switch("LiveView");
            if (VisualSearch::Instance) VisualSearch::Instance->GotHereFromSearch = false;
            break;
        }
        case BUTTONENUM::MYROOMS:
            LeaveVisualSearch();
            Switch("RoomsView");
            break;
        case BUTTONENUM::CHECKGROUP:
            Switch("LiveView");
            if (hub) hub->RescanActive = false;
            break;
        case BUTTONENUM::VISUALSEARCH:
            Switch("VisualSearchView");
            break;
        case BUTTONENUM::MYFAVORITES:
            if (Settings::instance && Settings::instance->HasChangedLocale())
                Settings::instance->OnClickExitSettings();
            else
                Switch("MyFavoritesView");
            break;
        case BUTTONENUM::SHOPINGBAG:
            Switch("ShoppingBagView");
            break;
        case BUTTONENUM::STARTEXPLORING:
            Switch("LiveView");
            Switch("BrowseView");
            break;
        case BUTTONENUM::CHANGEGROUP:
            Switch("ProductGroupsView");
            break;
        case BUTTONENUM::SETTINGSVIEW:
            LeaveVisualSearch();
            Switch("SettingsView");
            break;
        case BUTTONENUM::SAVEROOM:
            LeaveVisualSearch();
            Switch("SaveRoomView");
            break;
        case BUTTONENUM::MENUVIEW:
            LeaveVisualSearch();
            Switch("MenuView");
            break;
        case BUTTONENUM::SAVEROOM2:
            Switch("SaveRoom2");
            break;
        default:
            break;
    }
}

}  // namespace zelto
