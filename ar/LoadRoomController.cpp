/*
 * Builds the gallery tiles, fills the detail view from a chosen tile, and moves a re-opened room's
 * products as one group until they are put down. UpdateRooms clears the tiles and starts a routine
 * that adds them again once the catalogue is ready. CreateUI sets the current tile, which the
 * load, rename and delete actions then work on. For a re-opening, DoManual asks for a floor scan
 * until one is ready, RelocalizeManualContinued hangs the products under the group handle, and
 * Finish grounds them and leaves the cleanup to FinishHelper.
 */
#include "ar/LoadRoomController.h"

#include "ar/OrientPOC.h"
#include "ar/Room.h"
#include "ar/RoomController.h"
#include "ar/RoomView.h"
#include "ar/ScanningController.h"
#include "browse/ProductItem.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "placement/ExternalAssetController.h"
#include "placement/ObjectManipulationController.h"
#include "placement/ProductObjectContainer.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/LayoutGroup.h"
#include "ui/Text.h"

#include <algorithm>

namespace zelto {
namespace {

// Does nothing while the hub or its state machine is missing, so callers need no check of their
// own.
void SwitchMain(const std::string& view) {
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState(view);
}

void AnimateIn(const engine::Ref<AnimationAndSound>& a) {
    if (a) a->AnimateIn();
}
void AnimateOut(const engine::Ref<AnimationAndSound>& a) {
    if (a) a->AnimateOut();
}

// The containers of the current room's products now, in list order.
std::vector<engine::Ref<ProductObjectContainer>> RoomContainers() {
    // The result is a snapshot of Refs. Callers that wait between entries must test each one
    // again, since a product can be destroyed in the meantime.
    std::vector<engine::Ref<ProductObjectContainer>> out;
    if (auto* rooms = RoomController::instance)
        for (auto& record : rooms->CurrentRoom->productObjects)
            if (record && record->Container()) out.emplace_back(record->Container());
    return out;
}

// Without a scanning controller the floor is taken to be at height 0.
float FloorHeight() {
    return ScanningController::instance ? ScanningController::instance->GetLowestY() : 0.f;
}

// Ticks until placement has the catalogue, then adds the rooms by ascending id (the newest ends on top).
engine::Routine AddRoomsWhenCatalogueReady(engine::Ref<LoadRoomController> self) {
    while (!ExternalAssetController::instance || !ExternalAssetController::instance->IsProductDictionaryFilled)
        co_await engine::WaitForEndOfFrame();
    auto* rooms = RoomController::instance;
    if (!self || !rooms) co_return;
    // Sorts a copy, so the stored room list keeps its own order. AddRoomToGallery puts each tile
    // first, so ids 3, 1, 2 are added as 1, 2, 3 and shown as 3, 2, 1.
    auto list = rooms->RoomsContainer().Rooms;
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->_id < b->_id; });
    for (auto& room : list) self->AddRoomToGallery(room);
}

}  // namespace

void LoadRoomController::Awake() {
    if (!instance) instance = this;
    filter_ = "RoomRelocalizeManual";
    App::instance().RegisterController(App::IdOf(*this), this);
    // The drawers add 60 to the padding set in the scene, while the menu's padding is replaced
    // outright: 70 with a cut-out, 30 without.
    bool cutOut = UIController::instance && UIController::instance->IsIphoneX;
    if (cutOut) {
        if (_deleteDrawerVlg) _deleteDrawerVlg->padding.bottom += 60;
        if (_warningDrawerVlg) _warningDrawerVlg->padding.bottom += 60;
    }
    if (_menuVlg) _menuVlg->padding.bottom = cutOut ? 70 : 30;
}

void LoadRoomController::Start() {
    UpdateRooms();
    RoomView::SizeToScreen(_galleryPhoto.get());
}

void LoadRoomController::OnDestroy() {
    // Clears the pointer only if it is this object's, so destroying a second gallery leaves the
    // registered one reachable.
    if (instance == this) instance = nullptr;
}

std::function<void()> LoadRoomController::ResolveMethod(std::string_view name) {
    // The name is bound to the starter and not to the routine itself, because the caller gets a
    // plain void function and would have no Routine to run.
    static const engine::MethodTable<LoadRoomController> table{
        {"RelocalizeManualContinued", &LoadRoomController::StartRelocalizeManualContinued}};
    return table.Bind(this, name);
}

