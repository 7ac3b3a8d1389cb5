#pragma once

// Room design: outlining a room and having it furnished. First form: whether it runs, and cancelling it;
// the outlining and furnishing come with room design.

#include "engine/Camera.h"
#include "engine/Component.h"

#include <optional>

namespace zelto {

class RuderovER : public engine::Behaviour {
    ENGINE_COMPONENT(RuderovER)

public:
    static inline RuderovER* instance = nullptr;

    bool autofurnishModeActive = false;
    // The room-design step in progress (5 while the furnished layout is shown).
    int StepNumber = 0;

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
    // A screen touch (the AR camera's ray through it) for the outlining flow, which acts by its step.
    // First form: the touch is kept; the steps come with room design.
    void OnScreenTouch(const engine::Ray& ray) { lastTouch = ray; }
    std::optional<engine::Ray> lastTouch;
};

}  // namespace zelto
