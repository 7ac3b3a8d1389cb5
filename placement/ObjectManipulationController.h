#pragma once

// Moving and turning the active product. This form: the shared ground plane that the floor scan keeps at
// the floor height, the floor point under a screen point, and taking hold of a container (which makes it
// the hub's active, lifted product); touches, dragging and turning come with placement.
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

    // Makes child's container the manipulated one, grounding another active product first and lifting
    // the new one into the float view; null ends the manipulation and leaves the hub's active container.
    void ToggleManupulation(engine::Transform* child);
    engine::Transform* ManipulatedObject() const { return _object.get(); }
    bool IsManipulating() const { return _active; }

private:
    // What the touch detector acts on; setting an object makes its container the hub's active one.
    void SetDetectorObject(engine::Transform* object);

    engine::Ref<engine::GameObject> helper_;
    engine::Ref<engine::Transform> _object;
    engine::Ref<engine::Transform> detectorObject_;
    bool _active = false;
};

}  // namespace zelto
