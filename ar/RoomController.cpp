/*
 * Keeps the room being edited and the list of saved rooms in step with the view, the rooms file
 * and the gallery. Awake loads the list and settles which id the current room gets; the save,
 * rename and delete paths change the list in memory, write it out, and put the old state back when
 * writing fails. The clear and load paths share one sequence: drop the active product, destroy the
 * placed objects, then let the chosen room place its products and set the camera and tracking
 * poses again. CurrentRoom's product list is the state nearly all of this works on, so it has to
 * match what stands in the view. Outcomes go out through the static events once the state has
 * settled.
 */
#include "ar/RoomController.h"

#include "ar/LoadRoomController.h"
#include "ar/RoomView.h"
#include "browse/SearchBehaviour.h"
#include "catalogue/LanguageController.h"
#include "core/AlertController.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Haptics.h"
#include "visualsearch/VisualSearch.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace zelto {
namespace {

// Does nothing while the hub or its state machine is absent, so callers need no check of their
// own.
void SwitchMain(const std::string& view) {
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState(view);
}

// Takes the object out of play now; the engine frees it at the end of the frame.
void DestroyNow(engine::GameObject& go) {
    go.SetActive(false);
    go.scene().Destroy(go);
}

// A record belongs to a container either because it is the very record the container holds or
// because it points back to that container; one of the two links is enough.
bool IsRecordOf(const ProductObject& record, ProductObjectContainer* poc) {
    return &record == poc->ProductObject().get() || record.Container() == poc;
}

}  // namespace

void RoomController::Awake() {
    if (!instance)
        instance = this;
    else if (instance != this)
        Debug::LogError()("Only one instance of this class is allowed.");
    // The list has to be loaded before any id is chosen, because both the starting id and
    // NextFreeRoomID read it.
    _RoomsContainer = zelto::RoomsContainer::Deserialize();
    for (auto& room : _RoomsContainer->Rooms) room->LoadThumbnails();
    // The search starts one past the id of the last room in the list. With ids 0, 1 and 4 it
    // starts at 5; if pictures of a room 5 are still in the folder, the current room gets 6 and
    // the counter moves on to 7.
    _currentRoomID = _RoomsContainer->Rooms.empty() ? 0 : _RoomsContainer->Rooms.back()->_id + 1;
    // A product may have been appended before the scene woke; the first room keeps it.
    if (CurrentRoom && !CurrentRoom->productObjects.empty()) {
        _currentRoomID = NextFreeRoomID(_currentRoomID);
        CurrentRoom->_id = _currentRoomID++;
    } else {
        NewRoom();
    }
}

void RoomController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

std::function<void()> RoomController::ResolveMethod(std::string_view name) {
    // SaveDelayed passes the same "Save" text to Invoke, so this key and that string must change
    // together.
    static const engine::MethodTable<RoomController> table{{"Save", &RoomController::Save}};
    return table.Bind(this, name);
}

// Replaces the current room with an empty one and leaves the counter one past the id just used.
// The previous room lives on only if someone else holds it, such as the saved list, so its
// products must be kept or moved by the caller.
void RoomController::NewRoom() {
    _currentRoomID = NextFreeRoomID(_currentRoomID);
    CurrentRoom = std::make_shared<Room>(_currentRoomID);
    ++_currentRoomID;
}

// Pictures of a room no longer in the list (deleted, or in a damaged rooms file that was set aside) stay
// in the folder; a new room never takes their id, so they are not overwritten.
int RoomController::NextFreeRoomID(int from) const {
    // An id counts as taken when a listed room has it or when even one of its three pictures
    // exists on disk.
    auto taken = [this](int id) {
        for (const auto& room : _RoomsContainer->Rooms)
            if (room && room->_id == id) return true;
        // With an error code, exists reports a failed lookup as false instead of throwing, so such
        // a path does not block the id.
        std::error_code ec;
        for (const auto& path : {Room::PhotoPath(id), Room::BackgroundPath(id), Room::ThumbnailPath(id)})
            if (std::filesystem::exists(path, ec)) return true;
        return false;
    };
    int id = from;
    while (taken(id)) ++id;
    return id;
}

// Callers put the old state back before calling this, so listeners of the event see the room as it
// remains. The popup depends on a chat controller; the log line and the event do not.
void RoomController::ReportNotStored(const Room& room, const std::string& action) {
    Debug::LogError()("Room " + std::to_string(room._id) + " not stored (" + action + ")");
    if (auto* chat = ChatController::instance) {
        engine::Ref<ChatController> chatRef(chat);
        // The new popup is created in the callback of DestroyAllPopups, so that it is not among
        // those being removed. The chat controller is held through a Ref and tested again, as it
        // may be gone when the callback runs.
        chat->DestroyAllPopups([chatRef] {
            auto* languages = LanguageController::Instance();
            std::string text = languages ? languages->GetTranslation("save_failed") : "#MISSING#save_failed";
            if (chatRef) chatRef->CreateNewPopup(text, POPUPTYPE::NONE, true, nullptr);
        });
    }
    OnRoomNotStored.Raise(room, action);
}

