/*
 * Connects button presses to their effects and guards them with _canClick. Each Process method
 * runs the command or sends the notification first, then calls PointerExit, which schedules
 * ResetClick if hasExitSignal is set. The back key takes a separate path: BackButton closes an
 * overlay if one is open and otherwise moves the state machine according to the current state.
 * From the live view it schedules ExitApp, which asks the user before quitting.
 */
#include "core/PressManager.h"

#include "ar/RoomViewButton.h"
#include "browse/Browse.h"
#include "browse/BrowseView.h"
#include "browse/CategoryMenu.h"
#include "browse/FocusOnItem.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "core/AddButton.h"
#include "core/CloseFocusedItemButton.h"
#include "core/Debug.h"
#include "core/ProductView.h"
#include "core/TilkController.h"
#include "core/ToggleFavoriteButton.h"
#include "engagement/ChatController.h"
#include "engagement/NotificationsAllowButton.h"
#include "engagement/NotificationsLaterButton.h"
#include "engagement/PrivacyPolicy.h"
#include "engagement/Settings.h"
#include "engagement/iOSNativePopUp.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "roomdesign/ProductSuggestionButton.h"
#include "shop/EditShoppingItem.h"
#include "shop/ProceedToCheckoutButton.h"
#include "shop/ShoppingBagRemoveButton.h"
#include "shop/ShoppingItemConfirmEditButton.h"
#include "ui/Button.h"
#include "visualsearch/LongPressItemButton.h"
#include "visualsearch/VSProductView.h"

namespace zelto {

void PressManager::Awake() {
    // The first manager stays in charge; a second one returns before subscribing and so never gets
    // the signal that enables the lock release.
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
    secondPart_ = ApiV2::OnFinishedSecondPart.Subscribe([this] { hasExitSignal = true; });
}

void PressManager::OnDestroy() {
    secondPart_.Disconnect();
    exitDialog_.Disconnect();
    if (instance == this) instance = nullptr;
}

// Both names are used with Invoke, which finds methods by text; a delayed call needs its entry
// here.
std::function<void()> PressManager::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<PressManager> table{{"ResetClick", &PressManager::ResetClick},
                                                         {"ExitApp", &PressManager::ExitApp}};
    return table.Bind(this, name);
}

void PressManager::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) BackButton(false);
}

// Makes a new object on each call and hands ownership to the caller. A null result is a normal
// answer, on which PressHandler uses the ProcessClick overload that takes a group.
std::unique_ptr<IButtonActions> PressManager::FactoryButton(BUTTONENUM group) {
    switch (group) {
        case BUTTONENUM::ADDBUTTON:
            return std::make_unique<AddButton>();
        case BUTTONENUM::FAVORITE:
            return std::make_unique<ToggleFavoriteButton>();
        case BUTTONENUM::LONGPRESSITEM:
            return std::make_unique<LongPressItemButton>();
        case BUTTONENUM::CLOSEFOCUSEDITEM:
            return std::make_unique<CloseFocusedItemButton>();
        case BUTTONENUM::SHOPINGBAGREMOVE:
            return std::make_unique<ShoppingBagRemoveButton>();
        case BUTTONENUM::TOCHECKOUT:
            return std::make_unique<ProceedToCheckoutButton>();
        case BUTTONENUM::EDITSHOPPINGITEM:
            return std::make_unique<EditShoppingItem>();
        case BUTTONENUM::CONFIRMEDIT:
            return std::make_unique<ShoppingItemConfirmEditButton>();
        case BUTTONENUM::ROOMVIEW:
            return std::make_unique<RoomViewButton>();
        case BUTTONENUM::NOTIFICATION_ALLOW:
            return std::make_unique<NotificationsAllowButton>();
        case BUTTONENUM::NOTIFICATION_LATER:
            return std::make_unique<NotificationsLaterButton>();
        case BUTTONENUM::PRODUCTSMARTSUGGESTION:
            return std::make_unique<ProductSuggestionButton>();
        default:
            return nullptr;
    }
}

void PressManager::ProcessClick(engine::Component*, BUTTONENUM path, const std::vector<std::string>& extraParams) {
    NotifyData data(extraParams.begin(), extraParams.end());
    App::instance().Notify(path, data);
    PointerExit();
}

// A null command does nothing, but the lock release is still scheduled so that the button cannot
// leave the lock taken.
void PressManager::ProcessClick(engine::Component* sender, IButtonActions* execButton) {
    if (execButton) execButton->ExecuteClick(sender);
    PointerExit();
}

void PressManager::ProcessLongPress(engine::Component* sender, IButtonActions* execButton, int time) {
    if (execButton) execButton->ExecuteLongPress(sender, time);
    PointerExit();
}

void PressManager::ProcessUpAfterHold(engine::Component* sender, IButtonActions* execButton) {
    if (execButton) execButton->ExecuteUpAfterHold(sender);
    PointerExit();
}

