/*
 * Runs the guide dot as a small state machine fed by scan commands, scan events and named timers.
 * ShowDot resets it to INIT in front of the camera, and StartDot then starts either the endless
 * simulation swing or the one-second CheckScreen timer. The first scan result or progress step
 * moves it to MOVING. From then on CheckScreen decides when the user has found the dot and
 * TriggerMove swings the pivot onward. StopDot undoes the timers and swings of both modes.
 */
#include "ar/FollowDot.h"

#include "ar/Travlox.h"
#include "core/App.h"
#include "core/UIController.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "multiuser/MPConnectedView.h"
#include "placement/ObjectManipulationController.h"
#include "platform/Haptics.h"
#include "ui/CanvasScaler.h"

#include <algorithm>
#include <memory>
#include <string>

namespace zelto {
namespace {

void NotifyImage(CGIMAGES image) {
    App::instance().Notify(BUTTONENUM::YELLOWDOT_UI, {image});
}

std::string Format(glm::vec2 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

}  // namespace

std::function<void()> FollowDot::ResolveMethod(std::string_view name) {
    // Invoke and InvokeRepeating find methods by these strings, so a renamed method needs its
    // entry and its timer calls changed together.
    static const engine::MethodTable<FollowDot> table{
        {"CheckScreen", &FollowDot::CheckScreen},
        {"UpdateDot", &FollowDot::UpdateDot},
        {"SimCheck", &FollowDot::SimCheck},
    };
    return table.Bind(this, name);
}

void FollowDot::Start() {
    // Half the canvas size, as arrow positions are measured from the canvas centre: 1920 by 1080
    // gives (960, 540). Without a scaler it stays zero.
    if (auto* ui = UIController::instance; ui && ui->CanvasScaler())
        refResolution = ui->CanvasScaler()->referenceResolution / 2.f;
    ShowPivot(false);
    NotifyImage(CGIMAGES::NONE);
    connections_ += ScanningController::OnStartStopScanning.Subscribe([this](START_SCAN_STEPS s) { OnCommand(s); });
    connections_ += ScanningController::OnScanStatusChange.Subscribe([this](SCANNINGSTATE s) { OnScanStatus(s); });
    connections_ += ScanningController::OnAdvanceScanProgress.Subscribe([this](float p) { OnProgress(p); });
    connections_ += MPConnectedView::OnEndRelocalization.Subscribe([this] { StopDot(); });
}

void FollowDot::LateUpdate() {
    if (lockedToCenter) FollowCamera();
}

void FollowDot::OnCommand(START_SCAN_STEPS step) {
    engine::PlatformLog::Log("=== Dot " + std::string(NameOf(step)));
    switch (step) {
        case START_SCAN_STEPS::SHOW:
            ShowDot(false);
            break;
        case START_SCAN_STEPS::START:
            StartDot();
            break;
        case START_SCAN_STEPS::SHOW_SIM:
            ShowDot(true);
            break;
        case START_SCAN_STEPS::STOP:
            StopDot();
            break;
        case START_SCAN_STEPS::SHOW_DOT:
            ShowSphere(true);
            break;
        case START_SCAN_STEPS::HIDE_DOT:
            ShowSphere(false);
            break;
    }
}

void FollowDot::ShowDot(bool simulation) {
    AddYRotation::Reset();
    ShowSphere(true);
    currentRange = {0, 0};
    lockedToCenter = true;
    isSimulation = simulation;
    countError = 0;
    startLeftPosition = 0;
    // Draws of 51 to 99 start to the right, 49 in 100; after that each swing flips the side.
    isRightDirection = std::uniform_int_distribution<int>(0, 99)(random_) > 50;
    ShowPivot(true);
    goPreviousGoodPlace = false;
    state = DOTSTATE::INIT;
    ResetPosition();
    App::instance().Notify(BUTTONENUM::YELLOWDOT_UI_RESET);
    NotifyImage(CGIMAGES::CIRCLE);
}

// Zeroing the pivot's angles puts the dot straight ahead again, wherever the last swing left it.
void FollowDot::ResetPosition() {
    cameraOffset = 0;
    FollowCamera();
    if (dotObj) dotObj->SetLocalEulerAngles({0, 0, 0});
    Bounce();
}

void FollowDot::FollowCamera() {
    auto* camera = ARCamera();
    if (!camera) return;
    auto& cam = camera->transform();
    transform().SetPosition(cam.position() + cam.forward() + cam.up() * cameraOffset);
    transform().SetRotation(cam.rotation());
}

void FollowDot::Bounce() {
    if (!dotSphere) return;
    // The tweens run on after this call, so they hold the sphere by Ref and check it before use.
    // Their target is the sphere's object, not the pivot's, so the kill in TriggerMove leaves a
    // bounce started just before it running.
    engine::Ref<engine::Transform> sphere = dotSphere;
    auto scaleTo = [sphere](float to, double time) {
        glm::vec3 from = sphere->localScale();
        return engine::Tweens::Vector3(
                   [sphere](glm::vec3 s) {
                       if (sphere) sphere->SetLocalScale(s);
                   },
                   from, glm::vec3(to), time)
            .SetTarget(sphere->gameObject())
            .SetEase(engine::Ease::InOutBounce);
    };
    scaleTo(0.4f, 0.3).OnComplete([sphere, scaleTo] {
        if (!sphere) return;
        // scaleTo reads the current scale when called, so this shrink starts from the size the
        // growth reached.
        scaleTo(0.25f, 0.1);
        platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
    });
}

void FollowDot::StartDot() {
    if (isSimulation) {
        Invoke("SimCheck", 1);
    } else {
        lockedUntilOnScreen = false;
        isAnimating = false;
        // Starting at 3 shortens the first wait: CheckScreen acts when the count reaches 7, so
        // after four counted checks instead of seven.
        countWaiting = 3;
        InvokeRepeating("CheckScreen", 1, 1);
        goPreviousGoodPlace = false;
        // Gives a return to the good spot a usable yaw even if CheckScreen never records a better
        // one.
        if (auto* camera = ARCamera()) detectedGoodSpot = camera->transform().eulerAngles().y;
        ScanningController::CanProgressAdvScanning = true;
    }
    isStarted = true;
    InvokeRepeating("UpdateDot", 3, 0.5);
}

void FollowDot::StopDot() {
    lockedToCenter = false;
    // A killed swing does not reach its end, where the flag is normally cleared.
    isAnimating = false;
    CancelInvoke("CheckScreen");
    CancelInvoke("UpdateDot");
    // A simulation swing re-arms itself when it ends; killing its tween ends the chain.
    CancelInvoke("SimCheck");
    // The simulation swing is targeted at this object and the TriggerMove swing at the pivot, so
    // both need killing.
    engine::Tweens::Kill(gameObject());
    if (dotObj) engine::Tweens::Kill(dotObj->gameObject());
    ShowPivot(false);
    state = DOTSTATE::NONE;
    isStarted = false;
}

void FollowDot::OnScanStatus(SCANNINGSTATE status) {
    // Leaving INIT below makes this a one-time start for each ShowDot; later SCANNED reports are
    // ignored.
    if (status != SCANNINGSTATE::SCANNED || !isStarted || isSimulation || state != DOTSTATE::INIT) return;
    state = DOTSTATE::MOVING;
    goPreviousGoodPlace = false;
    ResetPosition();
    TriggerMove(false);
}

// Takes the dot out of INIT without swinging it. The scan is then held until CheckScreen finds the
// user facing the dot, and that check starts the swing. Further progress reports return at the
// first line while the lock is set.
void FollowDot::OnProgress(float) {
    if (lockedUntilOnScreen) return;
    if (state == DOTSTATE::INIT) {
        state = DOTSTATE::MOVING;
        ResetPosition();
    } else if (state != DOTSTATE::MOVING) {
        return;
    }
    lockedUntilOnScreen = true;
    ScanningController::CanProgressAdvScanning = false;
}

void FollowDot::TriggerMove(bool followNext) {
    if (!dotObj) return;
    engine::Tweens::Kill(dotObj->gameObject());
    glm::vec3 a = dotObj->localEulerAngles();
    countWaiting = 0;
    // Becomes a tilt of 10 to 20 degrees about x, as 10 is added in the tween's target.
    float r = Random(0, 10);
    float yaw = 0;
    double time = 0;
    bool world = false;
    // The good spot was read from the camera's world angles, so it is applied as a world rotation,
    // while the ordinary step is relative to the pivot's local yaw. The flag is spent here, so the
    // return happens once; the tween keeps its own copy in world.
    if (goPreviousGoodPlace) {
        yaw = detectedGoodSpot;
        time = 7;
        world = true;
        goPreviousGoodPlace = false;
    } else {
        // After a reset, with followNext set and the first side right, yaw 0 goes to 25, then back
        // by 40 to -15, then on by 40 to 25. Without followNext each step is 20 degrees wider.
        float step = static_cast<float>((followNext ? 0 : 20) + AddYRotation::AddY());
        yaw = isRightDirection ? a.y + step : a.y - step;
        time = 5;
    }
    isRightDirection = !isRightDirection;

    engine::Ref<engine::Transform> pivot = dotObj;
    engine::Ref<FollowDot> self(this);
    engine::Tweens::Vector3(
        [pivot, world](glm::vec3 e) {
            if (!pivot) return;
            world ? pivot->SetEulerAngles(e) : pivot->SetLocalEulerAngles(e);
        },
        a, {r + 10, yaw, a.z}, time)
        .SetTarget(dotObj->gameObject())
        .SetEase(engine::Ease::InOutQuad)
        .OnStart([self] {
            if (self) self->isAnimating = true;
        })
        .OnComplete([self] {
            if (self) self->isAnimating = false;
        });
}

void FollowDot::CheckScreen() {
    auto* ar = Travlox::Instance;
    auto* camera = ARCamera();
    if (!ar || !camera || !dotObj) return;
    ShowPivot(true);
    // Until tracking works the dot stays glued to the camera. Releasing it leaves it standing in
    // the world, so that the user can turn away from it and back.
    if (lockedToCenter) {
        if (!ar->IsTrackingOrRelocalizing()) return;
        lockedToCenter = false;
    }
    auto* scan = ScanningController::instance;
    if (ar->API != Travlox::ARAPI::ARCore && ar->GetWorldMappingStatus() == platform::ARWorldMappingStatus::Mapped &&
        scan && scan->PointCount() > 10)
        detectedGoodSpot = camera->transform().eulerAngles().y;

    // The cosine of the angle between the view and the pivot's direction; the 0.93 below allows
    // about 21 degrees either way.
    float d = glm::dot(camera->transform().forward(), dotObj->forward());
    if (lockedUntilOnScreen) {
        // A dot that merely sweeps past the view must not count as found.
        if (isAnimating) {
            countWaiting = 0;
            return;
        }
        auto* manipulation = ObjectManipulationController::instance;
        // Facing the dot is not enough: a plane point and the light limit must hold in the same
        // check. Otherwise the waiting count below goes on.
        if (d > 0.93f && manipulation && manipulation->FindPointOnARKITPlane(999, -1, -1) &&
            ar->SkyIntensity() < 2.1f) {
            countError = 0;
            countWaiting = 0;
            Bounce();
            lockedUntilOnScreen = false;
            ScanningController::CanProgressAdvScanning = true;
            TriggerMove(true);
        }
    }
    if (isAnimating) {
        countWaiting = 0;
        return;
    }
    // Passes on the seventh check with the dot at rest, about seven seconds, since each moving
    // check resets the count.
    if (++countWaiting <= 6) return;
    countWaiting = 0;
    lockedUntilOnScreen = true;
    // The fourth timeout with no find in between is the one that counts. If mapping is then
    // Limited, the flag set here makes the TriggerMove below return to the good spot.
    if (++countError > 3) {
        countError = 0;
        if (ar->GetWorldMappingStatus() == platform::ARWorldMappingStatus::Limited) {
            goPreviousGoodPlace = true;
            engine::PlatformLog::Error("== FT Reset required");
        }
    }
    TriggerMove(false);
}

void FollowDot::UpdateDot() {
    auto* camera = ARCamera();
    if (!camera || !dotSphere) return;
    glm::vec3 s = camera->WorldToScreenPoint(dotSphere->position());
    float height = static_cast<float>(camera->pixelHeight());
    // Offset from the middle of the screen, -0.5 to 0.5. At three quarters of the height v is
    // 0.25, and with refResolution.y at 540 the arrow sits at 135.
    float v = std::clamp(height > 0 ? s.y / height : 0.f, 0.f, 1.f) - 0.5f;
    if (s.x < 25) {
        App::instance().Notify(BUTTONENUM::YELLOWDOT_ARROW_POSITION,
                               {glm::vec3(-refResolution.x, v * refResolution.y, s.z), glm::vec3(0, 0, 180)});
    } else if (s.x > static_cast<float>(engine::Screen::width) - 25) {
        App::instance().Notify(BUTTONENUM::YELLOWDOT_ARROW_POSITION,
                               {glm::vec3(refResolution.x, v * refResolution.y, s.z), glm::vec3(0, 0, 0)});
    } else {
        NotifyImage(CGIMAGES::CIRCLE);
    }
}

void FollowDot::SimCheck() {
    ShowPivot(true);
    glm::vec2 target{Random(-0.3f, 0.3f), 8 + Random(0, 2)};
    engine::PlatformLog::Log("=== SimCheck " + Format(target));
    isRightDirection = !isRightDirection;

    // Keeps a single swing chain alive if one is already running.
    engine::Tweens::Kill(gameObject());
    engine::Ref<FollowDot> self(this);
    engine::Tweens::Float(
        [self, target](float f) {
            if (!self) return;
            // The first swing runs from 0, the centre, and later ones from -1. As the side flips
            // with each call, -1 on the new side is the same angle as 1 on the old one, so the
            // swings join without a jump.
            self->startLeftPosition = -1;
            glm::vec2 c = self->currentRange;
            if (self->dotObj)
                self->dotObj->SetLocalEulerAngles({c.x * f * f, (self->isRightDirection ? c.y : -c.y) * f, 0});
            // The range closes a tenth of the gap at each tween step, so the swing widens
            // gradually: towards 9 it goes 0, 0.9, 1.71.
            self->currentRange = c + (target - c) * 0.1f;
        },
        startLeftPosition, 1, 3.5)
        .SetTarget(gameObject())
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([self] {
            if (self) self->SimCheck();
        });
}

void FollowDot::ShowSphere(bool show) {
    if (dotSphere) dotSphere->gameObject().SetActive(show);
}

void FollowDot::ShowPivot(bool show) {
    if (dotObj) dotObj->gameObject().SetActive(show);
}

// Draws from the generator that Seed fixes, so an added or reordered draw changes the later values
// of a seeded run.
float FollowDot::Random(float min, float max) {
    return std::uniform_real_distribution<float>(min, max)(random_);
}

// Null until Travlox has an instance with a camera; callers check and skip their work.
engine::Camera* FollowDot::ARCamera() const {
    return Travlox::Instance ? Travlox::Instance->Camera : nullptr;
}

}  // namespace zelto
