#include "ar/RoomController.h"

#include "ar/LoadRoomController.h"
#include "ar/RoomView.h"
#include "browse/SearchBehaviour.h"
#include "core/AlertController.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Haptics.h"
#include "visualsearch/VisualSearch.h"

#include <algorithm>

namespace zelto {
namespace {

void SwitchMain(const std::string& view) {
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState(view);
}

// Takes the object out of play now; the engine frees it at the end of the frame.
void DestroyNow(engine::GameObject& go) {
    go.SetActive(false);
    go.scene().Destroy(go);
}

bool IsRecordOf(const ProductObject& record, ProductObjectContainer* poc) {
    return &record == poc->ProductObject().get() || record.Container() == poc;
}

}  // namespace

void RoomController::Awake() {
    if (!instance)
        instance = this;
    else if (instance != this)
        Debug::LogError()("Only one instance of this class is allowed.");
    _RoomsContainer = zelto::RoomsContainer::Deserialize();
    for (auto& room : _RoomsContainer->Rooms) room->LoadThumbnails();
    _currentRoomID = _RoomsContainer->Rooms.empty() ? 0 : _RoomsContainer->Rooms.back()->_id + 1;
    // A product may have been appended before the scene woke; the first room keeps it.
    if (CurrentRoom && !CurrentRoom->productObjects.empty())
        CurrentRoom->_id = _currentRoomID++;
    else
        NewRoom();
}

void RoomController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

std::function<void()> RoomController::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<RoomController> table{{"Save", &RoomController::Save}};
    return table.Bind(this, name);
}

void RoomController::NewRoom() {
    CurrentRoom = std::make_shared<Room>(_currentRoomID);
    ++_currentRoomID;
}

std::shared_ptr<engine::Texture2D> RoomController::Snapshot() {
    return CurrentRoom->Snapshot();
}

void RoomController::SaveDelayed() {
    Invoke("Save", 0.3);
}

void RoomController::Save() {
    if (TealiumInitializer::Instance)
        TealiumInitializer::Instance->TrackEvent({"camera_view"}, "camera_view", "tap", "save_room", {}, "",
                                                 false);
    if (SoundManager::instance) SoundManager::instance->PlaySound(SoundManager::SoundType::SaveRoom, 1, 1, 0);
    if (!RoomHasProducts()) return;

    // The saved room gets copies that take their model's pose now; the placed products keep the live
    // records, which move on to the next room.
    std::vector<std::shared_ptr<ProductObject>> live = CurrentRoom->productObjects;
    std::vector<std::shared_ptr<ProductObject>> copies;
    copies.reserve(live.size());
    for (auto& record : live) copies.push_back(record ? std::make_shared<ProductObject>(*record) : nullptr);
    std::erase(copies, nullptr);
    CurrentRoom->productObjects = std::move(copies);

    std::shared_ptr<Room> saved = CurrentRoom;
    _RoomsContainer->AddRoom(saved);
    saved->Save();
    (void)_RoomsContainer->Serialize();
    if (auto* gallery = LoadRoomController::instance) gallery->AddRoomToGallery(saved);
    OnRoomSaved.Raise(*saved);

    NewRoom();
    CurrentRoom->productObjects = std::move(live);
}

void RoomController::AddProductToCurrentRoom(std::shared_ptr<ProductObject> po) {
    Debug::Log()("AddProductToCurrentRoom");
    CurrentRoom->productObjects.push_back(std::move(po));
}

void RoomController::RemoveProductFromCurrentRoom(const ProductObject* po) {
    auto& list = CurrentRoom->productObjects;
    auto it = std::find_if(list.begin(), list.end(), [po](const auto& record) { return record.get() == po; });
    if (it != list.end()) list.erase(it);
}

void RoomController::DeleteProductFromCurrentRoom(ProductObjectContainer* poc) {
    if (!poc) {
        Debug::Log()("This shouldn't happen!");
        return;
    }
    auto& list = CurrentRoom->productObjects;
    auto it = std::find_if(list.begin(), list.end(),
                           [poc](const auto& record) { return record && IsRecordOf(*record, poc); });
    if (it != list.end()) list.erase(it);
    DestroyNow(poc->gameObject());
    ClearActiveProduct();
}

void RoomController::DeleteProductFromCurrentRoom() {
    if (SoundManager::instance) SoundManager::instance->PlaySound(SoundManager::SoundType::RemoveProduct, 1, 1, 0);
    auto* hub = TilkController::instance;
    ProductObjectContainer* active = hub ? hub->ActiveProductObjectContainer() : nullptr;
    if (!active) {
        Debug::Log()("This shouldn't happen!");
        return;
    }
    DeleteProductFromCurrentRoom(active);
    SwitchMain("LiveView");
    if (VisualSearch::Instance && VisualSearch::Instance->GotHereFromSearch) {
        SwitchMain("ProductView");
        if (SearchBehaviour::instance && SearchBehaviour::instance->FsmSearch)
            SearchBehaviour::instance->FsmSearch->SwitchState("FsmSearchEnter");
        Debug::Log()("Gotherefromsearch is true");
    }
}

void RoomController::ClearActiveProduct() {
    if (auto* hub = TilkController::instance) {
        hub->SetActiveProductObjectContainer(nullptr);
        hub->ResetActiveProduct();
    }
}

void RoomController::DestroyContainers() {
    for (auto& record : CurrentRoom->productObjects)
        if (record)
            if (auto* container = record->Container()) DestroyNow(container->gameObject());
    int removed = static_cast<int>(CurrentRoom->productObjects.size());
    CurrentRoom->productObjects.clear();
    OnRoomCleared.Raise(removed);
}

