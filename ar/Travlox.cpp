/*
 * Wraps the platform's AR service for the rest of the app. Awake builds the camera and point cloud
 * from templates, and StartSession configures the service before enabling it. From then on Update
 * advances the service, copies its camera and anchor poses into the scene, and then raises the
 * events. Tracking state, planes and hit tests are read from the service on request, and they give
 * an empty or failed answer while the session is not enabled.
 */
#include "ar/Travlox.h"

#include "ar/PointCloudEmitter.h"
#include "core/Debug.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace zelto {

using platform::ARSessionStatus;
using platform::ARTrackingFailureReason;

void Travlox::Awake() {
    Instance = this;
    API = ARAPI::ARCore;
    ios_ = false;
    engine::Application::targetFrameRate = 60;

    // The camera manager goes to the top of the scene, while the point cloud and plane templates
    // are copied under this object.
    if (ARCoreCameraManagerTemplate) cameraManager_ = Instantiate(*ARCoreCameraManagerTemplate, nullptr);
    engine::GameObject* pointCloud = nullptr;
    if (ARCorePointCloudTemplate) pointCloud = Instantiate(*ARCorePointCloudTemplate, &transform());
    if (ARCorePlaneVisualizationTemplate) Instantiate(*ARCorePlaneVisualizationTemplate, &transform());

    // The freshly made copies are searched first; a camera or emitter already below this object is
    // the fallback.
    if (cameraManager_) Camera = cameraManager_->GetComponentInChildren<engine::Camera>(true);
    if (!Camera) Camera = GetComponentInChildren<engine::Camera>(true);
    if (pointCloud) PointCloudParticleSystem = pointCloud->GetComponentInChildren<PointCloudEmitter>(true);
    if (!PointCloudParticleSystem) PointCloudParticleSystem = GetComponentInChildren<PointCloudEmitter>(true);

    // Taken once, so the textures from GetBackgroundTexture2D keep this size.
    captureSize_ = {engine::Screen::width, engine::Screen::height};
    // Has to come last, because StartSession switches on the camera found above.
    if (startOnAwake) StartSession();
}

void Travlox::OnDestroy() {
    // Tested so that an older object, destroyed late, doesn't clear the entry of a newer one.
    if (Instance == this) Instance = nullptr;
}

// An active copy of a template (an inactive scene object).
engine::GameObject* Travlox::Instantiate(engine::GameObject& source, engine::Transform* parent) {
    engine::GameObject& copy = engine::Instantiate(source, parent);
    copy.SetActive(true);
    return &copy;
}

void Travlox::StartSession() {
    if (sessionStarted_) {
        engine::PlatformLog::Warning("Attempting to start already-started AR session!", this);
        return;
    }
    // Two flags with different jobs: this one makes the start happen once and lets RestartAR
    // through, while sessionEnabled_ is what the tracking queries look at.
    sessionStarted_ = true;
    SetConfig();
    sessionEnabled_ = true;
    if (Service) Service->Enable();
    if (Camera) Camera->gameObject().SetActive(true);
    ARSessionStartedEvent.Raise();
}

void Travlox::SetConfig() {
    if (configApplied_) return;
    if (!config) {
        engine::PlatformLog::Error("No config file selected in Travlox!", this);
        return;
    }
    platform::ARSessionConfig session;
    // Anything but None looks for both orientations; GetPlanes later passes on only the
    // upward-facing horizontal ones.
    session.planeFinding = config->planeDetection == ARPlaneDetection::None
                               ? platform::ARPlaneFindingMode::Disabled
                               : platform::ARPlaneFindingMode::HorizontalAndVertical;
    session.lightEstimation = config->enableLightEstimation;
    session.matchCameraFrameRate = false;
    if (Service) Service->SetConfig(session);
    // Set only once a config was there, so a call that found none can be repeated.
    configApplied_ = true;
}

// Enables the session again without touching the planes, the anchor or the configuration. It does
// nothing before StartSession, and its argument has no effect.
void Travlox::RestartAR(bool) {
    if (!sessionStarted_) return;
    sessionEnabled_ = true;
    if (Service) Service->Enable();
}

