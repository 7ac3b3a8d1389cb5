#pragma once

// Room design: outlining a room and having it furnished. First form: whether it runs, and cancelling it;
// the outlining and furnishing come with room design.

#include "engine/Component.h"

namespace zelto {

class RuderovER : public engine::Behaviour {
    ENGINE_COMPONENT(RuderovER)

public:
    static inline RuderovER* instance = nullptr;

    bool autofurnishModeActive = false;

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    void Cancel(bool) { autofurnishModeActive = false; }
    // Returns the main machine to the room-design step in progress. First form: the steps come with room
    // design.
    void HandleStepsAfterOnFocus() {}
};

}  // namespace zelto
