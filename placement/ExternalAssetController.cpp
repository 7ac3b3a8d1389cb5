/*
 * Brings products into the room as containers whose models are then downloaded. A product comes
 * from the menu, with a given pose, or from a saved room record; each road makes a container from
 * the template, gives it the product, places it, and starts the loader last. The menu road may
 * first have to wait for the floor scan, and keeps the chosen product in savedprodID and
 * savedCategoryType until ResumeAfterScan takes it up again. The rest prepares materials, lamps
 * and buttons of models, and answers questions about the catalogue held by the web API.
 */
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
#include "core/App.h"
#include "core/Buttons.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/PopupBehaviour.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Instantiate.h"
#include "engine/NetworkReachability.h"
#include "engine/Scene.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "multiuser/MultizeltoModel.h"
#include "placement/Checker.h"
#include "placement/ObjectManipulationController.h"
#include "placement/EnvironmentController.h"
#include "placement/LampLightController.h"
#include "placement/MaterialPreparation.h"
#include "placement/ObjectAnimationController.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "placement/WorldButton.h"
#include "ui/Text.h"
#include "visualsearch/VisualSearch.h"

#include <algorithm>
#include <random>
#include <unordered_set>

namespace zelto {
namespace {

constexpr float kLampAutoSwitchSeconds = 3;

bool ScanFinished() {
    // A scene without the floor scan (tools, tests of placement alone) has nothing to wait for.
    auto* scan = ScanningController::instance;
    return !scan || scan->CurrentState() == SCANNINGSTATE::SCANNED;
}

// May be null, so callers check the result before using it.
ApiV2* Store() {
    return WebAPI::Instance().api.get();
}

// Accepts either kind of id; when a text matches as both, the product id wins.
ProductPtr FindProduct(const std::string& id) {
    auto* api = Store();
    if (!api) return nullptr;
    if (auto p = api->GetItem(id)) return p;
    return api->GetProductByGlobalProductId(id);
}

// With LoadProductsWithAssetsOnly off, all products pass; with it on, only those with a 3D asset
// do.
bool Eligible(const ProductModel& p) {
    return !TilkController::LoadProductsWithAssetsOnly || p.Has3DAsset();
}

// The distinct products (by id text) of `products` that placement may offer, in their order.
std::vector<ProductPtr> DistinctEligible(const std::vector<ProductPtr>& products) {
    // The set remembers the ids already taken, so A, B, A comes out as A, B. The insert is tested
    // last, so a product that is not eligible does not use up its id.
    std::vector<ProductPtr> out;
    std::unordered_set<std::string> seen;
    for (const auto& p : products)
        if (p && Eligible(*p) && seen.insert(p->ProductId).second) out.push_back(p);
    return out;
}

// n of the candidates drawn at random without repeats; all of them when there are fewer.
template <class Generator>
std::vector<ProductPtr> Draw(std::vector<ProductPtr> candidates, int n, Generator& generator) {
    // Callers may compute a negative n; it must stop here, since the cast to size_t below would
    // turn it into a huge count.
    if (n <= 0) return {};
    // Shuffling the whole list and cutting it afterwards gives each candidate the same chance and
    // cannot repeat one. The list is taken by value, so the caller's order is untouched.
    std::shuffle(candidates.begin(), candidates.end(), generator);
    if (candidates.size() > static_cast<size_t>(n)) candidates.resize(static_cast<size_t>(n));
    return candidates;
}

// One shared category is enough, wherever in the product's list it stands.
bool InCategoryTree(const ProductModel& p, const std::vector<int>& tree) {
    return std::any_of(p.CategoryIdList.begin(), p.CategoryIdList.end(),
                       [&](int id) { return std::find(tree.begin(), tree.end(), id) != tree.end(); });
}

std::vector<std::string> IdsOf(const std::vector<ProductPtr>& products) {
    std::vector<std::string> ids;
    ids.reserve(products.size());
    for (const auto& p : products) ids.push_back(p->ProductId);
    return ids;
}

}  // namespace

void ExternalAssetController::Awake() {
    // A second controller stays unregistered and returns before the resets below, so it does not
    // disturb the download state.
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
    IsProductDictionaryFilled = false;
    IsProductsDownloaded = DOWNLOADSTAGE::NONE;
    IsFromCategory = CATEGORYTYPE::NONE;
    engine::Application::targetFrameRate = kTargetFrameRate;
}

void ExternalAssetController::OnDestroy() {
    // The test keeps a rejected second controller from unregistering the real one when it is
    // destroyed.
    if (instance == this) instance = nullptr;
}

void ExternalAssetController::OnApplicationPause(bool) {
    // A pause and a resume both forget a product that waits for the scan.
    ResetPlaceProduct();
}

// Starts the loading of the browse menu's categories as a coroutine; without a browse view or its
// menu nothing happens.
void ExternalAssetController::AddLanguages() {
    if (Browse::instance && Browse::instance->CatMenu) StartCoroutine(Browse::instance->CatMenu->LoadCategories());
}

void ExternalAssetController::ApplyEnvironmentMap(const std::vector<engine::GameObject*>& models) {
    auto* environment = EnvironmentController::Instance;
    // RSRM() is called once for the whole list, so the map is rendered at most once here. Without
    // an environment controller the map is null, but the materials are still prepared.
    ApplyEnvironmentMap(environment ? environment->RSRM() : nullptr, true, models);
}

void ExternalAssetController::ApplyEnvironmentMap(const std::shared_ptr<engine::Texture2D>& rsrm, bool overrideShader,
                                                  const std::vector<engine::GameObject*>& objs) {
    MaterialPreparation how;
    how.overrideShader = overrideShader;
    how.rsrm = rsrm;
    for (engine::GameObject* obj : objs) {
        if (!obj) continue;
        for (auto* renderer : obj->GetComponentsInChildren<engine::MeshRenderer>(false)) {
            if (!renderer->isActiveAndEnabled()) continue;
            // A renderer whose main material is missing is skipped as a whole, with a warning that
            // names the model.
            if (!renderer->sharedMaterial()) {
                Debug::LogWarning()("Mesh found with missing material (" + obj->name() + ")");
                continue;
            }
            for (const auto& material : renderer->sharedMaterials)
                if (material && !material->shader.empty()) PrepareMaterial(*material, how);
        }
        // The check for an existing lamp controller lets this run again on the same model without
        // adding a second one. It comes after the material loop, so InitFromMaterials reads
        // materials that are already prepared.
        if (LampLightController::HasLights(*obj) && !obj->GetComponent<LampLightController>()) {
            auto* lamp = obj->AddComponent<LampLightController>();
            lamp->InitFromMaterials();
            lamp->SetAutoSwitching(kLampAutoSwitchSeconds);
        }
    }
}

void ExternalAssetController::PlaceWorldButtons(engine::GameObject& model) {
    if (!_worldButtonTemplate) return;
    for (auto* part : model.GetComponentsInChildren<ObjectAnimationController>(true)) {
        // The button goes where the next movement starts from: a part at progress 1 gets it at
        // TriggerB, one at 0.5 or 0 at TriggerA. A trigger that is not set is passed on as null,
        // and InstantiateButtonAtTrigger warns about it.
        engine::GameObject* trigger = part->animationProgress > 0.9f ? part->TriggerB.get() : part->TriggerA.get();
        InstantiateButtonAtTrigger(*_worldButtonTemplate, part, trigger);
    }
}

void ExternalAssetController::ShowPopup(const std::string& key) {
    auto* chat = ChatController::instance;
    if (!chat) return;
    auto* languages = LanguageController::Instance();
    // Without a language controller the key itself becomes the text.
    std::string text = (languages ? languages->GetTranslation(key) : key) + ":EXTIMED";
    POPUPTYPE type = key == "popup_message_6" ? POPUPTYPE::DISABLE : POPUPTYPE::NONE;
    engine::Ref<ChatController> chatRef(chat);
    // The new popup is created only in the callback, once the old one is gone. The text and type
    // are copied into it and the chat is held by a checked reference, as the chat may have been
    // destroyed by then.
    chat->DestroyPopup([chatRef, text, type] {
        if (chatRef) chatRef->CreateNewPopup(text, type, true, nullptr);
    });
}

// Gives a fresh, active container under the models root, or under this object when no root is set.
// Null means the template is missing or unusable, and each caller has to stop then.
ProductObjectContainer* ExternalAssetController::NewContainer() {
    if (!Poc) {
        Debug::LogError()("The placement has no container template.");
        return nullptr;
    }
    auto& copy = engine::Instantiate(*Poc, Models ? Models.get() : &transform());
    copy.SetActive(true);
    auto* container = copy.GetComponent<ProductObjectContainer>();
    if (!container) {
        Debug::LogError()("The container template has no product container.");
        // The copy already hangs in the scene, so it is removed again; container is null here and
        // is what gets returned.
        gameObject().scene().Destroy(copy);
    }
    return container;
}

void ExternalAssetController::ArmLoader(ProductObjectContainer& container, const ProductModel& product,
                                        bool appendToRoom, std::function<void()> onFinished,
                                        std::function<void()> onError) {
    // Starts the download that fills a container. With appendToRoom the caller's callbacks are
    // replaced by the loader's own step, without it they are handed on as given. When there is no
    // loader or no asset it returns quietly and runs neither callback.
    auto* loader = container.Loader();
    if (!loader) return;
    // The local test bundle stands in for the product's asset only on the roads that append to the
    // room; a saved record still loads its real asset.
    if (_useLocalBundle && appendToRoom) {
        std::string path = "LOCAL:Test bundles/Android/" + _localBundleFile;
        Debug::Log()("url: " + path);
        loader->DownloadBundle(path, -2, 0, nullptr, nullptr);
        return;
    }
    if (!product.LatestAsset) return;
    if (appendToRoom) {
        // The download may outlast the container, so the callback checks that the loader still
        // exists before using it.
        engine::Ref<AssetLoaderController> ref = loader;
        onFinished = [ref] {
            if (ref) ref->APTCR();
        };
        onError = nullptr;
    }
    loader->DownloadBundle(product.LatestAsset->Url, product.LatestAsset->Version, product.LatestAsset->Checksum,
                           std::move(onFinished), std::move(onError));
}

// ---- The menu road ----

void ExternalAssetController::WaitForScan(const std::string& productID, CATEGORYTYPE isFromCategory) {
    // The steps below may run only after a popup has faded, so they hold the controller by a
    // checked reference and copies of the arguments. Without a chat there is no popup to wait for
    // and they run at once.
    engine::Ref<ExternalAssetController> self = this;
    auto steps = [self, productID, isFromCategory] {
        if (!self) return;
        // The floor may have been found while the popup faded: then there is no scan left to wait for.
        if (ScanFinished()) {
            // Cannot loop: the scan has just been found finished, so the call passes its own scan
            // check.
            self->ProductSelectedFromMenu(productID, isFromCategory);
            return;
        }
        // Saved before the scan is started, because its callback ends in ResumeAfterScan, which
        // has only these two members to go by.
        self->savedprodID = productID;
        self->savedCategoryType = isFromCategory;
        if (ChatController::instance) ChatController::instance->CreateTipsPopup2();
        if (UIController::instance) UIController::instance->CloseAllViews();
        auto* hub = TilkController::instance;
        if (hub && hub->ButtonScript()) hub->ButtonScript()->HideAll();
        if (hub && hub->FSM) hub->FSM->SwitchState("HideAllView");
        // ScanFinished answers true when there is no scanning controller, so these steps normally
        // reach this point with one present.
        if (ScanningController::instance)
            ScanningController::instance->StartOnboardinScanning(
                false,
                [self] {
                    if (self) self->ResumeAfterScan();
                },
                false, SCANNINGSTATE::ONBOARDING);
    };
    if (ChatController::instance)
        ChatController::instance->DestroyPopup(steps);
    else
        steps();
}

void ExternalAssetController::ResumeAfterScan() {
    auto* hub = TilkController::instance;
    if (hub && hub->FSM) hub->FSM->SwitchState("FloatView");
    // A copy, because ProductSelectedFromMenu takes the id by reference and forgets the waiting
    // product part way through.
    std::string id = savedprodID;
    // Forgotten in between (a pause, a reset): nothing floats.
    if (!id.empty()) ProductSelectedFromMenu(id, savedCategoryType);
    // Set whether or not a product was still waiting, since the scan itself is what has finished.
    App::instance().GetModel<MultizeltoModel>().relocalizationSource = RELOCALIZATION_SOURCE::SINGLESCAN;
}

// Sorts a choice into one of four outcomes, in this order: an unknown product shows a popup, one
// without an asset opens its product page, an unfinished scan makes it wait, and otherwise it is
// placed. The asset is checked before the scan so that nobody has to scan a floor for a product
// with no model to put on it.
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
    if (!ScanFinished()) {
        WaitForScan(productID, isFromCategory);
        return;
    }

