/*
 * Runs a catalogue load from request to outcome and steers the rest of the app by the result.
 * DownloadProducts starts the load and its timers, and the API's callback leads to
 * DownloadingProductsFinished, which either sets up the menus and views or schedules the next
 * attempt. A separate event later calls OnFinishedSecondPart, which renews the room's products and
 * releases the click lock. The isDownloading flag keeps loads from overlapping, and retries go
 * through Invoke by method name.
 */
#include "core/SplashBehaviour.h"

#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "browse/FavoriteMenu.h"
#include "browse/ItemInfoBehaviour.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/Util.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/PressManager.h"
#include "core/ReloadFromSettingsView.h"
#include "core/SplashLogoBehaviour.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engagement/ConversationalView.h"
#include "engagement/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "ui/Canvas.h"
#include "ui/Text.h"

namespace zelto {
namespace {

// Without a language controller the key itself is returned with a marker, such as
// "#MISSING#popup_message_8", so the gap shows on screen.
std::string Translation(const std::string& key) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key) : "#MISSING#" + key;
}

bool ForceReloadFromSettings() {
    return Settings::instance && Settings::instance->ForceReloadFromSettings;
}

// A missing state machine or view counts as no reset.
bool ExecuteARReset(FiniteStateMachine* fsm) {
    auto* view = fsm ? fsm->GetState<ReloadFromSettingsView>() : nullptr;
    return view && view->ExecuteARReset;
}

// The global id a room record is known by: its product's, or its own when it carries no product.
const std::string& GlobalIdOf(const ProductObject& record) {
    return record.ProductInformation ? record.ProductInformation->GlobalProductId : record._globalProductID;
}

}  // namespace

// Binds the names that this class passes to Invoke; a further method invoked by name needs its own
// row here.
std::function<void()> SplashBehaviour::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<SplashBehaviour> table{{"DownloadProducts", &SplashBehaviour::DownloadProducts},
                                                            {"ShowReload", &SplashBehaviour::ShowReload},
                                                            {"ShowTooLongMsg", &SplashBehaviour::ShowTooLongMsg}};
    return table.Bind(this, name);
}

// The state machine is found by its object's name, "FSM"; without that object fsm stays null,
// which its users here test for.
void SplashBehaviour::OnEnable() {
    engine::GameObject* machine = gameObject().scene().Find("FSM");
    fsm = machine ? machine->GetComponent<FiniteStateMachine>() : nullptr;
}

void SplashBehaviour::Start() {
    // The handlers hold a reference that is tested on each call, so an event arriving after this
    // component is gone does nothing.
    engine::Ref<SplashBehaviour> self(this);
    connections_ += ApiV2::OnLoadLangCharacterSet.Subscribe([self](bool show) {
        if (self) self->CheckPopup(show);
    });
    if (Browse::instance && Browse::instance->CatMenu && Browse::instance->CatMenu->scroller) {
        Browse::instance->CatMenu->scroller->Blocked = true;
    }
    connections_ += ApiV2::OnFinishedSecondPart.Subscribe([self] {
        if (self) self->OnFinishedSecondPart();
    });
}

void SplashBehaviour::StartDownloadProducts() {
    Debug::Log()("<color=#11A1D0>Start download: " + Util::NowText() + "</color>");
    DownloadProducts();
}

void SplashBehaviour::DownloadProducts() {
    if (auto* hub = TilkController::instance) hub->ShowReloadButton(false);
    // A call during a running load ends here, having only hidden the reload button; the lock and
    // timers stay as the first call set them.
    if (isDownloading) return;
    isDownloading = true;
    if (PressManager::instance) PressManager::instance->LockCanClick();
    // This load takes the place of any scheduled retry or reload offer, so neither may fire while
    // it runs.
    CancelInvoke("DownloadProducts");
    CancelInvoke("ShowReload");
    if (auto* placement = ExternalAssetController::instance) placement->IsProductsDownloaded = DOWNLOADSTAGE::STARTED;
    // Cancelled before being armed again, so the 15 seconds count from this attempt.
    CancelInvoke("ShowTooLongMsg");
    Invoke("ShowTooLongMsg", 15);
    engine::Ref<SplashBehaviour> self(this);
    WebAPI::Instance().api->LoadApiData(
        [self](bool success) {
            if (self) self->DownloadingProductsFinished(success);
        },
        this);
}

