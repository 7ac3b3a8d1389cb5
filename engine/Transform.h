#pragma once

// Position, rotation and scale in the hierarchy. Left-handed, y up; Euler angles in degrees, applied
// z, then x, then y, as the app's stored poses expect.

#include "engine/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& rotation);  // each angle in [0, 360)
// "(x, y, z)" with one decimal, as logs print a vector.
std::string VectorText(const glm::vec3& v);

class Transform : public Component {
    ENGINE_COMPONENT(Transform)

public:
    Transform() = default;
    // A copy has the pose and no place in a hierarchy; Instantiate gives it one.
    Transform(const Transform& other)
        : Component(other),
          localPosition_(other.localPosition_),
          localRotation_(other.localRotation_),
          localScale_(other.localScale_) {}

    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(index); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* root();
    // A child by name, or by a path of names joined with "/".
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        Moved();
    }
    void SetLocalRotation(const glm::quat& r) {
        localRotation_ = glm::normalize(r);
        Moved();
    }
    void SetLocalScale(const glm::vec3& s) {
        localScale_ = s;
        Moved();
    }
    glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalEulerAngles(const glm::vec3& e) { SetLocalRotation(EulerToQuat(e)); }

    // Set by every change of this transform's own pose or parent; its readers clear it. A move of a
    // parent does not set it.
    bool hasChanged = true;

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& r);
    glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(const glm::vec3& e) { SetRotation(EulerToQuat(e)); }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    const glm::mat4& localToWorldMatrix() const;
    const glm::mat4& worldToLocalMatrix() const;
    // Works out the world matrices of many transforms at once (and their inverses when asked), as a
    // caller about to read them all would one by one, with the same results.
    static void WorkOutWorld(std::span<const Transform* const> transforms, bool inverses = false);
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const glm::vec3& delta) { SetPosition(position() + delta); }
    void Rotate(const glm::vec3& eulerDegrees) { SetLocalRotation(localRotation_ * EulerToQuat(eulerDegrees)); }
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

private:
    friend class GameObject;
    friend class Scene;
    void Detach();
    // Tells this object's behaviours that its children changed.
    void NotifyChildrenChanged();
    // Every change of the pose or the parent ends here.
    void Moved();
    // Forgets this transform's matrices and its descendants'.
    void ForgetWorld();

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    // The matrices as last worked out, while the bits of known_ say so (not copied with the pose): a
    // finger held down asks them of every graphic, every frame. A transform's are known only while its
    // parent's are.
    enum Known : uint8_t { kWorld = 1, kInverseWorld = 2 };
    mutable uint8_t known_ = 0;
    mutable glm::mat4 world_{1.f};
    mutable glm::mat4 inverseWorld_{1.f};
};

}  // namespace engine