    // Drops a product still waiting from an earlier choice, so that it does not turn up later
    // beside this one.
    ResetPlaceProduct();
    IsFromCategory = isFromCategory;
    if (SoundManager::instance) SoundManager::instance->PlaySound(SoundManager::SoundType::ProductOverlay, 1, 1, 0);
    auto* container = NewContainer();
    if (!container) return;
    // Takes the id from the product found and not from productID, which may have been a global id.
    container->SetProductObject(product->ProductId, false);
    container->SetActiveProduct();
    container->PlaceContainer();
    ArmLoader(*container, *product, true);
}

// ---- The pose road and the saved-room road ----

engine::GameObject* ExternalAssetController::PlaceProductAt(const std::string& productID, CATEGORYTYPE isFromCategory,
                                                            const glm::vec3& position, const glm::quat& rot,
                                                            const std::string& ruderoverTag,
                                                            const std::string& ruderoverType, float ruderoverRotation,
                                                            int id,
                                                            const std::optional<std::string>& multiZeltoUniqueId) {
    // Looks up by product id only, unlike the menu road, and does not ask for a finished scan,
    // because the caller brings the pose. Null comes back for an unknown product or a failed
    // container; otherwise the object is returned while its model is still to be loaded.
    auto* api = Store();
    auto product = api ? api->GetItem(productID) : nullptr;
    if (!product) {
        Debug::LogError()("PlaceProductAt: the product " + productID + " is not in the catalogue.");
        return nullptr;
    }
    ResetPlaceProduct();
    IsFromCategory = isFromCategory;
    if (SoundManager::instance) SoundManager::instance->PlaySound(SoundManager::SoundType::ProductOverlay, 1, 1, 0);
    auto* container = NewContainer();
    if (!container) return nullptr;
    // The given id is stored before the product is set and placed, so both steps already find it
    // on the container.
    if (multiZeltoUniqueId)
        if (auto* shared = container->GetComponent<MultiZeltoTransformable>())
            shared->ExternUniqueId = *multiZeltoUniqueId;
    // The pose arrives as a quaternion but this overload takes Euler angles, hence the conversion.
    container->SetProductObject(productID, position, engine::QuatToEuler(rot), ruderoverTag, ruderoverType,
                                ruderoverRotation, id);
    container->SetActiveProduct();
    if (auto* hub = TilkController::instance) hub->SetActiveProductObjectContainer(container);
    container->PlaceContainer();
    ArmLoader(*container, *product, true);
    return &container->gameObject();
}