void Travlox::Update() {
    // The service goes first, so the poses, events and light below all belong to the new frame.
    // The camera and anchor are moved before the events, so listeners find them in place.
    if (Service) Service->Update(engine::Time::deltaTime());
    CopyCamera();

    ARFrameUpdatedEvent.Raise();
    // The state is compared only while someone listens. If tracking began before the first
    // subscription, lastTrackingState_ still holds the older value and the new listener is told on
    // the next Update.
    if (!ARSessionTrackingChangedEvent.empty()) {
        TrackingState now = GetTrackingState();
        if (now != lastTrackingState_) {
            ARSessionTrackingChangedEvent.Raise();
            // Asked again, since a handler may itself have changed the session; storing the
            // earlier value would then raise the event once more.
            lastTrackingState_ = GetTrackingState();
        }
    }
    ARAnchorUpdatedEvent.Raise();
    UpdateLightEstimate();
}

void Travlox::CopyCamera() {
    if (!Service) return;
    platform::ARCameraFrame frame = Service->camera();
    if (Camera) {
        Camera->transform().SetPosition(frame.pose.position);
        Camera->transform().SetRotation(frame.pose.rotation);
        Camera->fieldOfView = frame.verticalFieldOfView;
    }
    // The service may correct an anchor's pose over time, and what HitTest parented to this object
    // moves with it. If the service no longer knows the anchor, the last pose stays.
    if (anchorObject_ && anchorId_) {
        if (auto anchor = Service->GetAnchor(anchorId_)) {
            anchorObject_->transform().SetPosition(anchor->pose.position);
            anchorObject_->transform().SetRotation(anchor->pose.rotation);
        }
    }
}

Travlox::TrackingState Travlox::MapStatus(ARSessionStatus status) {
    switch (status) {
        case ARSessionStatus::None:
        case ARSessionStatus::Initializing:
            return TrackingState::NotInitialized;
        case ARSessionStatus::Tracking:
            return TrackingState::ConnectedWithTracking;
        // Both kinds of loss share one general value here; GetTrackingState puts a more exact
        // reason in its place where it can.
        case ARSessionStatus::LostTracking:
        case ARSessionStatus::NotTracking:
            return TrackingState::ConnectedWithoutTracking_Misc;
        case ARSessionStatus::FatalError:
            return TrackingState::FailedToConnect_Misc;
        case ARSessionStatus::ServiceAppNotAvailable:
        case ARSessionStatus::CameraPermissionNotGranted:
            return TrackingState::FailedToConnect_PermissionRejected;
        case ARSessionStatus::ConfigurationNotSupported:
            return TrackingState::FailedToConnect_InvalidConfiguration;
    }
    // Reached only by a status outside the cases above, which counts as tracking.
    return TrackingState::ConnectedWithTracking;
}

std::string_view Travlox::NameOf(TrackingState state) {
    // Indexed by the enum's value, so the order must follow TrackingState. A value past the end
    // gives an empty name.
    static constexpr std::string_view names[] = {"NotInitialized",
                                                 "ConnectedWithTracking",
                                                 "ConnectedWithoutTracking_ExcessiveMotion",
                                                 "ConnectedWithoutTracking_NotEnoughFeatures",
                                                 "ConnectedWithoutTracking_Misc",
                                                 "FailedToConnect_InvalidConfiguration",
                                                 "FailedToConnect_PermissionRejected",
                                                 "FailedToConnect_Misc",
                                                 "Relocalizing"};
    auto i = static_cast<size_t>(state);
    return i < std::size(names) ? names[i] : std::string_view();
}

Travlox::TrackingState Travlox::GetTrackingState() const {
    // A disabled session or a missing service gives NotInitialized. Any other answer therefore
    // means that Service is set, which GetPlanes relies on.
    if (!sessionEnabled_ || !Service) return TrackingState::NotInitialized;
    TrackingState state = MapStatus(Service->status());
    if (state != TrackingState::ConnectedWithoutTracking_Misc) return state;
    switch (Service->trackingFailureReason()) {
        case ARTrackingFailureReason::ExcessiveMotion:
            return TrackingState::ConnectedWithoutTracking_ExcessiveMotion;
        case ARTrackingFailureReason::InsufficientFeatures:
            return TrackingState::ConnectedWithoutTracking_NotEnoughFeatures;
        // Other reasons stay under the general value, too little light among them; TooDark picks
        // that one out.
        default:
            return state;
    }
}

bool Travlox::TooDark() const {
    return sessionEnabled_ && Service && GetTrackingState() == TrackingState::ConnectedWithoutTracking_Misc &&
           Service->trackingFailureReason() == ARTrackingFailureReason::InsufficientLight;
}

// True only with a service present, so the hit tests can use Service after this check alone.
bool Travlox::Tracking() const {
    return Service && sessionEnabled_ && Service->status() == ARSessionStatus::Tracking;
}

