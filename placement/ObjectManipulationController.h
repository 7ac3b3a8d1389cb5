#pragma once

// Moving and turning the active product. First form: the shared ground plane that the floor scan keeps
// at the floor height, and the floor point under a screen point; manipulation comes with placement.
// Scene singleton on the Models root; main thread.

#include "ar/Travlox.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

#include <vector>

namespace zelto {

class ObjectManipulationController : public engine::Behaviour {
    ENGINE_COMPONENT(ObjectManipulationController)

public:
    static inline ObjectManipulationController* instance = nullptr;

    // Scene settings.
    engine::Ref<engine::GameObject> GroundPlane;
    float MaxDistance = 5;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    // A helper transform at the floor point under the screen point (the centre when either coordinate is
    // -1 or less), its height set to the floor's; null without a hit. maxDistance is not used.
    engine::Transform* FindPointOnARKITPlane(float maxDistance, float screenXPostion, float screenYPosition,
                                             bool useAllParams = true,
                                             std::vector<Travlox::HitFilterType> filterTypes = {});

private:
    engine::Ref<engine::GameObject> helper_;
};

}  // namespace zelto