// Puts a saved record back into the room. An unfinished scan is not waited for: a popup is shown
// and null returned, so the caller has to try again later. A null result means that neither
// callback will run. Unlike the other roads it leaves IsFromCategory and a product waiting for the
// scan as they are.
std::shared_ptr<ProductObject> ExternalAssetController::ProductSelectedFromRoom(
    const ProductObject& po, bool active, std::function<void()> onFinishedCallback,
    std::function<void()> onErrorCallback) {
    if (!ScanFinished()) {
        ShowPopup("popup_message_6");
        return nullptr;
    }
    auto* api = Store();
    auto product = api ? api->GetItem(po._productID) : nullptr;
    if (!product) {
        Debug::LogError()("ProductSelectedFromRoom: the product " + po._productID + " is not in the catalogue.");
        return nullptr;
    }
    Debug::Log()("FSFR");
    auto* container = NewContainer();
    if (!container) return nullptr;
    container->SetProductObject(po, true);
    // The record is read back from the container, so the room, the caller and the container all
    // refer to the same one.
    auto record = container->ProductObject();
    if (RoomController::instance) RoomController::instance->AddProductToCurrentRoom(record);
    if (auto* hub = TilkController::instance) hub->SetActiveProductObjectContainer(container);
    container->PlaceContainer();
    // Done after PlaceContainer, so an inactive product is placed like the others first and only
    // then moved under the hidden root. Its download starts all the same.
    if (!active && _hidden) container->transform().SetParent(_hidden.get(), true);
    ArmLoader(*container, *product, false, std::move(onFinishedCallback), std::move(onErrorCallback));
    return record;
}

