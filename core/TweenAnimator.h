#pragma once

// A placeholder the scene carries on animated items; it does nothing on its own.

#include "engine/Component.h"

namespace zelto {

class TweenAnimator : public engine::Behaviour {
    ENGINE_COMPONENT(TweenAnimator)

public:
    void Start() override;
    void Update() override;
};

}  // namespace zelto