std::shared_ptr<engine::Texture2D> RoomController::Snapshot() {
    return CurrentRoom->Snapshot();
}

void RoomController::SaveDelayed(std::function<void(bool stored)> done) {
    // One callback is held at a time; Save takes it out when it runs, 0.3 seconds later.
    saveDone_ = std::move(done);
    Invoke("Save", 0.3);
}

void RoomController::Save() {
    if (TealiumInitializer::Instance)
        TealiumInitializer::Instance->TrackEvent({"camera_view"}, "camera_view", "tap", "save_room", {}, "", false);
    if (SoundManager::instance) SoundManager::instance->PlaySound(SoundManager::SoundType::SaveRoom, 1, 1, 0);
    // Taking the callback out of the field first means each one is called once, and that a
    // callback which starts another delayed save can set the field anew without losing it.
    auto done = std::exchange(saveDone_, nullptr);
    if (!RoomHasProducts()) {
        if (done) done(true);
        return;
    }

    // The saved room gets copies that take their model's pose now; the placed products keep the live
    // records, which move on to the next room.
    std::vector<std::shared_ptr<ProductObject>> live = CurrentRoom->productObjects;
    // Each record is copied as an object of its own, not just as another pointer, so moving a
    // product after the save leaves the stored room untouched. Empty entries are dropped from the
    // copies, while the live list keeps its layout.
    std::vector<std::shared_ptr<ProductObject>> copies;
    copies.reserve(live.size());
    for (auto& record : live) copies.push_back(record ? std::make_shared<ProductObject>(*record) : nullptr);
    std::erase(copies, nullptr);
    CurrentRoom->productObjects = std::move(copies);

    std::shared_ptr<Room> saved = CurrentRoom;
    _RoomsContainer->AddRoom(saved);
    auto stored = saved->Save();
    if (stored) stored = _RoomsContainer->Serialize();
    if (!stored) {
        // Nothing is stored: the room stays the current one, with its live records and its id.
        _RoomsContainer->Rooms.pop_back();
        // The live records go back before the failure is reported, so the view and the current
        // room match again by the time listeners and the callback run.
        saved->productObjects = std::move(live);
        ReportNotStored(*saved, "save");
        if (done) done(false);
        return;
    }
    if (auto* gallery = LoadRoomController::instance) gallery->AddRoomToGallery(saved);
    OnRoomSaved.Raise(*saved);

    // The new room takes over the live list after the saved one has been handed on. Saving room 5
    // with three products leaves room 5 with three copies and makes the next free id, say 6,
    // current with the three original records.
    NewRoom();
    CurrentRoom->productObjects = std::move(live);
    if (done) done(true);
}

void RoomController::AddProductToCurrentRoom(std::shared_ptr<ProductObject> po) {
    Debug::Log()("AddProductToCurrentRoom");
    CurrentRoom->productObjects.push_back(std::move(po));
}

void RoomController::RemoveProductFromCurrentRoom(const ProductObject* po) {
    auto& list = CurrentRoom->productObjects;
    // Compares addresses, so a copy with equal contents does not match; a record that is not in
    // the list is ignored. The object in the view is left alone.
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
    // The record leaves the list before its object is destroyed, so the list does not go on naming
    // a product that is out of play. The object is destroyed even when no record matched.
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
    // The live view is entered first in either case; when the product came from a visual search,
    // the product view and then the search entry state follow it.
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
    // Counts list entries, not destroyed objects: with three records, one of them without a
    // container, two objects go but listeners hear 3. It must be read before the list is cleared.
    int removed = static_cast<int>(CurrentRoom->productObjects.size());
    CurrentRoom->productObjects.clear();
    OnRoomCleared.Raise(removed);
}

