#include "placement/ExternalAssetController.h"

#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/AssetLoaderController.h"
#include "catalogue/LanguageController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Buttons.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "placement/ObjectManipulationController.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "visualsearch/VisualSearch.h"

namespace zelto {
namespace {

bool ScanFinished() {
    // A scene without the floor scan (tools, tests of placement alone) has nothing to wait for.
    auto* scan = ScanningController::instance;
    return !scan || scan->CurrentState() == SCANNINGSTATE::SCANNED;
}

ProductPtr FindProduct(const std::string& id) {
    auto& api = WebAPI::Instance().api;
    if (!api) return nullptr;
    if (auto p = api->GetItem(id)) return p;
    return api->GetProductByGlobalProductId(id);
}

}  // namespace

void ExternalAssetController::Awake() {
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

void ExternalAssetController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ExternalAssetController::OnApplicationPause(bool) {
    ResetPlaceProduct();
}

void ExternalAssetController::AddLanguages() {
    if (Browse::instance && Browse::instance->CatMenu) StartCoroutine(Browse::instance->CatMenu->LoadCategories());
}

void ExternalAssetController::ShowPopup(const std::string& key) {
    auto* chat = ChatController::instance;
    if (!chat) return;
    auto* languages = LanguageController::Instance();
    std::string text = (languages ? languages->GetTranslation(key) : key) + ":EXTIMED";
    POPUPTYPE type = key == "popup_message_6" ? POPUPTYPE::DISABLE : POPUPTYPE::NONE;
    engine::Ref<ChatController> chatRef(chat);
    chat->DestroyPopup([chatRef, text, type] {
        if (chatRef) chatRef->CreateNewPopup(text, type, true, nullptr);
    });
}

ProductObjectContainer& ExternalAssetController::NewContainer() {
    return ProductObjectContainer::Instantiate(gameObject().scene(), Models ? Models.get() : &transform());
}

void ExternalAssetController::ProductSelectedFromMenu(const std::string& productID, CATEGORYTYPE isFromCategory) {
    auto product = FindProduct(productID);
    if (!product) {
        ShowPopup("deep_link_noproduct");
        return;
    }
    if (!product->LatestAsset) {
        if (Browse::instance) Browse::instance->OnClickAddCheckBrowse();
        if (VisualSearch::Instance) VisualSearch::Instance->OpenProductView(product->ProductId, nullptr, false, false);
        return;
    }
    auto* hub = TilkController::instance;
    if (!ScanFinished()) {
        if (ChatController::instance) ChatController::instance->DestroyPopup(nullptr);
        savedprodID = productID;
        savedCategoryType = isFromCategory;
        if (UIController::instance) UIController::instance->CloseAllViews();
        if (hub && hub->ButtonScript()) hub->ButtonScript()->HideAll();
        if (hub && hub->FSM) hub->FSM->SwitchState("HideAllView");
        engine::Ref<ExternalAssetController> self = this;
        ScanningController::instance->StartOnboardinScanning(
            false,
            [self] {
                if (!self) return;
                auto* hub = TilkController::instance;
                if (hub && hub->FSM) hub->FSM->SwitchState("FloatView");
                std::string id = self->savedprodID;
                self->ProductSelectedFromMenu(id, self->savedCategoryType);
            },
            false, SCANNINGSTATE::ONBOARDING);
        return;
    }

    ResetPlaceProduct();
    IsFromCategory = isFromCategory;
    if (SoundManager::instance) SoundManager::instance->PlaySound(SoundManager::SoundType::ProductOverlay, 1, 1, 0);
    auto& container = NewContainer();
    container.SetProductObject(product->ProductId, false);
    if (hub) hub->SetActiveProduct(product);
    PlaceContainer(container);
    if (auto* loader = container.Loader()) {
        engine::Ref<AssetLoaderController> ref = loader;
        loader->DownloadBundle(
            product->LatestAsset->Url, product->LatestAsset->Version, product->LatestAsset->Checksum,
            [ref] {
                if (ref) ref->APTCR();
            },
            nullptr);
    }
}

void ExternalAssetController::PlaceContainer(ProductObjectContainer& container) {
    auto* hub = TilkController::instance;
    auto& t = container.transform();
    engine::Transform* hit = nullptr;
    if (ObjectManipulationController::instance)
        hit = ObjectManipulationController::instance->FindPointOnARKITPlane(0, -1, -1);
    if (hit) {
        t.SetPosition(hit->position());
    } else if (hub && hub->ARCamera()) {
        auto& cam = hub->ARCamera()->transform();
        t.SetPosition(cam.position() + cam.forward());
    }
    if (hub) {
        if (hub->ActiveProductObjectContainer() && hub->ActiveProductObjectContainer() != &container)
            hub->ToggleOnGround(true);
        hub->SetActiveProductObjectContainer(&container);
        if (hub->FSM) hub->FSM->SwitchState("FloatView");
    }
}

std::shared_ptr<ProductObject> ExternalAssetController::ProductSelectedFromRoom(
    const ProductObject& po, bool active, std::function<void()> onFinishedCallback,
    std::function<void()> onErrorCallback) {
    if (!ScanFinished()) {
        ShowPopup("popup_message_6");
        return nullptr;
    }
    Debug::Log()("FSFR");
    auto& container = NewContainer();
    container.SetProductObject(po, true);
    auto record = container.ProductObject();
    if (RoomController::instance) RoomController::instance->AddProductToCurrentRoom(record);
    if (auto* hub = TilkController::instance) {
        hub->SetActiveProductObjectContainer(&container);
        hub->ToggleOnGround(true, true, true, true);
    }
    if (!active && _hidden) container.transform().SetParent(_hidden.get(), true);
    auto product = record->ProductInformation;
    if (auto* loader = container.Loader(); loader && product && product->LatestAsset) {
        loader->DownloadBundle(product->LatestAsset->Url, product->LatestAsset->Version, product->LatestAsset->Checksum,
                               std::move(onFinishedCallback), std::move(onErrorCallback));
    }
    return record;
}

}  // namespace zelto