float Travlox::SkyIntensityOf(float pixelIntensity) {
    // The curve's constants are single-precision values as the lighting was tuned with, not 6.4 and 1/7.
    static const float kScale = std::bit_cast<float>(0x40CCCCC9u);
    static const float kSlope = std::bit_cast<float>(0x3E124928u);
    float x = pixelIntensity / 0.18f;
    // The two branches meet at x = 1: the straight part gives 0.8, and with a scale near 6.4 and a
    // slope near 1/7 the curve gives 6.4 * (1 - 7/8), also 0.8. Above that it flattens towards
    // 6.4.
    float y = x < 1 ? 0.8f * x : kScale * (1 - 1 / (kSlope * x + 1));
    // Dims the darker half further: p is 1 from y = 1 upwards and falls to 0.05 at y = 0. An
    // intensity of 0.18 gives y = 0.8, p of about 0.55 and a result of about 0.22. With y at 0.07
    // or below the result is zero.
    float p = std::pow(0.05f, std::clamp(1 - y, 0.f, 1.f));
    return std::max(y - 0.07f, 0.f) * 0.55f * p;
}

void Travlox::UpdateLightEstimate() {
    if (!Service) return;
    platform::ARLightEstimate light = Service->lightEstimate();
    // Without a valid estimate the last intensity and temperature stay in force, so the lighting
    // doesn't jump.
    if (!light.valid) return;
    skyIntensity_ = SkyIntensityOf(light.pixelIntensity);
    skyTemperature_ = light.colorTemperature;
}

std::vector<Travlox::ARPlane> Travlox::GetPlanes() const {
    std::vector<ARPlane> out;
    if (GetTrackingState() != TrackingState::ConnectedWithTracking) return out;
    for (const auto& plane : Service->planes()) {
        // A plane can be in the service's list without being tracked at the moment; its pose would
        // then be out of date.
        if (plane.trackingState != platform::ARTrackingState::Tracking) continue;
        if (plane.type != platform::ARPlaneType::HorizontalUpwardFacing) continue;
        out.push_back({plane.centerPose.rotation, plane.centerPose.position, std::string()});
    }
    return out;
}

std::vector<glm::vec3> Travlox::GetPointCloudData() const {
    std::vector<glm::vec3> out;
    if (!IsTrackingOrRelocalizing()) return out;
    for (const auto& p : Service->pointCloud()) out.emplace_back(p.x, p.y, p.z);
    return out;
}

platform::ARHitFlags Travlox::ToServiceFlag(HitFilterType filter) {
    switch (filter) {
        case HitFilterType::FeaturePoint:
            return platform::ARHitFlags::FeaturePoint;
        case HitFilterType::InfinitePlane:
            return platform::ARHitFlags::PlaneWithinInfinity;
        case HitFilterType::BoundPlane:
            return platform::ARHitFlags::PlaneWithinBounds;
    }
    // Reached only by a value outside the enum, which is logged and then treated as a bounded
    // plane.
    engine::PlatformLog::Error("Hit filter " + std::to_string(static_cast<int64_t>(filter)) + " not recognised!");
    return platform::ARHitFlags::PlaneWithinBounds;
}

bool Travlox::HitTestPoint(glm::vec2 screenPoint, glm::vec3& resultPoint, HitFilterType filter) const {
    // Cleared before anything can fail, so a miss leaves zero and not the caller's old point.
    resultPoint = glm::vec3(0.f);
    if (!Tracking()) return false;
    auto hits = Service->Raycast(screenPoint, ToServiceFlag(filter));
    if (hits.empty()) return false;
    resultPoint = hits.front().pose.position;
    return true;
}

bool Travlox::HitTestDistanceFromCamera(glm::vec3& resultPoint, HitFilterType filter) const {
    resultPoint = glm::vec3(0.f);
    if (!Tracking()) return false;
    platform::ARCameraFrame frame = Service->camera();
    // Measured from the camera: from the world's origin the ray would miss the floor in front of the user.
    glm::vec3 origin = frame.pose.position + 2.f * glm::normalize(frame.pose.forward()) + glm::vec3(0, 10, 0);
    // The ray starts two units ahead of the camera and ten above, and points straight down. From a
    // camera at (0, 1.5, 0) looking level along -z it starts at (0, 11.5, -2), so it finds what
    // lies in front of the user even when the screen centre hits nothing.
    auto hits =
        Service->Raycast(origin, glm::vec3(0, -1, 0), std::numeric_limits<float>::infinity(), ToServiceFlag(filter));
    if (hits.empty()) return false;
    resultPoint = hits.front().pose.position;
    return true;
}

