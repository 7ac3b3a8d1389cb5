#pragma once

// The signalling hub client with its room key/value store. First form: whether it is in a shared room;
// the hub connection comes with multi-user sessions.

#include "engine/Component.h"

#include <string>

namespace zelto {

class Signaling : public engine::Behaviour {
    ENGINE_COMPONENT(Signaling)

public:
    std::string roomNumber;  // empty outside a shared room
    bool canSyncProducts = false;

    bool InRoom() const { return !roomNumber.empty(); }
};

}  // namespace zelto
