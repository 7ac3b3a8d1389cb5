#pragma once

// Lets a scene object float above its parent until it is set down: every frame while not on the ground
// its local position bobs around the float height; PlaceOnGround drops it to local height 0 with a bounce.
// Placed on scene objects; main thread.

#include "engine/Component.h"

namespace zelto {

class Floatable : public engine::Behaviour {
    ENGINE_COMPONENT(Floatable)

public:
    float floatHeight = 0.12f;
    float oscillationSpeed = 1.5f;
    float oscillationRange = 0.05f;
    float dropTime = 0.4f;  // seconds

    bool OnGround() const { return onGround_; }
    void PlaceOnGround();
    void Update() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

private:
    bool onGround_ = false;
};

}  // namespace zelto