void RoomController::Reselect(const std::shared_ptr<Room>& room, bool withPoses) {
    // A room without a photo in memory is not re-opened, so the callers then simply end with a
    // cleared view.
    if (!room || !room->GetPhoto()) return;
    // With poses, the pose routine is started right after SelectRoom returns; without, it waits
    // until SelectRoom hands the room to the callback.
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
    // The old products must be out of the list before Reselect, since re-opening a room places
    // products again.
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
        // Records are kept by identity, so the caller has to pass the same shared records that are
        // in the list, not copies.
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
        // Destroying the holder takes its product along. When the parent is missing, is the models
        // root or is the tracking root, only the container itself is destroyed, because other
        // products may hang under the same root.
        bool sharedRoot = !holder || holder == models || (hub && holder == hub->TrackingHandler());
        DestroyNow(sharedRoot ? container->gameObject() : holder->gameObject());
    }
    // The list becomes exactly what the caller passed, so records skipped above for want of a
    // container drop out too.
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
    // The current room takes over the picture paths of the re-opened one but keeps its own id and
    // name.
    if (CurrentlyPreviewedRoom) CopyPicturePaths(*CurrentlyPreviewedRoom);
}

void RoomController::Load(const std::shared_ptr<Room>& r) {
    ClearRoom(r);
    if (r) CopyPicturePaths(*r);
}

void RoomController::Load(RoomView* rv) {
    // Set before ClearRoom, which re-opens whichever room is previewed. A null view leaves the
    // earlier choice in place, and that room is loaded.
    if (rv) CurrentlyPreviewedRoom = rv->Room();
    ClearRoom();
    if (CurrentlyPreviewedRoom) CopyPicturePaths(*CurrentlyPreviewedRoom);
}

// The rooms file is written without the room first; only once it is, the room leaves the list.
bool RoomController::WriteWithout(const std::shared_ptr<Room>& room) {
    auto& rooms = _RoomsContainer->Rooms;
    auto it = std::find(rooms.begin(), rooms.end(), room);
    // A room that is not in the list counts as already removed, and the file is not written.
    if (it == rooms.end()) return true;
    // The position is kept as a number because erase invalidates the iterator; after a failed
    // write the room returns to the same place, so the order of the list does not change.
    auto index = it - rooms.begin();
    rooms.erase(it);
    if (_RoomsContainer->Serialize()) return true;
    rooms.insert(rooms.begin() + index, room);
    ReportNotStored(*room, "delete");
    return false;
}

void RoomController::DeleteRoom(const std::shared_ptr<Room>& room) {
    if (!room) return;
    if (AlertController::instance) AlertController::instance->RemoveAlert();
    if (!WriteWithout(room)) return;
    CurrentlyPreviewedRoom.reset();
    if (auto* gallery = LoadRoomController::instance) gallery->RemoveRoomFromGallery(room);
    OnRoomDeleted.Raise(*room);
}

void RoomController::DeleteThisRoom(RoomView* rv) {
    if (!rv || !rv->Room()) return;
    // This copy keeps the room alive while the preview is reset and the gallery lets go of it, so
    // the event still has a room to pass on.
    std::shared_ptr<Room> room = rv->Room();
    if (!WriteWithout(room)) return;
    CurrentlyPreviewedRoom.reset();
    if (auto* gallery = LoadRoomController::instance) gallery->RemoveRoomFromGallery(room);
    OnRoomDeleted.Raise(*room);
}

void RoomController::DeleteCurrentRoomModal() {
    auto* alerts = AlertController::instance;
    if (!alerts) return;
    std::vector<std::string> buttons{"modal_PrintedCatalogue_Button_No", "modal_PrintedCatalogue_Button_Yes"};
    // The alert can outlast this component, so the Yes action holds a Ref and does nothing once
    // the controller is gone. The two actions stand in the same order as the buttons, No first.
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

bool RoomController::RenameRoom(const std::shared_ptr<Room>& room, const std::string& name) {
    if (!room) return false;
    // The file is written from the rooms in memory, so the new name has to be set before
    // Serialize; the old one, which may be unset, is held here for the way back.
    auto previous = room->Name;
    room->Name = name;
    if (!_RoomsContainer->Serialize()) {
        room->Name = std::move(previous);
        ReportNotStored(*room, "rename");
        return false;
    }
    OnRoomRenamed.Raise(*room);
    return true;
}

void RoomController::HelpersHelper(const std::shared_ptr<Room>& ro) {
    if (ro) StartCoroutine(ReapplyPoses(ro));
}

// Takes the room by value so that the coroutine owns it across its waits, even if the preview
// changes or the room is deleted meanwhile.
engine::Routine RoomController::ReapplyPoses(std::shared_ptr<Room> room) {
    // The poses are written ten times with half a second between, so the last write comes about
    // 4.5 seconds after the first. Anything else that moves the camera rig or the tracking root in
    // that span is overwritten by the next round.
    for (int i = 0; i < 10; ++i) {
        // The hub, camera and tracking root are looked up anew in each round, as they may appear
        // or go away during a wait; a round that lacks one skips just that part.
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
