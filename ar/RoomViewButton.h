#pragma once

// The command of a saved-room tile in the rooms gallery: a click fills the room's detail view from the
// tile (the press handler's sender) and opens it.

#include "core/IButtonActions.h"

namespace zelto {

class RoomViewButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override;
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