void SplashBehaviour::DownloadingProductsFinished(bool success) {
    CancelInvoke("ShowTooLongMsg");
    isDownloading = false;
    auto* placement = ExternalAssetController::instance;
    auto* hub = TilkController::instance;
    if (success) {
        if (placement) placement->IsProductsDownloaded = DOWNLOADSTAGE::FINISHED;
        if (_gotErroOnLoad && ChatController::instance) ChatController::instance->ShowReload(false);
        _gotErroOnLoad = false;
        if (placement) placement->AddLanguages();
        if (hub) hub->LoadGetStarted();
        if (Browse::instance) Browse::instance->SetupGroups();
        // Lays out the groups just set up at once instead of leaving it to a later canvas pass.
        ui::Canvas::ForceUpdateCanvases();
        if (_shakeHandler) _shakeHandler->gameObject().SetActive(true);
        if (hub) hub->Blur(false, false);
        if (ForceReloadFromSettings()) {
            TranslateSplashTexts();
            Settings::instance->ForceReloadFromSettings = false;
            // Captures the state machine rather than this component, since it may run later, when
            // the popup has closed. ExecuteARReset is read only at that point and selects the view
            // to enter.
            auto onFinish = [machine = fsm] {
                if (ScanningController::instance) ScanningController::instance->BlockAR(SCANBLOCK::UNBLOCK);
                if (TilkController::instance) TilkController::instance->RayCatcherActive(true);
                if (machine) machine->SwitchState(ExecuteARReset(machine.get()) ? "OnMinimizeView" : "LiveView");
            };
            if (ChatController::instance) {
                ChatController::instance->DestroyPopup(onFinish);
            } else {
                // With no chat there is no popup to wait for, so the view changes at once.
                onFinish();
            }
        }
        return;
    }

    if (placement) placement->IsProductsDownloaded = DOWNLOADSTAGE::FAILED;
    _gotErroOnLoad = true;
    // Clears earlier schedules first, so at most one follow-up, a retry or a reload offer, is
    // pending after a failure.
    ResetTimerFinished();
    const auto& api = WebAPI::Instance().api;
    std::string locale = hub ? hub->Locale() : std::string();
    // The settings did arrive but do not contain this locale, so neither a retry nor a reload
    // offer is scheduled.
    if (api->Settings() && !api->LocaleExist(locale)) {
        Debug::LogWarning()("Locale doesnt Exist to Load:" + locale);
        return;
    }
    if (fsm && fsm->IsCurrentState<ConversationalView>()) return;
    bool scanDone = ScanningController::instance && ScanningController::instance->IsReady;
    // Retries silently after a second while scanning is not ready, and a missing scanning
    // controller counts as not ready. FallBackLoadLang is called only once scanning is ready,
    // because the condition stops at the first true part.
    if (!scanDone || (hub && hub->FallBackLoadLang())) {
        Invoke("DownloadProducts", 1);
        return;
    }
    Invoke("ShowReload", ForceReloadFromSettings() ? 2 : 4);
}

// The name of each label's object is its translation key, so renaming an object changes its text.
void SplashBehaviour::TranslateSplashTexts() {
    for (ui::Text* label : GetComponentsInChildren<ui::Text>(true)) {
        label->SetText(Translation(label->gameObject().name()));
    }
}