// ---- Models root, re-posing, the single loader, world buttons ----

void ExternalAssetController::RemoveObjects() {
    if (!Models) return;
    // Works on a copy of the child list, since destroying children may change the real one. The
    // child named "ImageTargetFound" belongs to the scene and stays.
    auto children = Models->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->gameObject().name() != "ImageTargetFound") gameObject().scene().Destroy((*it)->gameObject());
}

void ExternalAssetController::ReposeObject() {
    auto* hub = TilkController::instance;
    if (!hub || !hub->ActiveProduct()) return;
    // The two modes keep the product under different roots. Under the marker root the model goes
    // back to the root's origin, turned by 180 degrees; under the markerless root the container is
    // turned towards the camera. Both branches need at least two children under their root and
    // find the right one by its exact name.
    if (hub->CurrentMode() == TilkController::Mode::VIO) {
        if (!_markerRoot || _markerRoot->children().size() < 2) return;
        for (auto* child : _markerRoot->children()) {
            if (child->gameObject().name() != "model") continue;
            child->SetLocalEulerAngles({0, 180, 0});
            child->SetLocalPosition({0, 0, 0});
        }
    } else if (hub->CurrentMode() == TilkController::Mode::GYRO) {
        if (!_markerlessRoot || _markerlessRoot->children().size() <= 1 || !hub->ARCamera()) return;
        for (auto* child : _markerlessRoot->children()) {
            if (child->gameObject().name() != "POC(Clone)") continue;
            if (auto* manipulation = ObjectManipulationController::instance) manipulation->ReposePosition();
            glm::vec3 forward = hub->ARCamera()->transform().forward();
            // Turns the camera's direction round the vertical axis: a camera looking along (0, 0,
            // 1) gives (0, 0, -1), so the product faces the viewer.
            forward = glm::angleAxis(glm::radians(180.f), glm::vec3(0, 1, 0)) * forward;
            child->LookAt(child->position() + forward);
            // Keeps only the turn about the vertical axis; without this, a phone tilted down at
            // the floor would tilt the product as well.
            child->SetLocalEulerAngles({0, child->localEulerAngles().y, 0});
        }
    }
}

