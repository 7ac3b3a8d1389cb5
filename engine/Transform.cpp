/*
 * Keeps a tree of transforms with local poses and derives world poses from them on demand. World
 * matrices and their inverses are cached per transform, with known_ telling which are valid; a
 * change of local pose or parent clears the flags down the subtree, and the next read works them
 * out from the parent's matrix. Reparenting and reordering edit either the parent's child list or
 * the scene's root list, and tell the scene so that its kept lists are rebuilt. A change of parent
 * can also switch an object's activity in the hierarchy, which is passed to the scene before the
 * old and new parents' behaviours are notified.
 */
#include "engine/Transform.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

std::string VectorText(const glm::vec3& v) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// The rightmost factor acts first, so a vector turns about z, then x, then y. QuatToEuler reads
// its angles from a matrix of this same order, so the two must change together.
glm::quat EulerToQuat(const glm::vec3& d) {
    auto axis = [](float deg, glm::vec3 a) { return glm::angleAxis(glm::radians(deg), a); };
    return axis(d.y, {0, 1, 0}) * axis(d.x, {1, 0, 0}) * axis(d.z, {0, 0, 1});
}

// With this order m[2][1] is -sin x, and the y and z pairs both carry a factor cos x that cancels
// in atan2. The clamp keeps rounding just past 1 from making asin return NaN.
glm::vec3 QuatToEuler(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; the matrix is Ry * Rx * Rz.
    float sx = std::clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // looking straight up or down: put all of the turn into y
        // Here cos x is nearly 0 and y and z turn about the same axis, so one angle holds both: x
        // = 90, y = 30, z = 10 comes back as y = 20, z = 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float rad) {
        float deg = glm::degrees(rad);
        deg = std::fmod(deg, 360.f);
        if (deg < 0) deg += 360.f;
        // A tiny negative angle such as -0.0001 has become 359.9999 by now; it reads as 0 instead
        // of nearly a full turn.
        return deg >= 359.9995f ? 0.f : deg;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

// Leaves the object in neither a child list nor the root list, so the caller must list it again or
// drop it.
void Transform::Detach() {
    gameObject().scene().OnStructureChanged();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
        ForgetWorld();
        gameObject().ForgetActivity();
    } else {
        // Looked for from the end: a root leaving is most often one just made.
        auto& roots = gameObject().scene().roots_;
        if (auto it = std::find(roots.rbegin(), roots.rend(), &gameObject()); it != roots.rend())
            roots.erase(std::next(it).base());
    }
}

void Transform::NotifyChildrenChanged() {
    // The callbacks may add or destroy components, so the walk goes over its own list of Refs, and
    // one destroyed meanwhile is skipped as null.
    std::vector<Ref<Behaviour>> list;
    for (auto& c : gameObject().components())
        if (c->IsBehaviour()) list.emplace_back(static_cast<Behaviour*>(c.get()));
    for (auto& b : list)
        if (b) b->OnTransformChildrenChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Hanging a transform under itself or its own descendant would close a loop, and the walks up
    // parent_ would not end.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
    // A scene's lists hold its own objects only; a template and a scene object never share a tree.
    if (parent && &parent->gameObject().scene() != &gameObject().scene()) {
        PlatformLog::Error("SetParent across scenes: " + gameObject().name() + " stays where it is", this);
        return;
    }
    // Held as a Ref because the activation callbacks below run before it is notified and may
    // destroy it.
    Ref<Transform> oldParent = parent_;
    bool wasActive = gameObject().activeInHierarchy();
    // The world pose is worked out only when it is kept (a copy's children hang under it by the dozen).
    glm::vec3 worldPos{}, worldScale{};
    glm::quat worldRot{};
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    Detach();
    parent_ = parent;
    Moved();
    gameObject().ForgetActivity();
    if (parent)
        parent->children_.push_back(this);
    else
        gameObject().scene().roots_.push_back(&gameObject());
    gameObject().scene().OnStructureChanged();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1);
        // The inverse of the product in lossyScale: world scale 2 under a parent of 4 gives local
        // 0.5. The floor avoids dividing by a zero parent scale.
        localScale_ = worldScale / glm::max(ps, glm::vec3(1e-6f));
        Moved();
    }
    bool nowActive = gameObject().activeInHierarchy();
    if (wasActive != nowActive) {
        if (nowActive)
            gameObject().scene().OnActivated(gameObject());
        else
            gameObject().scene().OnDeactivated(gameObject());
    }
    if (oldParent) oldParent->NotifyChildrenChanged();
    if (parent_) parent_->NotifyChildrenChanged();
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (!parent_) {
        auto& roots = gameObject().scene().roots_;
        return static_cast<int>(std::find(roots.begin(), roots.end(), &gameObject()) - roots.begin());
    }
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// The index counts places with this transform already taken out: in [a, b, c], moving a to 2 gives
// [b, c, a]. Values outside the list are clamped to its ends.
void Transform::SetSiblingIndex(int index) {
    gameObject().scene().OnStructureChanged();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
        parent_->NotifyChildrenChanged();
    } else {
        auto& roots = gameObject().scene().roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &gameObject()), roots.end());
        index = std::clamp(index, 0, static_cast<int>(roots.size()));
        roots.insert(roots.begin() + index, &gameObject());
    }
}

