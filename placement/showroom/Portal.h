/*
 * Control moves through these types by direct call, by animator trigger and by method name.
 * Portal::Open stops Floating and starts QuorlinAnimationUpdater, whose trigger sets the box
 * going; FlatpackAnimation's hook does the same for the doorway's animator, and DoorClosed
 * announces the result through OnPortalReady. The sound and animator references may stay empty, in
 * which case their steps are skipped.
 */
#pragma once

// The walk-in showroom's root and the hooks of its box: `Portal` ties the template's parts together and
// starts the opening; `Floating` bobs the closed box and lands it; `QuorlinAnimationUpdater`,
// `FlatpackAnimation` and `FlatpackSounds` are what the box's and the doorway's animations call by
// method name; `PortalGrounder` pins the opened showroom to the floor. All live in the showroom
// template; main thread.

#include "engine/AnimationCurve.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

#include <glm/glm.hpp>

#include <vector>

namespace zelto {

class Lamp;
class PortalSwitcher;
class RoomCollider;

class Floating : public engine::Behaviour {
    ENGINE_COMPONENT(Floating)

public:
    engine::AnimationCurve floatingCurve = engine::AnimationCurve::Constant(0, 1, 0);
    float speed = 1;
    float amount = 1;
    // 1 is the full bob, 0 the landed box; StopFloating sets it back to 1 and Update then runs it
    // down.
    float _animationRatio = 1;
    // A rate per second, not a duration: 2 brings the box down in half a second, 4 in a quarter.
    float _animationTime = 2;
    engine::AnimationCurve _exitCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::Ref<engine::AudioSource> groundHitSound;

    void StopFloating();
    // Leaves _animationRatio alone, so a bob resumed mid-descent keeps the reduced height it had
    // reached.
    void StartFloating() { _isFloating = true; }
    void BoxHitsGround();
    bool IsFloating() const { return _isFloating; }
    bool ReachedPosition() const { return _reachedPosition; }

    void Start() override;
    void Update() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

private:
    float _time = 0;
    // Local rest position taken in Start; the bob is added to it afresh each frame, so offsets do
    // not pile up.
    glm::vec3 _startPosition{0.f};
    bool _isFloating = true;
    // The last value of the floating curve, not of _animationRatio; the descent starts from it.
    float _lastRatio = 0;
    bool _soundPlayed = false;
    // Never cleared: after landing, neither StartFloating nor StopFloating moves the box again.
    bool _reachedPosition = false;
};

class QuorlinAnimationUpdater : public engine::Behaviour {
    ENGINE_COMPONENT(QuorlinAnimationUpdater)

public:
    engine::Ref<engine::GameObject> doorLeft, doorRight;
    std::vector<engine::Ref<engine::GameObject>> portalObjectsToShow, portalObjectsToHide;
    // The moment from which the showroom can be entered.
    engine::Event<void()> OnPortalReady;
    engine::Ref<engine::AudioSource> doorSlam;
    engine::Ref<engine::AudioSource> music;
    engine::Ref<engine::Animator> boxAnimator;

    void StartAnimation();
    void ShowDoors();
    void PlayDoorSlamSound();
    void DoorClosed();

    std::function<void()> ResolveMethod(std::string_view name) override;
};

class FlatpackAnimation : public engine::Behaviour {
    ENGINE_COMPONENT(FlatpackAnimation)

public:
    engine::Ref<engine::Animator> portalAnimator;

    void BoxOpenedEnoughForFlatPackAssembly();
    std::function<void()> ResolveMethod(std::string_view name) override;
};

class FlatpackSounds : public engine::Behaviour {
    ENGINE_COMPONENT(FlatpackSounds)

public:
    engine::Ref<engine::AudioSource> boxFold1, boxFold2, boxFold3, chimes;

    void BoxFold1() { Play(boxFold1); }
    void BoxFold2() { Play(boxFold2); }
    void BoxFold3() { Play(boxFold3); }
    void Chimes() { Play(chimes); }
    std::function<void()> ResolveMethod(std::string_view name) override;

private:
    static void Play(const engine::Ref<engine::AudioSource>& source) {
        if (source) source->Play();
    }
};

class PortalGrounder : public engine::Behaviour {
    ENGINE_COMPONENT(PortalGrounder)

public:
    // Relative to the parent and written again every frame, so any other change to the local
    // position is lost at the next Update.
    glm::vec3 StaticPosition{0.f};
    void Update() override;
};

class Portal : public engine::Behaviour {
    ENGINE_COMPONENT(Portal)

public:
    engine::Ref<RoomCollider> _roomCollider;
    engine::Ref<QuorlinAnimationUpdater> _animation;
    engine::Ref<Floating> _floatingIdle;
    engine::Ref<PortalSwitcher> _portalSwitch;
    engine::Ref<engine::GameObject> _warning;
    std::vector<engine::Ref<Lamp>> _lamps;
    // Gates hiding as well as showing: cleared while the warning is up, it leaves the warning up.
    bool showWarning = true;
    engine::Ref<engine::Camera> _camToFollow;

    void SetCamera(engine::Camera* cam);
    engine::Camera* GetCam() const { return _camToFollow.get(); }
    void PropegateFollowPoint(engine::Transform* followPoint);
    void Open();
    void ShowWarning();
    void HideWarning();
    void OnPortalStateChange();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine StartAnimation();
    // Reset in OnDestroy, because the handler captures this and must not outlive the object.
    engine::Connection stateChange_;
};

}  // namespace zelto
