#pragma once

// The main view after a shake in a furnished room: the screen blurred, the other buttons away, the
// clear-room button in and a chat bubble offering to remove all furniture. The clear-room command is
// listened to only while this view is current, so one press clears the room once however often the
// view was entered before. Main thread only.

#include "core/State.h"
#include "engine/Event.h"

namespace zelto {

class ShakeView : public State {
    ENGINE_COMPONENT(ShakeView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

    void ShowClearRoomButton(bool show);
    void OnClearRoomButtonClick();

private:
    engine::Connection clearRoomClick_;
};

}  // namespace zelto