void SplashBehaviour::ShowTooLongMsg() {
    if (ForceReloadFromSettings()) {
        if (auto* chat = ChatController::instance) {
            // The new popup is created in the callback, once the old one has been dismissed; the
            // chat is looked up again because it may be gone by then.
            chat->DestroyPopup([] {
                if (ChatController::instance) {
                    ChatController::instance->CreateNewPopup(Translation("popup_message_11"), POPUPTYPE::DISABLE, false,
                                                             nullptr);
                }
            });
        }
        return;
    }
    if (auto* logo = SplashLogoBehaviour::instance) {
        // Zero counts as neither success nor failure, so the splash keeps its retry count, and the
        // percentage already shown does not drop.
        logo->FillBar(0);
        logo->ShowErrorMsg("popup_message_11");
    }
}

void SplashBehaviour::ShowReload() {
    if (ChatController::instance) ChatController::instance->ShowReload(true);
}

void SplashBehaviour::ResetTimerFinished() {
    CancelInvoke("DownloadProducts");
    CancelInvoke("ShowReload");
}

// Acts only while the settings reload view is current; at other times the event is ignored.
void SplashBehaviour::CheckPopup(bool show) {
    if (!fsm || !fsm->IsCurrentState<ReloadFromSettingsView>()) return;
    auto* chat = ChatController::instance;
    if (!chat) return;
    if (show) {
        chat->CreateNewPopup(Translation("popup_message_8"), POPUPTYPE::DISABLE, false, nullptr);
    } else {
        chat->DestroyPopUpImmediate();
    }
}

void SplashBehaviour::RetryGetConfig() {
    WebAPI::Instance().api->DelayGetConfig();
}

// Points each room record, its container and the active container at the freshly loaded product
// with the same global id. Records without a match are removed, and their containers are
// destroyed.
void SplashBehaviour::OnFinishedSecondPart() {
    auto* hub = TilkController::instance;
    if (auto* rooms = RoomController::instance; rooms && rooms->CurrentRoom) {
        const auto& store = WebAPI::Instance().api->ProductDictionary().Values();
        auto& records = rooms->CurrentRoom->productObjects;
        std::vector<size_t> missing;
        for (size_t i = 0; i < records.size(); ++i) {
            auto& record = *records[i];
            // This reference may point into the old product, so it must not be used once
            // ProductInformation is replaced below.
            const std::string& globalId = GlobalIdOf(record);
            ProductPtr fresh;
            for (const auto& p : store) {
                // An empty id matches nothing, so such a record ends up among the missing.
                if (!globalId.empty() && p->GlobalProductId == globalId) {
                    fresh = p;
                    break;
                }
            }
            if (!fresh) {
                // Only noted here, since erasing inside the loop would shift the records still to
                // be visited.
                missing.push_back(i);
                continue;
            }
            record.ProductInformation = fresh;
            if (auto* container = record.Container()) container->SetProduct(fresh);
            record._productID = fresh->ProductId;
            auto* active = hub ? hub->ActiveProductObjectContainer() : nullptr;
            // The active container is refreshed by product id, so it is updated even when it is
            // not this record's own container.
            if (active && active->Product() && active->Product()->GlobalProductId == fresh->GlobalProductId) {
                active->SetProduct(fresh);
                if (ItemInfoBehaviour::instance) ItemInfoBehaviour::instance->FillInInformation("");
            }
        }
        // Erases from the back so that earlier indices stay valid: with 1 and 3 missing, removing
        // 1 first would move record 3 to index 2.
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            // The container is reached through its record, so it must be destroyed before the
            // record is erased.
            if (auto* container = records[*it]->Container())
                container->gameObject().scene().Destroy(container->gameObject());
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(*it));
        }
    }
    if (hub) hub->LoadFavorites();
    if (ExternalAssetController::instance) ExternalAssetController::instance->AddProducts();
    // The click lock taken when the load started ends here.
    if (PressManager::instance) PressManager::instance->UnlockClick();
    engine::PlatformLog::Log("<color=#11A1D0>Finishe second part</color>");
    engine::PlatformLog::Log(Util::NowText());
    if (hub && hub->GetFavoriteMenu()) hub->GetFavoriteMenu()->RemoveNonExistingGetStarted();
}

}  // namespace zelto