void LoadRoomController::OnNotify(BUTTONENUM path, const NotifyData&) {
    switch (path) {
        case BUTTONENUM::CHANGE_LOCALE:
            // Tiles are filtered by locale when they are added, so a change of locale needs the
            // whole list built again.
            UpdateRooms();
            break;
        case BUTTONENUM::CHECKOBJ:
            Finish();
            break;
        case BUTTONENUM::CONTINUE:
            DoManual();
            break;
        default:
            break;
    }
}

// Deactivates before destroying, so that Tiles(), which lists active children, leaves the object
// out at once even if it is still among the children.
void LoadRoomController::DestroyNow(engine::GameObject& go) {
    go.SetActive(false);
    go.scene().Destroy(go);
}

std::vector<RoomView*> LoadRoomController::Tiles() const {
    std::vector<RoomView*> out;
    if (!_content) return out;
    for (auto* child : _content->children())
        if (child->gameObject().activeSelf())
            if (auto* tile = child->gameObject().GetComponent<RoomView>()) out.push_back(tile);
    return out;
}

// The gallery stays empty from here until the catalogue is ready. If a second call comes during
// that wait, both routines add the same rooms, and AddRoomToGallery replaces the tile of a room it
// already has, so no room shows twice.
void LoadRoomController::UpdateRooms() {
    RemoveAllRoomsFromGallery();
    engine::Behaviour* runner = TilkController::instance ? static_cast<engine::Behaviour*>(TilkController::instance)
                                                         : static_cast<engine::Behaviour*>(this);
    runner->StartCoroutine(AddRoomsWhenCatalogueReady(engine::Ref<LoadRoomController>(this)));
}

void LoadRoomController::AddRoomToGallery(const std::shared_ptr<Room>& r) {
    if (!r || !r->_locale || !_content || !_galleryRoomTemplate) return;
    auto* hub = TilkController::instance;
    if (!hub || *r->_locale != hub->Locale()) return;
    // Tiles are keyed by the shared Room object and not by its id. Removing the old tile first
    // keeps one tile per Room and keeps the map from losing track of a tile still in the scene.
    if (views.contains(r)) RemoveRoomFromGallery(r);
    engine::GameObject& tile = engine::Instantiate(*_galleryRoomTemplate, _content.get());
    tile.SetName(_galleryRoomTemplate->name());
    tile.SetActive(true);
    tile.transform().SetAsFirstSibling();
    if (auto* view = tile.GetComponent<RoomView>()) view->Initialize(r, _scrollRect.get());
    views[r] = &tile;
}

void LoadRoomController::RemoveRoomFromGallery(const std::shared_ptr<Room>& r) {
    auto it = views.find(r);
    if (it == views.end()) return;
    if (it->second) DestroyNow(*it->second);
    // The entry goes even when its tile was already destroyed, so the map keeps no key for a
    // removed room.
    views.erase(it);
}

void LoadRoomController::RemoveAllRoomsFromGallery() {
    for (auto& [room, tile] : views)
        if (tile) DestroyNow(*tile);
    views.clear();
}

// Accepts the tile itself or any component on the tile's object. The current tile is set before
// the checks, so a null sender clears the selection and leaves the detail view's contents as they
// were.
void LoadRoomController::CreateUI(engine::Component* sender) {
    RoomView* tile = sender ? dynamic_cast<RoomView*>(sender) : nullptr;
    if (!tile && sender) tile = sender->gameObject().GetComponent<RoomView>();
    currentRoomView_ = tile;
    if (!tile || !tile->Room()) return;
    const Room& room = *tile->Room();
    if (_galleryPhoto) _galleryPhoto->sprite = room.GetPhoto();
    DestroyUI();
    auto& api = WebAPI::Instance().api;
    for (const auto& record : room.productObjects) {
        if (!record || !record->ProductInformation || !api || !_grid || !_productItemTemplate) continue;
        ProductPtr product = api->GetProductByGlobalProductId(record->ProductInformation->GlobalProductId);
        if (!product) continue;
        // Equal products share one grid item, matched by product pointer. A room holding A, A, B
        // makes two items, and A gets one AddQuantity call. Records whose product the catalogue
        // lookup doesn't find get no item.
        auto same = std::find_if(_productsInGrid.begin(), _productsInGrid.end(),
                                 [&](const auto& item) { return item && item->productModel == product; });
        if (same != _productsInGrid.end()) {
            (*same)->AddQuantity();
            continue;
        }
        engine::GameObject& go = engine::Instantiate(*_productItemTemplate, _grid.get());
        go.SetName(product->ProductName);
        go.SetActive(true);
        auto* item = go.GetComponent<ProductItem>();
        if (!item) item = go.AddComponent<ProductItem>();
        item->productModel = product;
        _productsInGrid.emplace_back(item);
    }
    if (_inputfield) _inputfield->text = room.Name.value_or("");
    if (_dateLabel) _dateLabel->text = room.StyleDate();
    if (_itemCountLabel) _itemCountLabel->text = room.StyleItemCount();
}