// On success the caller owns the lock and must see to its release, for example through
// PointerExit.
bool PressManager::CanClick() {
    if (!_canClick) return false;
    _canClick = false;
    return true;
}

// A lasting lock: it drops a pending release and clears hasExitSignal, so later PointerExit calls
// have no effect. It ends with UnlockClick or ResetClick, or once the signal is set again and a
// PointerExit follows.
void PressManager::LockCanClick() {
    CancelInvoke("ResetClick");
    _canClick = false;
    hasExitSignal = false;
}

// A short lock, unlike LockCanClick: the release is scheduled at once if the exit signal is set.
void PressManager::HoldClickBackground() {
    _canClick = false;
    PointerExit();
}

void PressManager::PointerExit() {
    if (!hasExitSignal) return;
    // Cancelling first leaves one pending release, counted from the latest call: calls at 0 s and
    // 0.3 s free the lock at 0.8 s, not at 0.5 s.
    CancelInvoke("ResetClick");
    Invoke("ResetClick", 0.5);
}

void PressManager::BackButton(bool excludeMainDrawer) {
    // Any further back press within the delay withdraws a pending exit; in the live view it is
    // then scheduled afresh.
    CancelInvoke("ExitApp");
    FiniteStateMachine* fsm = TilkController::instance ? TilkController::instance->FSM.get() : nullptr;
    State* current = fsm ? fsm->CurrentState.get() : nullptr;
    std::string view = current ? std::string(current->TypeName()) : std::string();
    Debug::Log()("Current State: " + view);

    // Overlays come before the state switch, as they can be closed without leaving the current
    // state. One press closes one overlay, and this part works without a state machine.
    if (PrivacyPolicy::Instance && PrivacyPolicy::Instance->IsShowing) {
        PrivacyPolicy::Instance->HidePrivacyPolicy();
        return;
    }
    if (FocusOnItem::instance && FocusOnItem::instance->FocusedItemBackground &&
        FocusOnItem::instance->FocusedItemBackground->activeSelf()) {
        FocusOnItem::instance->DestroyItem();
        return;
    }
    if (!fsm) return;

    // The comparisons use the state's type name. A state that matches no branch ignores the back
    // key.
    if (view == "SettingsView") {
        // A changed locale has to leave through the handler of Settings; otherwise a plain state
        // switch is enough.
        if (Settings::instance && Settings::instance->HasChangedLocale())
            Settings::instance->OnClickExitSettings();
        else
            fsm->SwitchState("MyFavoritesView");
    } else if (view == "LiveView") {
        Invoke("ExitApp", 1);
    } else if (view == "BrowseView") {
        if (!excludeMainDrawer) fsm->SwitchState("LiveView");
    } else if (view == "ProductView") {
        // Raises the click of the on-screen back button, so the key has the same effect as tapping
        // it.
        if (Browse::instance && Browse::instance->CatMenu && Browse::instance->CatMenu->BackMenuButton)
            Browse::instance->CatMenu->BackMenuButton->onClick.Raise();
    } else if (view == "CategoryView") {
        fsm->SwitchState("BrowseView");
    } else if (view == "FloatView" || view == "ConversationalView" || view == "MyFavoritesView" ||
               view == "VSProductsView") {
        fsm->SwitchState("LiveView");
    } else if (view == "VisualSearchView") {
        fsm->SwitchState("LiveView");
        if (ChatController::instance) ChatController::instance->DestroyPopup(nullptr);
    } else if (view == "VSProductView") {
        // Goes back only to one of these three kinds of state. With no previous state each
        // dynamic_cast yields null and nothing happens.
        State* previous = fsm->PreviousState.get();
        if (dynamic_cast<BrowseView*>(previous) || dynamic_cast<ProductView*>(previous) ||
            dynamic_cast<VSProductView*>(previous))
            fsm->SwitchState(previous->gameObject().name());
    }
}

void PressManager::ExitApp() {
    if (!iOSNativePopUp::Instance) return;
    // Subscribed before the dialog is shown, so that an answer given at once is not missed.
    exitDialog_ = iOSNativePopUp::onDialogComplete.Subscribe([this](MessageState s) { OnRateUSPopupComplete(s); });
    auto* languages = LanguageController::Instance();
    // Without a language controller the dialog shows the raw keys instead of failing.
    auto text = [languages](const std::string& key) { return languages ? languages->GetTranslation(key) : key; };
    iOSNativePopUp::Instance->showDialog(text("search_close"), "", text("feedback_menu_yes"), text("feedback_menu_no"));
}

void PressManager::OnRateUSPopupComplete(MessageState state) {
    // The event is static and not tied to this dialog, so the subscription ends with the first
    // answer; otherwise a later YES given elsewhere could quit the app.
    exitDialog_.Disconnect();
    if (state == MessageState::YES) engine::Application::Quit();
}

}  // namespace zelto