void RoomController::Reselect(const std::shared_ptr<Room>& room, bool withPoses) {
    if (!room || !room->GetPhoto()) return;
    if (withPoses) {
        room->SelectRoom(nullptr, false);
        HelpersHelper(room);
    } else {
        room->SelectRoom([this](std::shared_ptr<Room> r) { HelpersHelper(r); }, false);
    }
}

void RoomController::ClearRoom() {
    platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
    ClearActiveProduct();
    DestroyContainers();
    Reselect(CurrentlyPreviewedRoom, false);
}

void RoomController::ClearRoom(const std::shared_ptr<Room>& r) {
    ClearActiveProduct();
    DestroyContainers();
    Reselect(r, false);
}

void RoomController::ClearCurrentRoom() {
    ClearActiveProduct();
    DestroyContainers();
}

void RoomController::ClearRoomExcept(const std::vector<std::shared_ptr<ProductObject>>& keep) {
    platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
    ClearActiveProduct();
    for (auto& record : CurrentRoom->productObjects) {
        if (!record || std::find(keep.begin(), keep.end(), record) != keep.end()) continue;
        auto* container = record->Container();
        if (!container) {
            Debug::LogError()("Did you delete something from the hierarchy? If not this is appbreakingly bad!");
            continue;
        }
        // Room design puts each product under a holder object of its own; a product placed straight under
        // the placement root has none, and the root itself must stay.
        auto* holder = container->transform().parent();
        auto* models = ExternalAssetController::instance ? ExternalAssetController::instance->Models.get() : nullptr;
        auto* hub = TilkController::instance;
        bool sharedRoot = !holder || holder == models || (hub && holder == hub->TrackingHandler());
        DestroyNow(sharedRoot ? container->gameObject() : holder->gameObject());
    }
    CurrentRoom->productObjects = keep;
    Reselect(CurrentlyPreviewedRoom, true);
}

void RoomController::CopyPicturePaths(const Room& from) {
    CurrentRoom->_photoLocation = from._photoLocation;
    CurrentRoom->_thumbnailLocation = from._thumbnailLocation;
    CurrentRoom->_backgroundLocation = from._backgroundLocation;
}

void RoomController::Load() {
    ClearRoom();
    if (CurrentlyPreviewedRoom) CopyPicturePaths(*CurrentlyPreviewedRoom);
}

void RoomController::Load(const std::shared_ptr<Room>& r) {
    ClearRoom(r);
    if (r) CopyPicturePaths(*r);
}

void RoomController::Load(RoomView* rv) {
    if (rv) CurrentlyPreviewedRoom = rv->Room();
    ClearRoom();
    if (CurrentlyPreviewedRoom) CopyPicturePaths(*CurrentlyPreviewedRoom);
}

void RoomController::DeleteRoom(const std::shared_ptr<Room>& room) {
    if (!room) return;
    CurrentlyPreviewedRoom.reset();
    if (AlertController::instance) AlertController::instance->RemoveAlert();
    if (auto* gallery = LoadRoomController::instance) gallery->RemoveRoomFromGallery(room);
    std::erase(_RoomsContainer->Rooms, room);
    (void)_RoomsContainer->Serialize();
    OnRoomDeleted.Raise(*room);
}

void RoomController::DeleteThisRoom(RoomView* rv) {
    if (!rv || !rv->Room()) return;
    std::shared_ptr<Room> room = rv->Room();
    CurrentlyPreviewedRoom.reset();
    if (auto* gallery = LoadRoomController::instance) gallery->RemoveRoomFromGallery(room);
    std::erase(_RoomsContainer->Rooms, room);
    (void)_RoomsContainer->Serialize();
    OnRoomDeleted.Raise(*room);
}

void RoomController::DeleteCurrentRoomModal() {
    auto* alerts = AlertController::instance;
    if (!alerts) return;
    std::vector<std::string> buttons{"modal_PrintedCatalogue_Button_No", "modal_PrintedCatalogue_Button_Yes"};
    engine::Ref<RoomController> self(this);
    alerts->CreateAlert("gallery_delete_message", buttons,
                        {[] {
                             if (AlertController::instance) AlertController::instance->RemoveAlert();
                         },
                         [self] {
                             if (self) self->DeleteCurrentRoom();
                         }},
                        true);
}

void RoomController::DeleteCurrentRoom() {
    if (AlertController::instance) AlertController::instance->RemoveAlert();
    DeleteRoom(CurrentlyPreviewedRoom);
}

void RoomController::RenameRoom(const std::shared_ptr<Room>& room, const std::string& name) {
    if (!room) return;
    room->Name = name;
    (void)_RoomsContainer->Serialize();
    OnRoomRenamed.Raise(*room);
}

void RoomController::HelpersHelper(const std::shared_ptr<Room>& ro) {
    if (ro) StartCoroutine(ReapplyPoses(ro));
}

engine::Routine RoomController::ReapplyPoses(std::shared_ptr<Room> room) {
    for (int i = 0; i < 10; ++i) {
        auto* hub = TilkController::instance;
        engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
        if (auto* rig = camera ? camera->transform().parent() : nullptr) {
            rig->SetLocalPosition(room->CameraPos);
            rig->SetLocalRotation(room->CameraRot);
            rig->SetLocalScale(room->CameraScale);
        }
        if (auto* marker = hub ? hub->TrackingHandler() : nullptr) {
            marker->SetLocalPosition(room->MarkerPos);
            marker->SetLocalRotation(room->MarkerRot);
            marker->SetLocalScale(room->MarkerScale);
        }
        co_await engine::WaitForSeconds(0.5);
    }
}

}  // namespace zelto
