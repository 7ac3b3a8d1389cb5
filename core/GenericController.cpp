/*
 * Turns button presses into view switches on the main machine and calls into the room, browsing,
 * shopping, chat and visual-search singletons. Start puts the controller on the bus; from then on
 * presses arrive in OnNotify, which answers short ones in place and hands longer ones to the
 * private methods. The helpers at the top look up the machine, the bag and the chosen product
 * afresh for a press, and a singleton that is absent is skipped, so a press can take partial
 * effect. Several cases depend on whether a flag changes before or after the switch.
 */
#include "core/GenericController.h"

#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "browse/Browse.h"
#include "browse/FocusOnItem.h"
#include "browse/ProductMenu.h"
#include "browse/SearchBehaviour.h"
#include "catalogue/ProductModel.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/PressManager.h"
#include "core/SplashBehaviour.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/PrivacyPolicy.h"
#include "engagement/Settings.h"
#include "engine/Log.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/Signaling.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Haptics.h"
#include "roomdesign/SmartSuggestionsController.h"
#include "shop/ShoppingBag.h"
#include "ui/Image.h"
#include "visualsearch/VisualSearch.h"

namespace zelto {
namespace {

// Null while there is no TilkController or it has no machine, so callers test the result.
FiniteStateMachine* MainFSM() {
    return TilkController::instance ? TilkController::instance->FSM.get() : nullptr;
}

// Does nothing without a main machine. The entered state gets an empty otherFSMState, as this is
// the one-name form of SwitchState.
void Switch(const char* view) {
    if (auto* fsm = MainFSM()) fsm->SwitchState(view);
}

// Called ahead of a switch, so whatever the switch runs already finds the flag false.
void LeaveVisualSearch() {
    if (VisualSearch::Instance) VisualSearch::Instance->GotHereFromVS = false;
}

// The hub's ShoppingBag is an item in the scene; the component is looked up on it, and either step
// may give null.
ShoppingBag* Bag() {
    auto* hub = TilkController::instance;
    return hub && hub->ShoppingBag ? hub->ShoppingBag->GetComponent<ShoppingBag>() : nullptr;
}

SearchBehaviour* Search() {
    return SearchBehaviour::instance;
}

// The product a bag or info button means: the active placed product's, or without one the product of
// the visual-search product view. Either may be missing.
std::shared_ptr<ProductModel> ChosenProduct() {
    auto* hub = TilkController::instance;
    // A container decides alone: when its product is null, that null is returned and the
    // visual-search product is not tried.
    if (auto* container = hub ? hub->ActiveProductObjectContainer() : nullptr) return container->Product();
    return VisualSearch::Instance ? VisualSearch::Instance->CurrentlyPreviewedProduct : nullptr;
}

}  // namespace

// The filter is emptied first, so the controller is already in the empty context when the bus
// receives it.
void GenericController::Start() {
    filter_.clear();
    App::instance().RegisterController(App::IdOf(*this), this);
}

// Buttons without a case fall to the default and are ignored. The singletons are read once per
// press and may be null.
void GenericController::OnNotify(BUTTONENUM path, const NotifyData&) {
    auto* hub = TilkController::instance;
    auto* vs = VisualSearch::Instance;
    switch (path) {
        case BUTTONENUM::CLOSEBUTTON:
            if (RoomController::instance) RoomController::instance->DeleteProductFromCurrentRoom();
            break;
        case BUTTONENUM::CHECKOBJ: {
            // Read before the switch below, which replaces PreviousState. The haptic therefore
            // fires only when the view being left was itself reached from OrientationView.
            State* previous = MainFSM() ? MainFSM()->PreviousState.get() : nullptr;
            if (previous && previous->gameObject().name() == "OrientationView")
                platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
            Switch("LiveView");
            // Cleared after the switch, so code run by the switch still sees the old value.
            if (vs) vs->GotHereFromSearch = false;
            break;
        }
        case BUTTONENUM::MYROOMS:
            LeaveVisualSearch();
            Switch("RoomsView");
            break;
        case BUTTONENUM::RELOAD:
            if (hub && hub->splash) hub->splash->StartDownloadProducts();
            break;
        case BUTTONENUM::SEARCH:
            // Old products, input and filters go before the move, so the search tab comes up with
            // a blank search.
            if (Browse::instance && Browse::instance->ProductMenu) Browse::instance->ProductMenu->DeleteAllProducts();
            if (auto* search = Search()) {
                search->ClearSearchInput();
                search->ClearSearchFiltersHelper();
                search->MoveToSearchTab();
            }
            break;
        case BUTTONENUM::CLEARROOMBUTTON:
            if (RoomController::instance) RoomController::instance->ClearRoom();
            // The placement is reset as well as the room, before the live view returns.
            if (ExternalAssetController::instance) ExternalAssetController::instance->ResetPlaceProduct();
            Switch("LiveView");
            break;
        case BUTTONENUM::BLURBUTTON:
            OnBlurButton();
            break;
        case BUTTONENUM::CONTINUE:
            Switch("RestartARKit");
            if (hub) hub->Blur(false, false);
            break;
        case BUTTONENUM::CHECKGROUP:
            Switch("LiveView");
            // Stays set while LiveView is being entered and drops only afterwards.
            if (hub) hub->RescanActive = false;
            break;
        case BUTTONENUM::FILTERBUTTON:
            if (auto* search = Search()) search->ToggleFilterMenu();
            break;
        case BUTTONENUM::CLEARSEARCH:
            if (auto* search = Search()) {
                search->ClearSearchInput();
                search->ToggleNothingFound(false);
                search->ClearSearchFiltersHelper();
            }
            break;
        case BUTTONENUM::STARTVSBUTTON:
            if (ChatController::instance) ChatController::instance->DestroyPopup(nullptr);
            if (vs) vs->TestVS(nullptr);
            break;
        case BUTTONENUM::VISUALSEARCH:
            Switch("VisualSearchView");
            break;
        case BUTTONENUM::LIVEVIEW:
            OnLiveView();
            break;
        case BUTTONENUM::MYFAVORITES:
            // With a changed locale the press leaves through the settings' own exit instead, and
            // this case requests no favourites view.
            if (Settings::instance && Settings::instance->HasChangedLocale())
                Settings::instance->OnClickExitSettings();
            else
                Switch("MyFavoritesView");
            break;
        case BUTTONENUM::PLACEITEM:
            if (FocusOnItem::instance) FocusOnItem::instance->PlaceItem();
            break;
        case BUTTONENUM::SHOPINGBAG:
            Switch("ShoppingBagView");
            break;
        case BUTTONENUM::SHOPINGBAGADD:
            AddToShoppingBag();
            break;
        case BUTTONENUM::STARTEXPLORING:
            // Two switches in a row make LiveView the state that BrowseView is entered from,
            // whatever view was current before.
            Switch("LiveView");
            Switch("BrowseView");
            break;
        case BUTTONENUM::ADDPOSTCODE:
            if (auto* bag = Bag()) bag->EnablePostCodeBar();
            break;
        case BUTTONENUM::POSTCODEBLUR:
            if (auto* bag = Bag()) bag->DisablePostCodeBar();
            break;
        case BUTTONENUM::EDITPOSTCODE:
            if (auto* bag = Bag()) bag->EditPostCode();
            break;
        case BUTTONENUM::CONFIRMBLUR:
            // Undoes what OnConfirmProductDetail showed: the blur goes off and the panel animates
            // out. The remaining objects are closed even without visual search.
            if (vs) {
                vs->ToggleConfirmBlur(false, false);
                if (vs->ConfirmPanelAnimation) vs->ConfirmPanelAnimation->AnimateOut();
            }
            UIController::CloseAllObjects();
            engine::PlatformLog::Log("This is the blur speaking");
            break;
        case BUTTONENUM::ACCEPTPP:
            if (ChatController::instance) ChatController::instance->AcceptPolicy();
            if (PrivacyPolicy::Instance) PrivacyPolicy::Instance->HidePrivacyPolicy();
            break;
        case BUTTONENUM::CONFIRMPRODUCTDETAIL:
            OnConfirmProductDetail();
            break;
        case BUTTONENUM::EDITPANELBLUR:
            // Blur and panel belong to the bag, so without a bag there is nothing to close.
            if (auto* bag = Bag()) {
                bag->ToggleEditPanelBlur(false, false);
                if (bag->EditPanelAas) bag->EditPanelAas->AnimateOut();
            }
            break;
        case BUTTONENUM::CHANGEGROUP:
            Switch("ProductGroupsView");
            break;
        case BUTTONENUM::SHOPPINGBAGINFO:
            OpenShoppingBagInfo();
            break;
        case BUTTONENUM::RECALC_DELIVERY:
            if (auto* bag = Bag()) bag->RecalculateShippingCosts();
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
        case BUTTONENUM::MULTIZELTO:
            OnMultiZelto();
            break;
        case BUTTONENUM::SAVEROOM2:
            Switch("SaveRoom2");
            break;
        case BUTTONENUM::RESCAN:
            if (ScanningController::instance) ScanningController::instance->ResetFromSettings();
            break;
        case BUTTONENUM::SHOWSMARTSUGGESTION:
            if (hub && hub->SmartSuggestionsController) hub->SmartSuggestionsController->ShowSmartSuggestions();
            break;
        default:
            break;
    }
}

// Closes whatever lies over the blurred background. The lock is tested first and the background
// hold is taken last, so a refused press changes nothing.
void GenericController::OnBlurButton() {
    auto* presses = PressManager::instance;
    // A normal click has just taken the lock itself, so only instant and fake presses get through.
    if (!presses || !presses->CheckClick()) return;
    // After a locale change the objects are closed directly and the current view stays, even if it
    // is ShakeView.
    if (Settings::instance && Settings::instance->HasChangedLocale()) {
        UIController::CloseAllObjects();
    } else {
        // ShakeView is a view of the machine, so closing objects is not relied on to leave it; the
        // switch comes first.
        if (auto* fsm = MainFSM(); fsm && fsm->IsCurrentState("ShakeView")) fsm->SwitchState("LiveView");
        if (UIController::instance) UIController::instance->CloseAllObjectsClick();
    }
    presses->HoldClickBackground();
}

// Clears the chat popup and the helper window out of the way before the switch to LiveView.
void GenericController::OnLiveView() {
    if (ChatController::instance) ChatController::instance->DestroyPopup(nullptr);
    if (auto* window = TilkController::instance ? TilkController::instance->VsHelperWindow() : nullptr) {
        // Alpha goes to zero before the window is hidden, so when it is activated again the image
        // starts out transparent until something raises it.
        if (auto* image = window->GetComponent<ui::Image>()) image->color.a = 0;
        window->SetActive(false);
    }
    // The chat image stops catching touches, which would otherwise keep them from what lies behind
    // it.
    if (ChatController::instance && ChatController::instance->Image)
        ChatController::instance->Image->raycastTarget = false;
    Switch("LiveView");
}

// Drives two machines: the main one goes to the multi-user view, then that view's own machine
// picks its page. Open views and buttons are hidden before either switch.
void GenericController::OnMultiZelto() {
    if (UIController::instance) UIController::instance->CloseAllViews();
    if (auto* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr)
        buttons->HideAll();
    Switch("RudavadOvuvivurView");
    auto* ui = MultizeltoCloudAnchorUIController::instance;
    // The main machine has already switched here; without the inner machine only the choice of
    // page is dropped.
    if (!ui || !ui->FSM) return;
    auto* adaptor = RudavadOvuvivurAdaptor::instance;
    // Being in a room wins over the coming-soon flag: a user in a room with the flag set still
    // gets the already-furnishing page. The explanation page is what remains when neither holds.
    if (adaptor && adaptor->signaling && adaptor->signaling->InRoom())
        ui->FSM->SwitchState("MultizeltoAlreadyFurnishingView");
    else if (ui->AndroidComingSoonEnabled)
        ui->FSM->SwitchState("MPAndroidComingSoonView");
    else
        ui->FSM->SwitchState("MPExplanationView");
}

// Adds the chosen product, with the quantity depending on where the product came from.
void GenericController::AddToShoppingBag() {
    auto* bag = Bag();
    if (!bag) return;
    auto* hub = TilkController::instance;
    bool placed = hub && hub->ActiveProductObjectContainer();
    // With nothing chosen there is nothing to add.
    auto product = ChosenProduct();
    if (!product) return;
    // The visual-search quantity counts only for a product chosen there. With that quantity at 3,
    // an active placed product adds 1, while the previewed product adds 3.
    int quantity = placed || !VisualSearch::Instance ? 1 : VisualSearch::Instance->quantity();
    bag->AddToShoppingBag(*product, quantity);
}

// The detail page belongs to visual search even when the product is a placed one, so without
// VisualSearch nothing opens.
void GenericController::OpenShoppingBagInfo() {
    auto product = ChosenProduct();
    // With nothing chosen no detail view opens.
    if (!product || !VisualSearch::Instance) return;
    VisualSearch::Instance->OpenProductView(product->ProductId, nullptr, true, false);
}

// Shows the confirmation first and then issues the add as a press of its own, through PressManager
// rather than a direct call. Without a PressManager the panel still appears but nothing is added.
void GenericController::OnConfirmProductDetail() {
    if (auto* vs = VisualSearch::Instance) {
        vs->ToggleConfirmBlur(true, true);
        if (vs->ConfirmPanelAnimation) vs->ConfirmPanelAnimation->AnimateIn();
    }
    if (PressManager::instance) PressManager::instance->ProcessClick(nullptr, BUTTONENUM::SHOPINGBAGADD, {});
}

}  // namespace zelto
