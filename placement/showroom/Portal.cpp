/*
 * Runs the showroom from closed box to open doorway. Awake hands the camera to the parts that
 * follow it and ties the lamps to the switcher; Open then lands the floating box and, half a
 * second later, triggers the box animation. From there the named hooks take over, bound through
 * ResolveMethod, until DoorClosed swaps the objects and raises OnPortalReady. Later on, a BROKEN
 * room state is passed to the switcher as an exit.
 */
#include "placement/showroom/Portal.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "placement/showroom/Lamp.h"
#include "placement/showroom/PortalSwitcher.h"
#include "placement/showroom/ShowroomCommon.h"

#include <algorithm>
#include <cmath>

namespace zelto {

// ---- Portal ----

void Portal::Awake() {
    if (!_camToFollow) SetCamera(showroom::MainCamera(gameObject().scene()));
    for (auto& lamp : _lamps)
        if (lamp) lamp->SetPortalSwitcher(_portalSwitch.get());
    HideWarning();
    if (_roomCollider) stateChange_ = _roomCollider->OnStateChange.Subscribe([this] { OnPortalStateChange(); });
}

void Portal::OnDestroy() {
    stateChange_.reset();
}

void Portal::SetCamera(engine::Camera* cam) {
    _camToFollow = cam;
    // A null camera clears the follow point too, and a lamp still checking its zone then goes
    // dark, since Lamp::Update needs a point to test.
    PropegateFollowPoint(cam ? &cam->transform() : nullptr);
    if (_roomCollider) _roomCollider->SetCamera(cam);
}

void Portal::PropegateFollowPoint(engine::Transform* followPoint) {
    for (auto* behaviour : GetComponentsInChildren<engine::Behaviour>())
        if (auto* follower = dynamic_cast<INeedCameraFollowPoint*>(behaviour)) follower->SetFollowPoint(followPoint);
}

void Portal::Open() {
    if (_floatingIdle) _floatingIdle->StopFloating();
    StartCoroutine(StartAnimation());
}

engine::Routine Portal::StartAnimation() {
    // Matches the landing in Floating: at its default rate of 2 per second the ratio falls from 1
    // to 0 in 0.5 s. Change one without the other and the box opens before it lands, or sits
    // waiting.
    co_await engine::WaitForSeconds(0.5);
    if (_animation) _animation->StartAnimation();
}

void Portal::ShowWarning() {
    if (showWarning && _warning) _warning->SetActive(true);
}

void Portal::HideWarning() {
    if (showWarning && _warning) _warning->SetActive(false);
}

void Portal::OnPortalStateChange() {
    // UNSTABLE has no effect here; only BROKEN ends the visit, and ExitPortal ignores the call
    // when the visitor is already outside.
    if (_roomCollider && _roomCollider->GetState() == RoomCollider::RoomState::BROKEN && _portalSwitch)
        _portalSwitch->ExitPortal();
}

// ---- The box's hooks ----

void QuorlinAnimationUpdater::StartAnimation() {
    engine::PlatformLog::Log("Starting animation");
    if (music) music->Play();
    if (boxAnimator) boxAnimator->SetTrigger("OpenBox");
}

void QuorlinAnimationUpdater::ShowDoors() {
    engine::PlatformLog::Log("showing");
    showroom::SetActive(doorLeft, true);
    showroom::SetActive(doorRight, true);
}

void QuorlinAnimationUpdater::PlayDoorSlamSound() {
    if (doorSlam) doorSlam->Play();
}

void QuorlinAnimationUpdater::DoorClosed() {
    engine::PlatformLog::Log("Prep portal");
    // The objects are swapped before the event, so its listeners find the doorway's parts already
    // switched.
    showroom::SetActive(portalObjectsToShow, true);
    showroom::SetActive(portalObjectsToHide, false);
    OnPortalReady();
}

std::function<void()> QuorlinAnimationUpdater::ResolveMethod(std::string_view name) {
    // Built once and shared by all instances; Bind supplies the object. Callers know the methods
    // by these strings, so a renamed method must keep its string.
    static const engine::MethodTable<QuorlinAnimationUpdater> table{
        {"StartAnimation", &QuorlinAnimationUpdater::StartAnimation},
        {"ShowDoors", &QuorlinAnimationUpdater::ShowDoors},
        {"PlayDoorSlamSound", &QuorlinAnimationUpdater::PlayDoorSlamSound},
        {"DoorClosed", &QuorlinAnimationUpdater::DoorClosed}};
    return table.Bind(this, name);
}

void FlatpackAnimation::BoxOpenedEnoughForFlatPackAssembly() {
    engine::PlatformLog::Log("PackOpen");
    if (portalAnimator) portalAnimator->SetTrigger("StartAnimation");
}

std::function<void()> FlatpackAnimation::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<FlatpackAnimation> table{
        {"BoxOpenedEnoughForFlatPackAssembly", &FlatpackAnimation::BoxOpenedEnoughForFlatPackAssembly}};
    return table.Bind(this, name);
}

