#pragma once

// The current room: the records of the products placed in the camera view now. First form: the room's
// list and adding to it, as the start-up load re-binds the list to a new catalogue; saved rooms and
// their gallery come with the AR subsystem. Scene singleton; main thread.

#include "engine/Component.h"
#include "placement/ProductObject.h"

#include <memory>
#include <vector>

namespace zelto {

class Room {
public:
    std::vector<std::shared_ptr<ProductObject>> productObjects;
};

class RoomController : public engine::Behaviour {
    ENGINE_COMPONENT(RoomController)

public:
    static inline RoomController* instance = nullptr;

    std::shared_ptr<Room> CurrentRoom = std::make_shared<Room>();

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    void AddProductToCurrentRoom(std::shared_ptr<ProductObject> po) {
        CurrentRoom->productObjects.push_back(std::move(po));
    }
    bool RoomHasProducts() const { return !CurrentRoom->productObjects.empty(); }
    // First form: forgets the placed products; removing their containers comes with saved rooms.
    void ClearRoom() { CurrentRoom->productObjects.clear(); }
};

}  // namespace zelto
