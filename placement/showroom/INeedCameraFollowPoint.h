#pragma once

// A showroom part that follows the visitor: the showroom hands it the camera's follow point.

namespace engine {
class Transform;
}

namespace zelto {

class INeedCameraFollowPoint {
public:
    virtual ~INeedCameraFollowPoint() = default;
    virtual void SetFollowPoint(engine::Transform* followPoint) = 0;
};

}  // namespace zelto