// Uses the one loader in _alc instead of a new container. The id only goes to the debug text; what
// is downloaded is set by the member url.
void ExternalAssetController::LoadBundle(const std::string& productID) {
    if (Debug::ShowMessages() && _debugText) _debugText->SetText("Product: " + productID);
    if (!_alc) return;
    // A running download is not interrupted or doubled: the active product is reset and the call
    // ends.
    if (_alc->Status() == AssetLoaderStatus::DOWNLOADING) {
        if (auto* hub = TilkController::instance) hub->ResetActiveProduct();
        return;
    }
    _alc->DestroyAssetBundle();
    // The check blocks the calling thread while it probes. A failure only shows the warning, and
    // the download is started anyway.
    if (!CheckInternetConnection() && _internetWarningPopup) _internetWarningPopup->ShowPopup();
    _alc->DownloadBundle(url, nullptr);
}

void ExternalAssetController::InstantiateButtonAtTrigger(const engine::GameObject& buttonTemplate,
                                                         ObjectAnimationController* controller,
                                                         engine::GameObject* trigger) {
    if (!trigger) {
        Debug::LogWarning()("No trigger connected to animation");
        return;
    }
    // The button takes over the size of what it replaces. The walk runs backwards and overwrites
    // scale each time, so the first child's size wins: children of scale 2 and 3 leave 2. A
    // trigger without children passes on its own.
    glm::vec3 scale = trigger->transform().lossyScale();
    auto children = trigger->transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        scale = (*it)->lossyScale();
        (*it)->SetParent(nullptr);
        gameObject().scene().Destroy((*it)->gameObject());
    }
    auto& button = engine::Instantiate(buttonTemplate, &trigger->transform());
    button.transform().SetLocalScale(scale);
    // The link back lets the button reach the animation it belongs to.
    if (auto* world = button.GetComponent<WorldButton>()) world->parentController = controller;
}

