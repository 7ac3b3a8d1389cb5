#pragma once

// Switches whether an object can be picked by touch: off removes its pickable root, on gives the
// parent object a new one when it has none. Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace zelto {

class UniqueObjectRoot;

class ManipulationToggle : public engine::Behaviour {
    ENGINE_COMPONENT(ManipulationToggle)

public:
    engine::Ref<UniqueObjectRoot> _uniqueObjectRoot;
    engine::Ref<engine::GameObject> _parent;

    void ToggleManipulations(bool enabled);
};

}  // namespace zelto
