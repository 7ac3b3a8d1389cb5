#pragma once

// The command of a saved-room tile in the rooms gallery. First form: the gallery's detail view comes with
// the saved rooms.

#include "core/IButtonActions.h"

namespace zelto {

class RoomViewButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component*) override {}
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