void Transform::SetAsLastSibling() {
    // Far past any real list, so the clamp turns it into the end.
    SetSiblingIndex(1 << 30);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Matches one name per level and goes back when a branch fails: for "arm/hand" with two children
// named arm, the second is tried if the first has no hand. Inactive objects are found too.
Transform* Transform::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->gameObject().name() != head) continue;
        if (slash == std::string_view::npos) return child;
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::Moved() {
    hasChanged = true;
    ForgetWorld();
}

void Transform::ForgetWorld() {
    // Below a transform whose matrices are not known, none are.
    if (!known_) return;
    // Stopping early above is sound because working out a matrix first works out those of its
    // ancestors, so a known transform never hangs below an unknown one.
    known_ = 0;
    for (Transform* child : children_) child->ForgetWorld();
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (known_ & kWorld) return world_;
    // Translation · rotation · scale written out: the general products add only zeros to these.
    glm::mat4 local = glm::mat4_cast(localRotation_);
    // Scaling the columns applies the scale before the rotation, along the transform's own axes.
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = glm::vec4(localPosition_, 1);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    known_ |= kWorld;
    return world_;
}

void Transform::WorkOutWorld(std::span<const Transform* const> transforms, bool inverses) {
    // The transforms whose matrices are not known, then their parents whose are not, a level at a time
    // across all of them, worked out from the top down: the reads of one chain (a room's products each
    // under an anchor of its own) need not wait for another's.
    std::vector<const Transform*> chain;
    for (const Transform* t : transforms)
        if (t && !(t->known_ & kWorld)) chain.push_back(t);
    // Indices, not iterators, since push_back may move the storage. Siblings may add the same
    // parent twice; the second visit just finds its matrix cached.
    for (size_t begin = 0; begin < chain.size();) {
        const size_t end = chain.size();
        for (size_t i = begin; i < end; ++i)
            if (const Transform* parent = chain[i]->parent_; parent && !(parent->known_ & kWorld))
                chain.push_back(parent);
        begin = end;
    }
    // A parent is always placed after the child that added it, so going backwards finds it done
    // and the recursion stays shallow.
    for (size_t i = chain.size(); i-- > 0;) (void)chain[i]->localToWorldMatrix();
    if (!inverses) return;
    for (const Transform* t : transforms)
        if (t) (void)t->worldToLocalMatrix();
}

const glm::mat4& Transform::worldToLocalMatrix() const {
    if (known_ & kInverseWorld) return inverseWorld_;
    inverseWorld_ = glm::inverse(localToWorldMatrix());
    known_ |= kInverseWorld;
    return inverseWorld_;
}

glm::vec3 Transform::position() const {
    return parent_ ? glm::vec3(parent_->localToWorldMatrix() * glm::vec4(localPosition_, 1)) : localPosition_;
}

// Multiplied up the chain rather than taken from the world matrix, whose columns also carry scale.
glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// A per-axis product that ignores rotation: under a parent scaled (2, 1, 1), a child turned 90
// degrees about z still reports (2, 1, 1), though the stretch lies along its own y.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& p) {
    localPosition_ = parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1)) : p;
    Moved();
}

void Transform::SetRotation(const glm::quat& r) {
    // Undoes the parent's turn: world 120 degrees about y under a parent at 90 stores 30.
    // Normalizing keeps rounding from building up over repeated sets.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
    Moved();
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target at the transform's own position gives no direction to normalize, so the rotation
    // stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    // quatLookAtLH makes +z face the direction, as a left-handed engine does.
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

}  // namespace engine
