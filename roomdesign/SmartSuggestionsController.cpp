/*
 * Offers matching chairs for a table and has room design arrange the chosen one around it. The
 * call-to-action is decided either by TestCTA for the active product or, in hover mode, by polling
 * what lies under the screen centre; both record the table in _hooveredObject.
 * ShowSmartSuggestions keeps that table and its bounding box and fills the tiles. Suggest then
 * needs both: it builds a temporary coordinate frame and a floor around the table, sends the
 * furnishing request through RuderovER, and puts the table back.
 */
#include "roomdesign/SmartSuggestionsController.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RetailItemRecords.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/LiveView.h"
#include "core/TilkController.h"
#include "engine/Input.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "placement/PixelSelection.h"
#include "placement/ProductObjectContainer.h"
#include "placement/UniqueObjectRoot.h"
#include "roomdesign/FurnishingCatalogue.h"
#include "roomdesign/RuderovER.h"

#include <glm/gtc/quaternion.hpp>

namespace zelto {
namespace {

// May be null; the callers test it before use.
ApiV2* Store() {
    return WebAPI::Instance().api.get();
}

FiniteStateMachine* MainMachine() {
    auto* hub = TilkController::instance;
    return hub ? hub->FSM.get() : nullptr;
}

void SwitchMain(const char* view) {
    if (auto* fsm = MainMachine()) fsm->SwitchState(view);
}

// Deactivated and detached before Destroy, so the object is out of the hierarchy straight away.
// Its children go with it, so anything to be kept must be moved out first.
void DestroyAtOnce(engine::GameObject& object) {
    object.SetActive(false);
    object.transform().SetParent(nullptr);
    object.scene().Destroy(object);
}

std::string BoxText(const AABB& b) {
    auto n = [](float v) { return std::to_string(v); };
    return "min (" + n(b.minX) + ", " + n(b.minY) + ", " + n(b.minZ) + ") max (" + n(b.maxX) + ", " + n(b.maxY) + ", " +
           n(b.maxZ) + ")";
}

// Empty when the product has no LatestAsset; otherwise whatever the asset holds for its box, in
// thousandths of a scene unit as the divisions by 1000 below show.
std::optional<AABB> BoxOf(const ProductModel& product) {
    if (!product.LatestAsset) return std::nullopt;
    return product.LatestAsset->GetProperty<AABB>(AssetInfo::AssetProperty::AABB);
}

}  // namespace

void SmartSuggestionsController::Awake() {
    filter_ = "SSView";
    App::instance().RegisterController(App::IdOf(*this), this);
    ssd = SmartSuggestionsData::FromResource();
    // The chair categories are deployment data; a scene may have set its own.
    if (kyvChairCategory == 0 && vuzChairCategories == std::array<int, 2>{0, 0}) {
        auto catalogue = FurnishingCatalogue::Load();
        const auto& kyv = catalogue.KYV.ChairCategories;
        const auto& vuz = catalogue.VUZ.ChairCategories;
        if (!kyv.empty()) kyvChairCategory = kyv[0];
        // Copies at most two categories; further entries are ignored and a missing one leaves its
        // slot at 0.
        for (size_t i = 0; i < vuz.size() && i < vuzChairCategories.size(); ++i) vuzChairCategories[i] = vuz[i];
    }
    TakeButton();
    // Hover mode polls from 1 second on, four times a second. Otherwise the button, if already
    // known, gets its entrance delays.
    if (_useHoover) {
        InvokeRepeating("CheckHoover", 1, 0.25);
    } else if (ssButtonAAS) {
        ssButtonAAS->FadeInDelay = 1;
        ssButtonAAS->BounceInDelay = 1;
    }
}

void SmartSuggestionsController::Start() {
    if (auto* room = RuderovER::instance) {
        room->_ssdHighArmrests = ssd.HighArmrests;
        room->_ssdRoundTables = ssd.RoundTables;
    }
}

std::function<void()> SmartSuggestionsController::ResolveMethod(std::string_view name) {
    // The key must match the string passed to InvokeRepeating in Awake; renaming one without the
    // other stops the polling from finding its method.
    static const engine::MethodTable<SmartSuggestionsController> table{
        {"CheckHoover", &SmartSuggestionsController::CheckHoover}};
    return table.Bind(this, name);
}

void SmartSuggestionsController::OnNotify(BUTTONENUM path, const NotifyData&) {
    if (path == BUTTONENUM::CLOSESMARTSUGGESTION && RuderovER::instance) RuderovER::instance->Cancel(true);
}

// ---- availability ----

bool SmartSuggestionsController::ChairAvailable(const std::string& globalProductId) {
    auto* api = Store();
    auto product = api ? api->GetProductByGlobalProductId(globalProductId) : nullptr;
    return product && product->Has3DAsset();
}

// A table qualifies only in manual mode, with an entry in SmartItems and a bounding box. The box
// is required here because Suggest gives up without one, and the button would lead nowhere.
bool SmartSuggestionsController::IsListed(const ProductModel* table) const {
    if (!_manual || !table || table->GlobalProductId.empty()) return false;
    if (!ssd.SmartItems.count(table->GlobalProductId)) return false;
    return BoxOf(*table).has_value();
}

// One available chair is enough, since FindRelationsAndAddToUI skips the unavailable ones in the
// same list.
bool SmartSuggestionsController::AnyChairAvailable(const ProductModel& table) const {
    auto row = ssd.SmartItems.find(table.GlobalProductId);
    if (row == ssd.SmartItems.end()) return false;
    return std::any_of(row->second.begin(), row->second.end(),
                       [](const std::string& id) { return ChairAvailable(id); });
}

// ---- the call-to-action ----

void SmartSuggestionsController::TestCTA() {
    if (!gameObject().activeInHierarchy()) return;
    StartCoroutine(TestCTARoutine());
}

// Waits frame by frame for an active product, then decides on the button. A product other than the
// cached one is examined afresh and remembered; for the same one cachedPM is reused, but its
// chairs are checked again because availability can change.
engine::Routine SmartSuggestionsController::TestCTARoutine() {
    while (!TilkController::instance || !TilkController::instance->ActiveProductObjectContainer()) {
        Debug::Log()("Waiting on active product...");
        co_await engine::WaitForEndOfFrame();
    }
    ProductObjectContainer* container = TilkController::instance->ActiveProductObjectContainer();
    _hooveredObject = &container->transform();
    if (_hooveredObject.get() != cachedObject.get()) {
        cachedPM = container->Product();
        if (IsListed(cachedPM.get())) {
            // Designs with this word in one of three spellings get no button. cachedObject is left
            // alone on this path, so the next call examines the product again.
            const std::string& design = cachedPM->ValidDesignText;
            if (design.find("Quimsel") != std::string::npos || design.find("QUIMSEL") != std::string::npos ||
                design.find("quimsel") != std::string::npos) {
                DisableCTA(true);
                co_return;
            }
            if (AnyChairAvailable(*cachedPM)) {
                EnableCTA(_hooveredObject.get());
                cachedObject = _hooveredObject;
                co_return;
            }
        }
        // Called before cachedObject changes: in hover mode DisableCTA restores the shader of the
        // previously cached object, which would be lost after the assignment.
        DisableCTA(true);
        cachedObject = _hooveredObject;
        co_return;
    }
    if (_manual && cachedPM && !cachedPM->GlobalProductId.empty() && IsListed(cachedPM.get()) &&
        AnyChairAvailable(*cachedPM))
        EnableCTA(_hooveredObject.get());
}

// Looks at the first material of each renderer and changes it only if it currently has the shader
// `from`. Repeating a call is therefore harmless, and materials with other shaders stay as they
// are.
void SmartSuggestionsController::SetShaders(engine::Transform* t, const std::string& from, const std::string& to) {
    if (!t) return;
    for (auto* renderer : t->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        if (renderer->sharedMaterials.empty() || !renderer->sharedMaterials.front()) continue;
        if (renderer->sharedMaterials.front()->shader != from) continue;
        // The renderer's own material, as a material instance would be: others sharing it keep theirs.
        auto own = std::make_shared<engine::Material>(*renderer->sharedMaterials.front());
        own->shader = to;
        renderer->sharedMaterials.front() = own;
    }
}

// Called again before each use, because the hub or its button script may not exist yet when Awake
// runs. Once found, the button is kept.
void SmartSuggestionsController::TakeButton() {
    auto* hub = TilkController::instance;
    if (!ssButtonAAS && hub && hub->ButtonScript()) ssButtonAAS = hub->ButtonScript()->SmartSuggestionButton();
}

void SmartSuggestionsController::EnableCTA(engine::Transform* t) {
    ctaShown_ = true;
    TakeButton();
    if (ssButtonAAS) {
        // In hover mode this can be reached again for a button already on screen; the test keeps
        // it from bouncing each time.
        if (!ssButtonAAS->isFadedIn || ssButtonAAS->isFadedOut) ssButtonAAS->Bounce();
        ssButtonAAS->FadeIn(false);
    }
    if (_useHoover) SetShaders(t, kPlainShader, _shader);
}

// Hides the button and restores the cached object's shader. The flag tells OnHooverPicked whether
// the same object may bring the button back: true allows it, false keeps it hidden until another
// object is picked.
void SmartSuggestionsController::DisableCTA(bool enableThisTime) {
    ctaShown_ = false;
    TakeButton();
    if (ssButtonAAS) ssButtonAAS->FadeOut(true, false);
    if (_useHoover && cachedObject) SetShaders(cachedObject.get(), kOutlineShader, _shader2);
    enablethistime = enableThisTime;
}

// ---- hover mode ----

void SmartSuggestionsController::CheckHoover() {
    // With no touch in the live view, the object under the screen centre is looked up. A touch
    // hides the button but keeps cachedObject, so lifting the finger over the same product does
    // not show it again. In any other view the cache is cleared too, so coming back starts afresh.
    auto* fsm = MainMachine();
    if (engine::Input::touchCount() == 0 && fsm && fsm->IsCurrentState<LiveView>()) {
        auto* hub = TilkController::instance;
        engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
        auto* picking = camera ? camera->GetComponent<PixelSelection>() : nullptr;
        if (!picking) return;
        // The pick answers through a callback, so the controller is held by a Ref and tested there
        // instead of being assumed alive.
        engine::Ref<SmartSuggestionsController> self(this);
        picking->FindCurrentCenter([self](UniqueObjectRoot* root) {
            if (self) self->OnHooverPicked(root);
        });
    } else if (engine::Input::touchCount() > 0) {
        DisableCTA(false);
    } else {
        DisableCTA(true);
        cachedObject = nullptr;
    }
}

void SmartSuggestionsController::OnHooverPicked(UniqueObjectRoot* root) {
    // The container is the grandparent of the picked root. A pick without one is treated like
    // empty space: button off, cache cleared, and the next hit counted as new.
    engine::Transform* parent = root ? root->transform().parent() : nullptr;
    engine::Transform* container = parent ? parent->parent() : nullptr;
    if (!container) {
        DisableCTA(true);
        cachedObject = nullptr;
        return;
    }
    _hooveredObject = container;
    if (container != cachedObject.get()) {
        // A new object lifts the block a touch may have left. The cache is updated after the
        // button call, for the same shader reason as in TestCTARoutine.
        enablethistime = true;
        auto* poc = container->gameObject().GetComponent<ProductObjectContainer>();
        cachedPM = poc ? poc->Product() : nullptr;
        if (IsListed(cachedPM.get()))
            EnableCTA(container);
        else
            DisableCTA(true);
        cachedObject = _hooveredObject;
    } else if (enablethistime && IsListed(cachedPM.get())) {
        EnableCTA(container);
    }
}

// ---- the panel ----

void SmartSuggestionsController::ShowSmartSuggestions() {
    // Fixes the table and box that Suggest will use, so later hovering does not change them. The
    // box is reset first, so one from an earlier table cannot remain. The view changes even if
    // there is no product to fill the tiles from.
    auto* poc = _hooveredObject ? _hooveredObject->gameObject().GetComponent<ProductObjectContainer>() : nullptr;
    _poc = poc;
    aabb.reset();
    if (poc && poc->Product()) {
        aabb = BoxOf(*poc->Product());
        Debug::Log()("AABB: " + (aabb ? BoxText(*aabb) : std::string("none")));
        FindRelationsAndAddToUI(*poc->Product());
        std::vector<std::string> tiles;
        // Active tiles are those FillTile used, and their object names are the chairs'
        // GlobalProductId values.
        for (const auto& tile : _productContainers)
            if (tile && tile->activeSelf()) tiles.push_back(tile->name());
        OnTilesShown.Raise(poc->Product()->GlobalProductId, tiles);
    }
    SwitchMain("SSView");
}

// The tile's name is set to the chair's id, which ShowSmartSuggestions reads back. Only the
// container list is bounds-checked, so _productImages must have at least as many entries. The
// thumbnail comes through a callback, which does nothing if the image is gone.
void SmartSuggestionsController::FillTile(size_t index, const ProductPtr& chair) {
    if (index >= _productContainers.size() || !_productContainers[index]) return;
    _productContainers[index]->SetName(chair->GlobalProductId);
    _productContainers[index]->SetActive(true);
    engine::Ref<ui::Image> image = _productImages[index];
    chair->GetThumbnail2D([image](std::shared_ptr<engine::Texture2D> texture) {
        if (image) image->sprite = std::move(texture);
    });
}

// Fills the tiles from the curated list if the table has one in manual mode, else from the
// product's catalogue relations. All tiles are emptied first, so none from the previous table
// stays visible.
void SmartSuggestionsController::FindRelationsAndAddToUI(const ProductModel& table) {
    for (size_t i = 0; i < _productContainers.size(); ++i) {
        if (_productContainers[i]) _productContainers[i]->SetActive(false);
        if (_productImages[i]) _productImages[i]->sprite = nullptr;
    }
    auto* api = Store();
    if (!api) return;
    auto row = ssd.SmartItems.find(table.GlobalProductId);
    if (_manual && row != ssd.SmartItems.end()) {
        size_t index = 0;
        for (const auto& id : row->second) {
            auto chair = api->GetProductByGlobalProductId(id);
            if (!chair || !chair->Has3DAsset()) {
                Debug::LogError()("A static GlobalProductID is not available in WebAPI or has no 3D asset: " + id);
                continue;
            }
            // The index moves only when a tile is filled, so unavailable chairs leave no gap: if
            // the first of three ids is missing, the other two take tiles 0 and 1.
            FillTile(index++, chair);
            if (index == _productContainers.size()) break;
        }
        // The curated list is final: even if none of its chairs could be shown, the relations are
        // not consulted.
        return;
    }
    if (!table.ExtraData || !table.ExtraData->CatalogElementRelationList) return;
    const auto* market = api->Settings() ? api->Settings()->GetSettingLocale(api->ApiLocale()) : nullptr;
    size_t index = 0;
    for (const auto& relation : table.ExtraData->CatalogElementRelationList->CatalogElementRelation) {
        if (relation.CatalogElementType.value_or("") == "SPR") continue;
        auto related = api->GetProductByGlobalProductId(relation.CatalogElementId.value_or(""));
        if (!related) continue;
        for (int category : related->CategoryIdList)
            Debug::Log()(related->ProductKeyId + ": " + std::to_string(category));
        // Which categories count as chairs depends on the market's service type. Without market
        // settings, or with another type, nothing is accepted.
        bool accepted = false;
        if (market && market->ServiceType == ServiceType::KYV) {
            accepted = related->HasCategory(kyvChairCategory);
        } else if (market && market->ServiceType == ServiceType::VUZ) {
            accepted = related->HasCategory(vuzChairCategories[0]) || related->HasCategory(vuzChairCategories[1]);
        }
        // Indices 0 to 2 give at most three tiles. The loop continues instead of ending, so the
        // categories of later relations are still logged.
        if (!accepted || index > 2) continue;
        FillTile(index++, related);
    }
}

// ---- a suggestion ----

void SmartSuggestionsController::Suggest(ProductPtr chair) {
    // The order matters: the frame and floor come first, then the room data, the lock and the
    // request, and finally everything borrowed is put back. Nothing is changed if chair, room
    // design or table is missing.
    auto* room = RuderovER::instance;
    ProductObjectContainer* table = _poc.get();
    if (!chair || !room || !table) return;
    if (!aabb) {
        // Without the table's box there is no room to outline around it.
        Debug::LogError()("The table has no bounding box: no suggestion.");
        SwitchMain("LiveView");
        return;
    }
    SwitchMain("SSWaitingView");
    OnSuggested.Raise(table->Product() ? table->Product()->GlobalProductId : std::string(), chair->GlobalProductId);
    CoordinateSystem = TransformCoordinateSystems(*table, *aabb);
    CreateFloorPointsBasedOnProduct(*table, *aabb);
    room->SetEnabled(true);
    room->ClearSliderObjects();
    room->ClearSliders();
    room->AddSliderData(5);
    // The suggestion's set serves its own request only: the user's room type is back once it is sent.
    int roomType = room->RoomSelector ? room->RoomSelector->value() : 0;
    // Set without notifying, so the selector's change handler does not run for this temporary
    // value.
    if (room->RoomSelector) room->RoomSelector->SetValueWithoutNotify(5);
    std::optional<std::pair<glm::vec3, glm::vec3>> chairBox;
    if (auto box = BoxOf(*chair)) chairBox = std::make_pair(box->Min(), box->Max());
    room->GetUpdatedDataSmartSuggestions(aabb->Size(), chairBox, chair->GlobalProductId);
    // This is a toggle, paired with the second call below: the table is locked while
    // GetLockedProducts gathers the request and released afterwards. An early return in between
    // would leave it locked.
    room->ToggleProductLocked(table);
    room->GetLockedProducts(std::vector<double>{_fakePos.x, _fakePos.y, _fakePos.z});
    room->EditCustomizedData();
    table->RemoveAllChairs(true);
    // The layout arrives through a callback, by which time room design may be gone; the Ref is
    // tested before use.
    engine::Ref<RuderovER> roomRef(room);
    room->DoAutofurnish(
        [roomRef](const Archilogic::Furnishings& layout, RuderovER::ProductPtr chosen) {
            if (roomRef) roomRef->PFPHelper(layout, std::move(chosen));
        },
        chair);
    if (room->RoomSelector) room->RoomSelector->SetValueWithoutNotify(roomType);
    auto* hub = TilkController::instance;
    // Must come before DestroyAtOnce: the table is still a child of the temporary frame and would
    // be destroyed with it.
    table->transform().SetParent(hub ? hub->TrackingHandler() : nullptr, true);
    room->ToggleProductLocked(table);
    room->Cancel(false);
    if (CoordinateSystem) DestroyAtOnce(*CoordinateSystem);
    CoordinateSystem = nullptr;
}

// Creates a frame at a corner of the table's box and hangs the table under it, without moving the
// table in the world. The table's local pose is used under TrackingHandler, so the table has to be
// a direct child of it on entry. The caller must take the table out and destroy the frame.
engine::GameObject* SmartSuggestionsController::TransformCoordinateSystems(ProductObjectContainer& table,
                                                                           const AABB& box) {
    engine::Transform& t = table.transform();
    glm::vec3 p = t.localPosition();
    glm::quat q = t.localRotation();
    // The two points share x and have opposite z. With minX -600 and minZ -400, a is (-0.6, 0,
    // 0.4) and b is (-0.6, 0, -0.4). The frame starts at a; b, turned and moved with the table,
    // becomes the _fakePos that Suggest sends.
    glm::vec3 a{box.minX / 1000.f, 0.f, -box.minZ / 1000.f};
    glm::vec3 b{box.minX / 1000.f, 0.f, box.minZ / 1000.f};
    glm::vec3 origin = p + q * a;
    _fakePos = p + q * b;
    auto* hub = TilkController::instance;
    engine::Transform* root = hub ? hub->TrackingHandler() : nullptr;
    engine::GameObject& parent = gameObject().scene().CreateGameObject("parent", root);
    parent.transform().SetLocalPosition(glm::vec3(0.f));
    parent.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    parent.transform().SetLocalScale(glm::vec3(1.f));
    parent.transform().SetLocalPosition(origin);
    parent.transform().SetLocalRotation(q);
    t.SetParent(&parent.transform(), true);
    // This is the negative of a, so it cancels the frame's offset: in the example the table sits
    // at (0.6, 0, -0.4) and ends up where it was.
    t.SetLocalPosition({-box.minX / 1000.f, 0.f, box.minZ / 1000.f});
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (auto* room = RuderovER::instance; room && room->RuderovERObjectParent)
        parent.transform().SetParent(room->RuderovERObjectParent.get(), true);
    return &parent;
}

void SmartSuggestionsController::CreateFloorPointsBasedOnProduct(ProductObjectContainer& container, const AABB& box) {
    auto* room = RuderovER::instance;
    if (!room) return;
    // Draws a rectangular floor four times the table's size. A table at the origin from -0.5 to
    // 0.5 in x and -0.4 to 0.4 in z gets corners at x of 2 and -2 and z of 1.6 and -1.6, a floor
    // of 4 by 3.2.
    glm::vec3 min = box.Min() / 1000.f, max = box.Max() / 1000.f;
    glm::vec3 c = container.transform().position() + (min + max) / 2.f;
    glm::vec3 a = c - 4.f * min;
    glm::vec3 cc = c - 4.f * max;
    glm::vec3 b{cc.x, 0.f, a.z};
    glm::vec3 d{a.x, 0.f, cc.z};
    // The corners are added in order around the rectangle; another order would make the walls
    // cross. Closing the loop needs all four in place.
    for (const glm::vec3& corner : {a, b, cc, d}) room->NewWallPoint(corner);
    room->HandleCloseLoop();
}

// Unlocks the table, cancels room design and removes a leftover frame. The pointer is cleared so
// that a second call, or one after Suggest has finished, does not destroy it twice.
void SmartSuggestionsController::CleanUp() {
    if (auto* room = RuderovER::instance) {
        room->UnlockProduct(_poc.get());
        room->Cancel(false);
    }
    if (CoordinateSystem) DestroyAtOnce(*CoordinateSystem);
    CoordinateSystem = nullptr;
}

// ---- panel animations ----

void SmartSuggestionsController::FadeInPlusCheck(AnimationAndSound* aas) {
    // Null and inactive tiles are passed over, since FindRelationsAndAddToUI leaves unused tiles
    // inactive and they must not be animated.
    if (aas && aas->gameObject().activeSelf()) aas->FadeIn(false);
}

void SmartSuggestionsController::FadeOutPlusCheck(AnimationAndSound* aas) {
    if (aas && aas->gameObject().activeSelf()) aas->FadeOut(false, false);
}

void SmartSuggestionsController::ScalePlusCheck(AnimationAndSound* aas) {
    if (aas && aas->gameObject().activeSelf()) aas->Scale();
}

void SmartSuggestionsController::FadeInbackground() {
    if (_containerAAS) _containerAAS->FadeIn(false);
}

glm::vec3 SmartSuggestionsController::RotatePointAroundPivot(glm::vec3 point, glm::vec3 pivot, glm::vec3 angles) {
    return RotatePointAroundPivot(point, pivot, engine::EulerToQuat(angles));
}

// Rotates the offset from the pivot and adds the pivot back: (2, 0, 0) turned 180 degrees about Y
// around (1, 0, 0) becomes (0, 0, 0).
glm::vec3 SmartSuggestionsController::RotatePointAroundPivot(glm::vec3 point, glm::vec3 pivot, glm::quat rotation) {
    return pivot + rotation * (point - pivot);
}

}  // namespace zelto
