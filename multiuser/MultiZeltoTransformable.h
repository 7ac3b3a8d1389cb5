#pragma once

// The pose publisher of a placed product in a shared room. Every product sits directly under the shared
// anchor (MultiZelto), so its local pose is what it publishes and what a peer's update sets. A product of
// this phone publishes its first pose (counter -1) under its own id when it starts; once the room echoes
// it (or, for a peer's product, from the start) it has a room key, and a drag publishes every fixed-rate
// step under that key with a counter that rises by one each time. A peer's pose is followed smoothly
// over 0.2 s on the floor; updates while the user drags are dropped, and so are late echoes of this
// phone's own drags. Scene component on the product container; main thread.

#include "engine/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace zelto {

class MultiZeltoTransformable : public engine::Behaviour {
    ENGINE_COMPONENT(MultiZeltoTransformable)

public:
    static constexpr float kFollowSeconds = 0.2f;
    static constexpr float kPositionLerp = 12.f;  // per second of frame time
    static constexpr float kRotationLerp = 20.f;
    static constexpr int kFollowFrames = 3;  // frames in which following does not count as a drag

    std::string UniqueId;        // this product's own id, made when the component starts
    std::string ExternUniqueId;  // its key in the shared room; empty until the room has it

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // A peer's pose for this product, relative to the shared anchor, with the record's counter and key.
    void MultiZeltoUpdateTransform(int idx, const std::string& externalIdx, const glm::vec3& posRelativeToAnchor,
                                   const glm::quat& rotRelativeToAnchor);
    // Publishes the current pose with counter -1 when the product has no room key.
    void ForceMultizeltoUpdate();

    // What the tests and the trace read.
    int currIdx() const { return _currIdx; }
    bool isPressed() const { return _isPressed == 1; }
    bool following() const { return _shouldFollow; }
    bool waitingForTracking() const { return _waitForTracking; }

private:
    void Publish(const std::string& key, int idx);
    void ResetFollowTarget();

    int _currIdx = 0;
    int _tempDelayedIdx = -1;
    int _beingUpdated = 0;
    std::string _associatedGlobalProductId;
    int _isPressed = 0;
    bool _waitForTracking = false;
    bool _shouldFollow = false;
    glm::vec3 _followPos{0.f};
    glm::quat _followRot{1.f, 0.f, 0.f, 0.f};
    float _timerFollow = 0;
};

}  // namespace zelto
