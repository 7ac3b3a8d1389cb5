#pragma once

// A 3D button on a placed model: a tap on its collider toggles the animated part it belongs to.

#include "engine/Component.h"
#include "engine/Object.h"
#include "placement/ObjectAnimationController.h"

namespace zelto {

class WorldButton : public engine::Behaviour {
    ENGINE_COMPONENT(WorldButton)

public:
    engine::Ref<ObjectAnimationController> parentController;
};

}  // namespace zelto