void LoadRoomController::DestroyUI() {
    for (auto& item : _productsInGrid)
        if (item) DestroyNow(item->gameObject());
    _productsInGrid.clear();
}

void LoadRoomController::BlurToggle(bool on) {
    if (!_blurAnimation) return;
    if (on)
        _blurAnimation->FadeIn(false);
    else
        _blurAnimation->FadeOut(false, false);
}

void LoadRoomController::HideButtons() {
    for (auto* a : {&_placeButtonAnimation, &_deleteButtonAnimation, &_loadButtonAnimation, &_deleteWarningAnimation,
                    &_loadWarningAnimation, &_menuAnimation})
        AnimateOut(*a);
    BlurToggle(false);
}

// Asks first if the current room already holds products, since the warning's confirmation leads to
// LoadRoom, which loads without asking again. An empty room is loaded over directly.
void LoadRoomController::TryLoadRoom() {
    auto* rooms = RoomController::instance;
    if (rooms && rooms->RoomHasProducts()) {
        ShowLoadWarning();
        return;
    }
    if (auto* tile = CurrentRoomView()) tile->Load();
}

void LoadRoomController::LoadRoom() {
    HideLoadWarning();
    if (auto* tile = CurrentRoomView()) tile->Load();
}

void LoadRoomController::ShowLoadWarning() {
    AnimateIn(_loadWarningAnimation);
    AnimateIn(_loadButtonAnimation);
    BlurToggle(true);
}

void LoadRoomController::HideLoadWarning() {
    AnimateOut(_loadWarningAnimation);
    AnimateOut(_loadButtonAnimation);
    BlurToggle(false);
}

void LoadRoomController::RemoveCurrentRoom() {
    // The tile is handed over before the Ref is reset, because CurrentRoomView() returns null
    // afterwards.
    if (auto* rooms = RoomController::instance) rooms->DeleteThisRoom(CurrentRoomView());
    currentRoomView_.reset();
    SwitchMain("RoomsView");
}

void LoadRoomController::EditButton() {
    HideButtons();
    OnSelectInputfield();
}

void LoadRoomController::OnSelectInputfield() {
    if (!_inputfield) return;
    _inputfield->interactable = true;
    _inputfield->ActivateInputField();
}

void LoadRoomController::OnDeselect() {
    AnimateIn(_placeButtonAnimation);
}

// Ends editing with the field and the tile in agreement. An empty, blank or unchanged name is not
// saved, and neither is one RenameRoom refuses; the field then goes back to the old name. With the
// old name "Den", typing " Den " trims to "Den", counts as unchanged and is undone. Without a
// RoomController the name is written straight to the room.
void LoadRoomController::OnEndEdit() {
    auto* tile = CurrentRoomView();
    if (!_inputfield || !tile || !tile->Room()) return;
    const auto& room = tile->Room();
    std::string name = room->Name.value_or("");
    std::string trimmed = StringExtensions::Trim(_inputfield->text);
    bool renamed = false;
    if (!trimmed.empty() && trimmed != name) {
        if (auto* rooms = RoomController::instance) {
            renamed = rooms->RenameRoom(room, _inputfield->text);
        } else {
            room->Name = _inputfield->text;
            renamed = true;
        }
    }
    if (renamed) {
        if (tile->NameLabel()) tile->NameLabel()->text = _inputfield->text;
    } else {
        _inputfield->text = name;
    }
    // Locks the field again; OnSelectInputfield is what unlocks it for the next edit.
    _inputfield->interactable = false;
    _inputfield->DeactivateInputField();
}