bool Travlox::HitTest(glm::vec2 screenPoint, engine::Transform& hit, HitFilterType filter) {
    if (!Tracking()) return false;
    auto hits = Service->Raycast(screenPoint, ToServiceFlag(filter));
    // Nothing has been changed up to here, so a miss leaves the earlier anchor and the object's
    // placement as they were.
    if (hits.empty()) return false;
    const platform::ARHit& first = hits.front();

    if (anchorObject_) {
        engine::Scene& scene = anchorObject_->scene();
        anchorObject_->transform().SetParent(nullptr);
        scene.Destroy(*anchorObject_);
        anchorObject_.reset();
    }
    // An id of 0 means no anchor. If creating one fails, the id stays 0, CopyCamera skips the new
    // object and it remains at the pose of the hit.
    if (anchorId_) Service->RemoveAnchor(anchorId_);
    anchorId_ = 0;
    if (auto anchor = Service->CreateAnchor(first.trackable, first.pose)) anchorId_ = *anchor;
    auto& anchorObject = gameObject().scene().CreateGameObject("ARAnchor");
    anchorObject.transform().SetPosition(first.pose.position);
    anchorObject.transform().SetRotation(first.pose.rotation);
    anchorObject_ = &anchorObject;
    // Raised while the caller's object is still where it was; it is moved and parented below.
    ARAnchorAddedEvent.Raise();

    hit.SetPosition(first.pose.position);
    hit.SetRotation(first.pose.rotation);
    if (Camera) hit.LookAt(Camera->transform().position());
    glm::vec3 euler = hit.eulerAngles();
    // LookAt may also tip the object up or down towards the camera. Clearing the x angle keeps the
    // turn and removes the tilt.
    hit.SetEulerAngles({0, euler.y, euler.z});
    // Comes after the pose is set; from here on the object follows the anchor's corrections.
    hit.SetParent(&anchorObject.transform());
    return true;
}

void Travlox::CheckSupport(std::function<void(SupportedState)> callback) {
    // There is one slot, so a newer call replaces the callback of one still waiting.
    supportCallback_ = std::move(callback);
    if (!Service) return;
    // The service may answer after this object is gone, so both steps check the Ref before using
    // it.
    engine::Ref<Travlox> self(this);
    auto finish = [self](SupportedState state) {
        if (!self) return;
        // Stored before the callback runs, so the callback can already read the new state.
        self->isSupported_ = state;
        if (self->supportCallback_) self->supportCallback_(state);
    };
    Service->CheckAvailability([self, finish](platform::ARAvailability answer) {
        if (!self) return;
        switch (answer) {
            case platform::ARAvailability::SupportedNotInstalled:
            case platform::ARAvailability::SupportedVersionTooOld:
                // The question stays open while the installation is asked for, and the callback
                // runs only when that ends: success gives Supported, anything else
                // SupportedButSoftwareNotInstalled.
                self->isSupported_ = SupportedState::NotChecked;
                self->Service->RequestInstall(true, [finish](platform::ARInstallStatus status) {
                    finish(status == platform::ARInstallStatus::Success
                               ? SupportedState::Supported
                               : SupportedState::SupportedButSoftwareNotInstalled);
                });
                return;
            case platform::ARAvailability::SupportedInstalled:
                finish(SupportedState::Supported);
                return;
            default:
                finish(SupportedState::NotSupported);
        }
    });
}

std::unique_ptr<engine::Texture2D> Travlox::GetBackgroundTexture2D() const {
    auto texture = std::make_unique<engine::Texture2D>(captureSize_.x, captureSize_.y);
    // Starts as opaque black, so without a service or a usable image the caller still gets a
    // texture of the expected size.
    texture->Fill({0, 0, 0, 255});
    if (!Service) return texture;
    platform::ARCameraImage image = Service->CameraImage();
    // The picture is cropped, not scaled. With a capture size of 1080 by 1920 and an image of 640
    // by 480, only the 640 by 480 corner from (0, 0) is filled and the rest stays black.
    int w = std::min(image.width, captureSize_.x), h = std::min(image.height, captureSize_.y);
    // Each pixel takes three bytes, so 640 by 480 needs 921600. A shorter buffer would be read
    // past its end in the loop.
    if (image.rgb.size() < static_cast<size_t>(image.width) * image.height * 3) return texture;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by the image's full width, not by w, because cropped rows are still
            // stored whole.
            const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            texture->SetPixel(x, y, {p[0], p[1], p[2], 255});
        }
    return texture;
}

}  // namespace zelto
