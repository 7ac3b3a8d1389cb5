#pragma once

// Owner of the saved rooms and of the current room, whose list is the set of products placed in the view
// now: placement appends a record when its model has arrived and removes it through here; the main
// buttons, shake to clear, interruptions, shared rooms and room design clear it through here. Saving
// stores the current room and starts a new one that keeps the placed products, so later moves change the
// new room only. The gallery deletes and re-opens saved rooms through here.
//
// Scene singleton (the first instance stays registered); main thread.

#include "ar/Room.h"
#include "ar/RoomsContainer.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "placement/ProductObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelto {

class ProductObjectContainer;
class RoomView;

class RoomController : public engine::Behaviour {
    ENGINE_COMPONENT(RoomController)

public:
    static inline RoomController* instance = nullptr;

    // Raised after a room was stored, deleted or renamed (the program's trace listens).
    static inline engine::Event<void(const Room&)> OnRoomSaved;
    static inline engine::Event<void(const Room&)> OnRoomDeleted;
    static inline engine::Event<void(const Room&)> OnRoomRenamed;
    // A save, rename or delete ("save", "rename", "delete") whose files could not be written: the rooms
    // and the rooms file stay as they were.
    static inline engine::Event<void(const Room&, const std::string&)> OnRoomNotStored;
    // A saved room was selected for re-opening; its products were placed again (count).
    static inline engine::Event<void(const Room&)> OnRoomSelected;
    static inline engine::Event<void(int)> OnRoomPlaced;
    // The placed products were removed from the view (count).
    static inline engine::Event<void(int)> OnRoomCleared;

    // Never null. Kept as a field for the callers that read its list directly.
    std::shared_ptr<Room> CurrentRoom = std::make_shared<Room>(0);
    std::shared_ptr<Room> CurrentlyPreviewedRoom;
    std::shared_ptr<Room> RoomToRelocalize;

    void Awake() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    zelto::RoomsContainer& RoomsContainer() { return *_RoomsContainer; }
    int NextRoomID() const { return _currentRoomID; }

    void NewRoom();
    std::shared_ptr<engine::Texture2D> Snapshot();
    // `done` hears after the store whether nothing failed (a room without products stores nothing and
    // counts as done).
    void SaveDelayed(std::function<void(bool stored)> done = nullptr);
    void Save();

    void AddProductToCurrentRoom(std::shared_ptr<ProductObject> po);
    void RemoveProductFromCurrentRoom(const ProductObject* po);
    void RemoveProductFromCurrentRoom(const std::shared_ptr<ProductObject>& po) {
        RemoveProductFromCurrentRoom(po.get());
    }
    void DeleteProductFromCurrentRoom(ProductObjectContainer* poc);
    void DeleteProductFromCurrentRoom();
    bool RoomHasProducts() const { return CurrentRoom && !CurrentRoom->productObjects.empty(); }

    void ClearRoom();
    void ClearRoom(const std::shared_ptr<Room>& r);
    void ClearRoomExcept(const std::vector<std::shared_ptr<ProductObject>>& keep);
    void ClearCurrentRoom();

    void Load();
    void Load(const std::shared_ptr<Room>& r);
    void Load(RoomView* rv);

    void DeleteRoom(const std::shared_ptr<Room>& room);
    void DeleteThisRoom(RoomView* rv);
    void DeleteCurrentRoom();
    void DeleteCurrentRoomModal();

    // Rewrites the rooms file with the room's new name; false (and the old name kept) when it could not.
    bool RenameRoom(const std::shared_ptr<Room>& room, const std::string& name);

    void HelpersHelper(const std::shared_ptr<Room>& ro);

private:
    void ClearActiveProduct();
    void DestroyContainers();
    void CopyPicturePaths(const Room& from);
    void Reselect(const std::shared_ptr<Room>& room, bool withPoses);
    int NextFreeRoomID(int from) const;
    bool WriteWithout(const std::shared_ptr<Room>& room);
    void ReportNotStored(const Room& room, const std::string& action);
    engine::Routine ReapplyPoses(std::shared_ptr<Room> room);

    std::shared_ptr<zelto::RoomsContainer> _RoomsContainer = std::make_shared<zelto::RoomsContainer>();
    int _currentRoomID = 0;
    std::function<void(bool)> saveDone_;
};

}  // namespace zelto