// Goes on only with a finished scan. Otherwise it starts onboarding scanning with itself as the
// callback, so the readiness test is made again when that reports back. With a chat controller
// present, the scan starts from the callback of DestroyAllPopups.
void LoadRoomController::DoManual() {
    auto* scan = ScanningController::instance;
    if (scan && scan->IsReady) {
        SwitchMain("RoomRelocalizeManualCont");
        return;
    }
    engine::Ref<LoadRoomController> self(this);
    auto restart = [self] {
        auto* s = ScanningController::instance;
        if (!s || !self) return;
        s->StartOnboardinScanning(
            false,
            [self] {
                Debug::LogError()("YES");
                if (self) self->DoManual();
            },
            false, SCANNINGSTATE::ONBOARDING);
    };
    if (auto* chat = ChatController::instance)
        chat->DestroyAllPopups(restart);
    else
        restart();
}

void LoadRoomController::StartRelocalizeManualContinued() {
    StartCoroutine(RelocalizeManualContinued());
}

// Order matters here: the handle is put on the floor, the products are lined up and hidden, then
// they are hung under the handle, and only then is the handle moved, which carries them along. The
// height read at the start is used throughout, so a floor estimate that changes during the waits
// can't split the group.
engine::Routine LoadRoomController::RelocalizeManualContinued() {
    co_await engine::WaitForSeconds(1);
    Debug::Log()("Reloc Continued");
    auto* hub = TilkController::instance;
    if (!hub) co_return;
    if (!hub->OrientPOC) hub->InstantiateOrientPOC();
    co_await engine::WaitForSeconds(0.5);
    // Read again after the wait, as the hub or the handle may have changed in that half second.
    hub = TilkController::instance;
    if (!hub || !hub->OrientPOC) {
        Debug::LogError()("No group handle for the re-opened room");
        co_return;
    }
    orientPOCGO = hub->OrientPOC;
    engine::Transform& handle = orientPOCGO->transform();
    float floor = FloorHeight();
    glm::vec3 at = handle.position();
    handle.SetPosition({at.x, floor, at.z});
    Debug::Log()("POC Y 1: " + std::to_string(floor));
    if (auto* manipulation = ObjectManipulationController::instance) {
        manipulation->ToggleManupulation(&handle);
        manipulation->ToggleManupulation(nullptr);
    }
    auto* handleContainer = orientPOCGO->GetComponent<ProductObjectContainer>();
    auto* orient = orientPOCGO->GetComponent<OrientPOC>();
    if (handleContainer) {
        handleContainer->SetLocationOnPreviousPlane(handle.position());
        handleContainer->SetOnGround(false);
        // The handle's model stays hidden until the group has reached its target position.
        if (handleContainer->Model) handleContainer->Model->SetActive(false);
    }

    auto containers = RoomContainers();
    for (size_t i = 0; i < containers.size(); ++i) {
        if (auto* c = containers[i].get()) {
            c->SetOnGround(false);
            glm::vec3 p = c->transform().position();
            c->transform().SetPosition({p.x, floor, p.z});
            c->SetLocationOnPreviousPlane(c->transform().position());
            if (c->Scb) c->Scb->gameObject().SetActive(true);
            // The first product gives the handle its position, so it acts as the group's origin.
            // Its corners are not enabled here; FinishHelper enables them for every product that
            // has an Scb.
            if (i == 0)
                handle.SetPosition(c->transform().position());
            else if (c->Scb)
                c->Scb->EnableCorners();
            c->gameObject().SetActive(false);
            if (orient && c->ShadowPlane) orient->AddShadow(&c->ShadowPlane->gameObject());
            if (orient && c->Scb) orient->AddSelectionCircle(&c->Scb->gameObject());
        }
        // Spreads the work over frames, one product per frame, which is why each Ref is tested on
        // every pass.
        co_await engine::WaitForEndOfFrame();
    }
    engine::Transform* groupRoot = orient && orient->UOR ? orient->UOR.get() : &handle;
    for (auto& ref : containers) {
        if (auto* c = ref.get()) {
            // The parent must be recorded before SetParent replaces it. Keeping the world position
            // preserves the layout: with products at x 1 and 3 the handle stands at 1, and moving
            // it to 5 without turning it puts them at 5 and 7.
            c->SetLastParent(c->transform().parent());
            c->transform().SetParent(groupRoot, true);
        }
        co_await engine::WaitForEndOfFrame();
    }

    hub = TilkController::instance;
    if (!hub || !orientPOCGO) co_return;
    hub->SetActiveProductObjectContainer(handleContainer);
    glm::vec3 target{0.f};
    auto* manipulation = ObjectManipulationController::instance;
    engine::Transform* hit =
        manipulation ? manipulation->FindPointOnARKITPlane(manipulation->MaxDistance, -1, -1, true, {}) : nullptr;
    // Prefers a point found on a plane. Otherwise the group goes 2 units along the camera's view,
    // with the height replaced by the floor's. A level camera at (0, 1.5, 0) facing +z over floor
    // 0 gives (0, 0, 2); looking 60 degrees down, the horizontal distance shrinks to 1. With
    // neither plane nor camera the target is the origin.
    if (hit) {
        target = hit->position();
    } else if (engine::Camera* camera = hub->ARCamera()) {
        target = camera->transform().position() + glm::normalize(camera->transform().forward()) * 2.f;
        target.y = floor;
    }
    Debug::Log()("SetMultipleOrient: setting to " + engine::VectorText(target));
    orientPOCGO->transform().SetPosition(target);
    if (handleContainer && handleContainer->Model) handleContainer->Model->SetActive(true);

    // Shows the products one after another, the first at once and each further one half a second
    // later.
    for (auto& ref : containers) {
        if (auto* c = ref.get()) c->gameObject().SetActive(true);
        co_await engine::WaitForSeconds(0.5);
    }
}

