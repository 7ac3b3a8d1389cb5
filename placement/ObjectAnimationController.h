#pragma once

// An animated product part (a door, a drawer) in its least form: two trigger objects tell which way
// the part may go next; Toggle starts opening while trigger A shows and closing while trigger B shows,
// and swaps the triggers so the next toggle goes back. The part's progress runs from 0 (closed) to 1
// (open) over `duration`. Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace zelto {

class ObjectAnimationController : public engine::Behaviour {
    ENGINE_COMPONENT(ObjectAnimationController)

public:
    engine::Ref<engine::GameObject> TriggerA;  // shown while the part can be opened
    engine::Ref<engine::GameObject> TriggerB;  // shown while it can be closed
    float duration = 1;
    float progress = 0;
    int direction = 0;  // +1 opening, -1 closing, 0 at rest

    void Toggle();
    void Update() override;
};

}  // namespace zelto
