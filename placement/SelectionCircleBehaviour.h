#pragma once

// The selection circle on the floor under a placed product, with its four corner marks: a slow pulse
// from the moment it starts (while its product loads), the settle animation after which the corners fade
// in one by one, and plain show and hide of the corners for the floating view and room relocalisation.
// Its outputs are the circle's scale and the corners' positions, visibility and transparency. Sits on the
// circle object of a product container; main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <array>

namespace zelto {

class SelectionCircleBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(SelectionCircleBehaviour)

public:
    static constexpr float kCornerHome = 0.25f;

    // Scene settings: the corner marks, children of the circle, each with a renderer whose material colour
    // carries the mark's transparency. A corner's quadrant is the sign of its local x and y.
    std::array<engine::Ref<engine::GameObject>, 4> _corners;
    // The transparency each corner returns to; taken from the materials whenever the corners fade in.
    std::array<float, 4> _initialCornersAlpha{64.f / 255.f, 64.f / 255.f, 64.f / 255.f, 1.f};

    void Start() override { AnimateLoading(); }
    void OnDisable() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // The breathing pulse between the scene scale and 1, corners hidden.
    void AnimateLoading();
    // Each corner's tweens stopped, the corner at its home and hidden.
    void ResetCorners();
    // The settle animation, ending in ShowCorners. Bound outside code.
    void AnimatePlace();
    // The corners fade in one after the other.
    void ShowCorners();
    void DisableCorners();
    // Shows every corner at its recorded transparency.
    void EnableCorners();

private:
    static glm::vec3 Home(const engine::GameObject& corner);
    static float Alpha(engine::GameObject& corner);
    static void SetAlpha(engine::GameObject& corner, float alpha);
};

}  // namespace zelto
