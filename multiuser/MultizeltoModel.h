#pragma once

// The shared session as the bus sees it (App::GetModel): the room that set this phone's role, the role,
// and the source of the relocalisation that runs now.

#include "multiuser/Signaling.h"

#include <optional>

namespace zelto {

enum class CONNECT_MODE { HOST = 0, GUEST = 1, DISCONNECTED = 2 };
enum class RELOCALIZATION_SOURCE { NONE = 0, SINGLESCAN = 1, MULTIZELTOSCAN = 2, SAVELOADROOM = 3 };

class MultizeltoModel {
public:
    std::optional<Signaling::Room> currentRoomState;
    CONNECT_MODE connectMode = CONNECT_MODE::DISCONNECTED;
    RELOCALIZATION_SOURCE relocalizationSource = RELOCALIZATION_SOURCE::NONE;
};

}  // namespace zelto
