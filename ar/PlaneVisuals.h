#pragma once

// The drawing of AR planes. PlaneHolder sits on the shared ground plane and plays its appear animation
// and the occlusion circle; PlaneVisualizationManager gives every newly detected plane a grid visual with
// a random colour while switched on. The meshes and materials they drive are the small scene stand-ins
// below: state only, as the app reads and writes it. Main thread.

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "platform/ARService.h"

#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace zelto {

class PlaneMeshRenderer : public engine::Behaviour {
    ENGINE_COMPONENT(PlaneMeshRenderer)

public:
    // Material properties by name ("_GridColor", "_UvRotation").
    std::map<std::string, glm::vec4> colors;
    std::map<std::string, float> floats;
};

// The template's plane-mesh behaviour: draws one AR plane's outline and follows it.
class TrackedPlaneVisual : public engine::Behaviour {
    ENGINE_COMPONENT(TrackedPlaneVisual)

public:
    platform::ARPlane plane;
    void Initialize(const platform::ARPlane& p) { plane = p; }
};

class PlaneHolder : public engine::Behaviour {
    ENGINE_COMPONENT(PlaneHolder)

public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Animator> animatorCircle;  // may be absent
    engine::Ref<PlaneMeshRenderer> mesh, mesh2;
    engine::Ref<engine::GameObject> bottomOcclusion;  // may be absent

    // Plays on the holder under the shared ground plane, which need not be this one.
    void PlayGroundAnim();
    void SetPosition();
    void ShowOcclusionCircle();
    void StartAnim();
    void EndAnim();
    void DisableMesh();

    // The steps above, for the ground plane's animation events.
    std::function<void()> ResolveMethod(std::string_view name) override;

private:
    void PlayOn(PlaneHolder& holder);
};

class PlaneVisualizationManager : public engine::Behaviour {
    ENGINE_COMPONENT(PlaneVisualizationManager)

public:
    engine::Ref<engine::GameObject> TrackedPlaneTemplate;
    bool _showPlanes = false;
    platform::ARService* Service = nullptr;  // the wrapper's service when not set

    void Update() override;
    const std::map<platform::ARTrackableId, engine::Ref<TrackedPlaneVisual>>& Visuals() const { return visuals_; }

private:
    engine::GameObject* MakeVisual();

    std::vector<platform::ARPlane> newPlanes_;
    std::map<platform::ARTrackableId, engine::Ref<TrackedPlaneVisual>> visuals_;
    std::mt19937 random_{0x5eed};
};

}  // namespace zelto
