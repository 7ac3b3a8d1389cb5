#pragma once

// A generic main view of room design: panels of its scene lists animate in when it is entered and out
// when it is left. Lists the scene leaves empty are skipped.

#include "core/AnimationAndSound.h"
#include "core/State.h"
#include "engine/GameObject.h"

#include <vector>

namespace zelto {

class RoomMappingView : public State {
    ENGINE_COMPONENT(RoomMappingView)

public:
    std::vector<engine::Ref<AnimationAndSound>> ToggleOnEnter;    // in on entering, out on leaving
    std::vector<engine::Ref<AnimationAndSound>> HideOnLeave;      // out on leaving
    std::vector<engine::Ref<engine::GameObject>> HideOnLeaveObj;  // hidden on leaving

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