bool ExternalAssetController::CheckInternetConnection() {
    // The cheap test comes first, so a phone with no network at all gets its answer without the
    // blocking probe.
    if (!engine::Network::IsReachable()) return false;
    if (!Checker::instance().CheckInternet()) return false;
    Debug::Log()("Connected!");
    return true;
}

// ---- Catalogue helpers ----

std::vector<std::shared_ptr<ProductModel>> ExternalAssetController::DrawRandomProducts(int max) {
    auto* api = Store();
    if (!api || !api->AllData()) return {};
    const auto& products = api->AllData()->Products;
    // As many as asked, but never more than the catalogue holds beyond them.
    int n = std::min(max, static_cast<int>(products.size()) - max);
    // With 100 products and a max of 10, n is 10; with 15 it is 5; with 8 it is -2 and Draw
    // returns nothing. n is worked out from the whole catalogue, before repeats and ineligible
    // products are dropped, so fewer than n may come back.
    return Draw(DistinctEligible(products), n, random);
}

std::vector<std::string> ExternalAssetController::GetRandomProducts(int max) {
    return IdsOf(DrawRandomProducts(max));
}

std::vector<std::shared_ptr<ProductModel>> ExternalAssetController::GetRandomProductsModel(int max) {
    return DrawRandomProducts(max);
}

std::vector<std::string> ExternalAssetController::GetRandomProducts(int max, int catId) {
    auto* api = Store();
    if (!api || !api->AllData()) return {};
    // A product counts when one of its categories is in the list the catalogue returns for catId.
    const auto& tree = api->AllData()->GetSubCategories(catId);
    std::vector<ProductPtr> candidates;
    for (const auto& p : DistinctEligible(api->ProductDictionary().Values()))
        if (InCategoryTree(*p, tree)) candidates.push_back(p);
    // Nothing is held back here, unlike the draw over the whole catalogue: 7 candidates and a max
    // of 10 give all 7, in random order.
    int n = std::min(max, static_cast<int>(candidates.size()));
    return IdsOf(Draw(std::move(candidates), n, random));
}

// Tries three sources in turn: the front page's own number when asked for, then the cached count,
// then a count over the dictionary. The front page's number is not put in the cache, so the two
// ways of calling can give different numbers for one category.
int ExternalAssetController::QtdProductsFromCategory(int catId, bool getFromFrontPage) {
    auto* api = Store();
    if (getFromFrontPage && api && api->FrontPageModel() && api->FrontPageModel()->RootCategories) {
        for (const auto& category : *api->FrontPageModel()->RootCategories)
            if (category && category->CategoryId == catId) return category->DBQtd();
    }
    if (auto it = countCache_.find(catId); it != countCache_.end()) return it->second;
    // This 0 is not cached, so a call made before the catalogue has arrived does not fix the count
    // at zero.
    if (!api || !api->AllData()) return 0;
    const auto& tree = api->AllData()->GetSubCategories(catId);
    int count = 0;
    for (const auto& p : api->ProductDictionary().Values())
        if (p && Eligible(*p) && InCategoryTree(*p, tree)) ++count;
    // Saves a pass over the whole dictionary next time; while the entry exists, later changes to
    // the products or to LoadProductsWithAssetsOnly do not show in the count.
    countCache_[catId] = count;
    return count;
}

// Searches the dictionary from start to end and gives the first match, so the cost grows with the
// catalogue. No store and no match both come back as nothing.
std::optional<std::string> ExternalAssetController::FindID(const std::string& globalProductId) const {
    auto* api = Store();
    if (!api) return std::nullopt;
    for (const auto& p : api->ProductDictionary().Values())
        if (p && p->GlobalProductId == globalProductId) return p->ProductId;
    return std::nullopt;
}

}  // namespace zelto