void LoadRoomController::Finish() {
    auto* hub = TilkController::instance;
    ProductObjectContainer* active = hub ? hub->ActiveProductObjectContainer() : nullptr;
    if (active) {
        engine::Ref<LoadRoomController> self(this);
        // Set before PlaceOnGround, so that a report made during that call is not missed. The
        // captured Ref guards against the gallery being destroyed before the handle lands.
        active->OnGroundedDelegate = [self] {
            if (self) self->FinishHelper();
        };
        active->SetOnGround(true);
        active->PlaceOnGround();
    }
    for (auto& ref : RoomContainers()) {
        if (!ref) continue;
        ref->SetOnGround(true);
        if (!active) continue;
        if (ref->ShadowPlane) active->CorrectOrientPOCShadow(&ref->ShadowPlane->gameObject());
        if (ref->Scb) active->CorrectOrientPOCShadow(&ref->Scb->gameObject());
    }
}

void LoadRoomController::FinishHelper() {
    engine::Transform* models =
        ExternalAssetController::instance ? ExternalAssetController::instance->Models.get() : nullptr;
    auto containers = RoomContainers();
    for (auto& ref : containers) {
        if (!ref) continue;
        // The products must leave the handle before it is destroyed below, or they would be
        // destroyed with it.
        ref->transform().SetParent(models, true);
        if (ref->Scb) {
            ref->Scb->gameObject().SetActive(false);
            ref->Scb->EnableCorners();
        }
        if (ref->ShadowPlane) {
            engine::Transform& shadow = ref->ShadowPlane->transform();
            glm::vec3 p = shadow.localPosition();
            // Drops the shadow back to its product's own base height, keeping its x and z.
            shadow.SetLocalPosition({p.x, 0.f, p.z});
        }
    }
    RoomController::OnRoomPlaced.Raise(static_cast<int>(containers.size()));
    if (orientPOCGO) DestroyNow(*orientPOCGO);
    orientPOCGO.reset();
    if (auto* hub = TilkController::instance) {
        // With the hub's reference emptied, the next re-opening creates a fresh handle. The active
        // container is cleared too, since the one set for the re-opening sat on the destroyed
        // handle.
        hub->OrientPOC.reset();
        hub->SetActiveProductObjectContainer(nullptr);
    }
    SwitchMain("LiveView");
}

}  // namespace zelto
