#pragma once

// An animated product part (a door, a drawer): moves AnimatedObjectAtStart between its start pose and
// AnimationEnd's pose as the progress runs from 0 to 1, paced by the fixed step. Trigger A shows near the
// start (a tap on its button opens the part), trigger B near the end (closes it); a sub-tree can stay
// hidden until the part first opens, and then takes the scene's reflection map. Component inside a
// product model; main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zelto {

class ObjectAnimationController : public engine::Behaviour {
    ENGINE_COMPONENT(ObjectAnimationController)

public:
    enum class AnimationCurveType { Linear = 0, Sine = 1 };

    static AnimationCurveType CurveType() { return curveType_; }
    static void SetCurveType(AnimationCurveType type) { curveType_ = type; }

    float animationProgress = 0;
    float AnimationSpeed = 1;
    engine::Ref<engine::GameObject> TriggerA;  // shown near the start: opens
    engine::Ref<engine::GameObject> TriggerB;  // shown near the end: closes
    engine::Ref<engine::GameObject> RootObjectHiddenAtStart;
    engine::Ref<engine::Transform> AnimatedObjectAtStart;
    engine::Ref<engine::Transform> AnimationEnd;
    glm::vec3 AnimationPosStart{0.f};
    glm::quat AnimationRotStart{1.f, 0.f, 0.f, 0.f};
    bool hasBeenActivePreviously = false;
    float prevAnimationProgress = 0;
    float animationDelta = 0;  // +1 opening, -1 closing, 0 at rest

    // The curve value of a progress under the current curve type.
    static float CurveValue(float progress);

    // Makes the component known to model bundles: {"type":"ObjectAnimationController","triggerA":NODE,
    // "triggerB":NODE,"hidden":NODE,"animated":NODE,"end":NODE,"speed":1}, nodes by name within the model
    // (the component's node comes after the nodes it names).
    static void RegisterBundleComponent();

    void Toggle();
    void Start() override;
    void Update() override;

private:
    void UpdateTriggers();
    void HandleHiddenRoot();
    // Gives the hidden sub-tree the reflection map that the scene's prepared models already hold.
    void CopyEnvironmentMap();

    static inline AnimationCurveType curveType_ = AnimationCurveType::Linear;
};

}  // namespace zelto