std::function<void()> FlatpackSounds::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<FlatpackSounds> table{{"BoxFold1", &FlatpackSounds::BoxFold1},
                                                           {"BoxFold2", &FlatpackSounds::BoxFold2},
                                                           {"BoxFold3", &FlatpackSounds::BoxFold3},
                                                           {"Chimes", &FlatpackSounds::Chimes}};
    return table.Bind(this, name);
}

void PortalGrounder::Update() {
    transform().SetLocalPosition(StaticPosition);
}

// ---- Floating ----

void Floating::Start() {
    _startPosition = transform().localPosition();
    const engine::Transform* parent = transform().parent();
    // The x position sets the starting phase, so boxes side by side bob out of step: x = 2 starts
    // at 0.6.
    _time = (parent ? parent->position().x : transform().position().x) * 0.3f;
}

void Floating::StopFloating() {
    _isFloating = false;
    _animationRatio = 1;
}

void Floating::BoxHitsGround() {
    if (groundHitSound) groundHitSound->Play();
}

void Floating::Update() {
    if (_animationRatio < 0 || _reachedPosition) return;
    const float dt = static_cast<float>(engine::Time::deltaTime());
    _time += dt * speed;
    float v = floatingCurve.Evaluate(std::fmod(_time, 1.f));
    // Read before the ratio is lowered, so the frame in which the ratio reaches 0 still uses the
    // previous offset and the box settles one frame later.
    const float w = _exitCurve.Evaluate(_animationRatio);
    if (!_isFloating) {
        _animationRatio = std::clamp(_animationRatio - _animationTime * dt, 0.f, 1.f);
        // Freezes the bob at its last value, so the box sinks from where it was: at 0.8 with
        // amount 1 and the linear exit curve, a ratio of 0.5 puts it 0.4 above the start.
        v = _lastRatio;
        if (_animationRatio == 0 && !_soundPlayed) {
            BoxHitsGround();
            _soundPlayed = true;
        }
    }
    transform().SetLocalPosition(_startPosition + glm::vec3(0, v * amount, 0) * w);
    // Waiting for _soundPlayed keeps a low point of the ordinary bob from counting as the landing.
    if (transform().localPosition().y < 0.01f && _soundPlayed) {
        engine::PlatformLog::Log("FINALPOS");
        glm::vec3 p = transform().localPosition();
        transform().SetLocalPosition({p.x, 0, p.z});
        _reachedPosition = true;
    }
    _lastRatio = v;
}

std::function<void()> Floating::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<Floating> table{{"StartFloating", &Floating::StartFloating},
                                                     {"StopFloating", &Floating::StopFloating},
                                                     {"BoxHitsGround", &Floating::BoxHitsGround}};
    return table.Bind(this, name);
}

}  // namespace zelto
