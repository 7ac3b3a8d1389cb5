/*
 * Carries a product's pose out to the room and back in. Start announces it, Update decides once
 * per frame whether the user is dragging, and FixedUpdate publishes while that flag stands.
 * Incoming poses are only stored by MultiZeltoUpdateTransform; Update then glides towards them.
 * The transform's hasChanged flag and _beingUpdated keep the two directions apart, so movement
 * caused by following is not sent back as a drag.
 */
#include "multiuser/MultiZeltoTransformable.h"

#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "catalogue/ProductModel.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/Signaling.h"
#include "placement/FloatView.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"

#include <algorithm>

namespace zelto {

namespace {

bool ArTracking() {
    return Travlox::Instance && Travlox::Instance->IsTracking();
}

bool PrimaryPointerHeld() {
    if (engine::Input::touchCount() == 0) return false;
    auto phase = engine::Input::GetTouch(0).phase;
    return phase != engine::TouchPhase::Ended && phase != engine::TouchPhase::Canceled;
}

}  // namespace

void MultiZeltoTransformable::Start() {
    UniqueId = Signaling::NewGuid();
    // Parented before publishing, so that the first pose sent is already relative to the anchor
    // when one exists.
    if (auto& anchor = MultiZelto::Instance().Anchor) transform().SetParent(&anchor->transform(), true);
    engine::PlatformLog::Log("MultiZeltoTransformable: " + gameObject().name());
    auto* container = GetComponent<ProductObjectContainer>();
    std::string gid;
    if (container && container->Product()) gid = container->Product()->GlobalProductId;
    if (gid.empty() && container && container->ProductObject()) gid = container->ProductObject()->_globalProductID;
    if (gid.empty()) {
        engine::PlatformLog::Error("MultiZeltoTransformable not available for this product");
        return;
    }
    _associatedGlobalProductId = gid;
    // A mirror must have its key set before Start runs, or it would be announced as a new product.
    if (!ExternUniqueId.empty()) return;  // a peer's product
    Publish(UniqueId, -1);
}

void MultiZeltoTransformable::Update() {
    auto& t = transform();
    // The flag is cleared each frame, so a finger that holds still ends the press, and publishing
    // pauses until the product moves again.
    if (t.hasChanged && _beingUpdated == 0 && !ExternUniqueId.empty() && PrimaryPointerHeld()) {
        _isPressed = 1;
        ResetFollowTarget();
    } else {
        _isPressed = 0;
    }
    t.hasChanged = false;

    if (_beingUpdated > 0) {
        // With _currIdx 5 and a peer's 17, the counter jumps to 17 and the next drag publish
        // carries 18.
        --_beingUpdated;
    } else if (_tempDelayedIdx > _currIdx && _isPressed == 1) {
        // The user took over a product the peer moved last: carry on above the peer's counter.
        _currIdx = _tempDelayedIdx;
        ResetFollowTarget();
    }

    // While tracking is lost the return comes before the timer, so a follow pauses and later
    // resumes with its remaining time.
    if (_waitForTracking) {
        if (ArTracking()) _waitForTracking = false;
        return;
    }
    if (!_shouldFollow) return;
    if (_timerFollow > 0) {
        float dt = static_cast<float>(engine::Time::deltaTime());
        _timerFollow -= dt;
        // At 60 frames a second dt is about 0.0167, so each step covers 0.2 of the remaining
        // distance and 0.33 of the remaining turn; the clamp stops a long frame from overshooting.
        float move = std::clamp(dt * kPositionLerp, 0.f, 1.f);
        float turn = std::clamp(dt * kRotationLerp, 0.f, 1.f);
        t.SetLocalPosition(glm::mix(t.localPosition(), _followPos, move));
        glm::quat from = t.localRotation(), to = _followRot;
        if (glm::dot(from, to) < 0) to = -to;  // the short way round
        t.SetLocalRotation(glm::normalize(from * (1 - turn) + to * turn));
        if (auto* scan = ScanningController::instance) {
            glm::vec3 world = t.position();
            world.y = scan->GetLowestY();
            t.SetPosition(world);
        }
        // The drag guard lasts 3 frames but a follow lasts about 12 at 60 a second, so its own
        // movement is cleared here as well.
        t.hasChanged = false;
    } else {
        _shouldFollow = false;
    }
}

void MultiZeltoTransformable::FixedUpdate() {
    if (_isPressed == 1 && !_waitForTracking) {
        ++_currIdx;
        Publish(ExternUniqueId, _currIdx);
    }
    if (!_waitForTracking && !ArTracking()) _waitForTracking = true;
}

void MultiZeltoTransformable::OnDestroy() {
    if (auto* hub = Signaling::instance)
        hub->MultiZeltoTransformableDestroyed(ExternUniqueId.empty() ? UniqueId : ExternUniqueId);
    auto* tilk = TilkController::instance;
    if (!tilk || !tilk->FSM || !tilk->FSM->IsCurrentState(FloatView::StaticTypeName())) return;
    // If the deleted product is the active one in FloatView, the state machine goes back to
    // LiveView instead of keeping a view without its product.
    if (tilk->ActiveProductObjectContainer() == GetComponent<ProductObjectContainer>())
        tilk->FSM->SwitchState("LiveView");
}

void MultiZeltoTransformable::MultiZeltoUpdateTransform(int idx, const std::string& externalIdx,
                                                        const glm::vec3& posRelativeToAnchor,
                                                        const glm::quat& rotRelativeToAnchor) {
    _shouldFollow = false;
    if (_isPressed == 1) return;  // the local drag wins
    // An echo of this phone's own product: the counters decide, as integers.
    if (idx != -1 && externalIdx == UniqueId && idx < _currIdx) {
        engine::PlatformLog::Log("MultiZeltoUpdateTransform: Not transforming because sync is old");
        return;
    }
    _waitForTracking = false;
    _followPos = posRelativeToAnchor;
    _followRot = rotRelativeToAnchor;
    _tempDelayedIdx = idx;
    _beingUpdated = kFollowFrames;
    _timerFollow = kFollowSeconds;
    _shouldFollow = true;
}

void MultiZeltoTransformable::ForceMultizeltoUpdate() {
    engine::PlatformLog::Log("DOING FORCED UPDATES");
    if (!ExternUniqueId.empty()) return;
    _waitForTracking = false;
    _shouldFollow = false;
    Publish(UniqueId, -1);
}

void MultiZeltoTransformable::Publish(const std::string& key, int idx) {
    if (_associatedGlobalProductId.empty()) return;  // never mirrored without a global id
    if (auto* hub = Signaling::instance)
        hub->MultiZeltoTransformableChanged(key, _associatedGlobalProductId, transform(), this, idx);
}

void MultiZeltoTransformable::ResetFollowTarget() {
    _followPos = transform().localPosition();
    _followRot = transform().localRotation();
    transform().hasChanged = false;
    _shouldFollow = false;
}

}  // namespace zelto
