#pragma once

// The AR service of a simulated room: a phone that the session script moves through a room read from a
// room file (see SimulatedRoomModel.h). It tracks, loses tracking when the view moves too fast, is
// covered or is told to, finds planes as the camera sweeps surfaces (PlaneFinder), sees feature points
// on what is in view, estimates the room's light and renders a coarse camera picture.
//
// Tracking: enabling starts Initializing (0.6 s, 0.3 s when resuming a session that tracked before),
// then Tracking. Faster than 2 m/s or 200 deg/s: LostTracking; covered: NotTracking; either comes back
// after 0.5 s of calm; the failure reason says which (ExcessiveMotion, or InsufficientLight when covered).
// A forced loss (LoseTracking) is LostTracking for exactly that long; one with a reason is so also while
// the session would still be starting (it is up, but does not track). Disabled: None.
// While not tracking the camera keeps its last tracked pose, planes and anchors are Paused, and there
// are no points, light or hits. Without camera permission the status is CameraPermissionNotGranted, and
// without the service app (availability other than SupportedInstalled) ServiceAppNotAvailable.
//
// Owned by the scene's assembly and driven by the AR wrapper's per-frame Update; main thread only.
// Deterministic: the same room file and the same calls give the same frames (seeded std::mt19937, no
// clock of its own: time is the sum of the dt given to Update).

#include "platform/ARService.h"
#include "sim/CloudAnchorService.h"
#include "sim/SimulatedRoomModel.h"
#include "sim/SimulatedRoomPlanes.h"

#include <map>
#include <memory>
#include <optional>
#include <random>

namespace sim {

struct SimulatedRoomOptions {
    glm::ivec2 screenSize{1080, 1920};
    float verticalFieldOfView = 60;
};

class SimulatedRoom : public platform::ARService {
public:
    using Options = SimulatedRoomOptions;

    explicit SimulatedRoom(RoomDescription room, Options options = {});
    SimulatedRoom(const SimulatedRoom&) = delete;  // the plane finder holds on to our geometry and random
    SimulatedRoom& operator=(const SimulatedRoom&) = delete;
    static engine::Result<std::unique_ptr<SimulatedRoom>> Load(const std::filesystem::path& roomFile,
                                                               Options options = {});

    // The phone. A move is an offset in the camera's heading frame at the time of the call (x right, y up,
    // z ahead along the ground), spread evenly over `seconds`; a look turns to an absolute yaw and pitch in
    // degrees (positive pitch looks down), the short way round. Each replaces the move or look under way.
    void MoveCamera(glm::vec3 offset, double seconds);
    void LookCamera(float yawDegrees, float pitchDegrees, double seconds);
    void CoverCamera(double seconds);
    // A forced loss, for the reason given (a real service names one: too much motion, too little texture,
    // too dark).
    void LoseTracking(double seconds,
                      platform::ARTrackingFailureReason reason = platform::ARTrackingFailureReason::None);
    void SetCameraPermission(bool granted) { cameraPermission_ = granted; }
    // The cloud-anchor service this phone shares with the other phones in the room; without one, hosting
    // and resolving answer ErrorServiceUnavailable.
    void SetCloudAnchors(std::shared_ptr<CloudAnchorService> service) { cloud_ = std::move(service); }
    // Places the phone (before its session starts): another phone in the same room stands elsewhere.
    void PlaceCamera(glm::vec3 position, float yawDegrees, float pitchDegrees);

    platform::ARPose truePose() const;
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    bool covered() const { return coverLeft_ > kEpsilon; }
    const RoomGeometry& geometry() const { return *geometry_; }

    void Update(double dt) override;
    void SetConfig(const platform::ARSessionConfig& config) override { config_ = config; }
    void Enable() override;
    void Disable() override;
    bool enabled() const override { return enabled_; }
    platform::ARSessionStatus status() const override { return status_; }
    // While not tracking: a forced loss's reason, else too dark when covered, too much motion when fast.
    platform::ARTrackingFailureReason trackingFailureReason() const override {
        return status_ == platform::ARSessionStatus::Tracking ? platform::ARTrackingFailureReason::None : reason_;
    }
    void CheckAvailability(std::function<void(platform::ARAvailability)> done) override;
    void RequestInstall(bool userRequested, std::function<void(platform::ARInstallStatus)> done) override;
    platform::ARCameraFrame camera() const override;
    std::vector<platform::ARPlane> planes() const override;
    std::vector<platform::ARPlane> newPlanes() const override;
    std::vector<platform::ARHit> Raycast(glm::vec2 screenPoint, platform::ARHitFlags flags) const override;
    std::vector<platform::ARHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                         platform::ARHitFlags flags) const override;
    engine::Result<platform::ARAnchorId> CreateAnchor(platform::ARTrackableId trackable,
                                                      const platform::ARPose& pose) override;
    bool RemoveAnchor(platform::ARAnchorId anchor) override;
    std::optional<platform::ARAnchor> GetAnchor(platform::ARAnchorId anchor) const override;
    std::vector<glm::vec4> pointCloud() const override;
    platform::ARLightEstimate lightEstimate() const override { return light_; }
    platform::ARCameraImage CameraImage() const override;
    void HostCloudAnchor(platform::ARAnchorId anchor,
                         std::function<void(platform::ARCloudAnchorState, std::string)> done) override;
    void ResolveCloudAnchor(
        const std::string& cloudId,
        std::function<void(platform::ARCloudAnchorState, std::optional<platform::ARAnchor>)> done) override;

    // Feature points are trackables too, numbered from here in the order the room made them.
    static constexpr platform::ARTrackableId kFirstPointId = 1'000'000'000;

private:
    static constexpr double kEpsilon = 1e-6;

    struct Landmark {
        glm::vec3 position{0.f};
        int surface = -1;
        float seen = 0;  // seconds of moving view; reported once triangulated
    };
    struct Anchor {
        platform::ARTrackableId trackable = 0;
        platform::ARPose pose;  // when attached
        float planeOffset = 0;  // the plane's height offset when attached
    };
    struct Motion {
        float speed = 0;  // m/s
        float turn = 0;   // deg/s
    };

    void MakeLandmarks();
    Motion StepCamera(double dt);
    void StepTracking(const Motion& motion, double dt);
    void ObserveFrame(const Motion& motion, double dt);
    void SeeLandmarks(float motion, double dt);
    static bool SameView(const platform::ARCameraFrame& a, const platform::ARCameraFrame& b);
    void FollowMerges();
    bool Tracking() const { return status_ == platform::ARSessionStatus::Tracking; }
    bool ServiceInstalled() const { return availability_ == platform::ARAvailability::SupportedInstalled; }
    platform::ARTrackingState LiveState() const;
    platform::ARCameraFrame TrueCamera() const;
    bool Visible(const platform::ARCameraFrame& camera, const platform::ScreenProjection& projection, glm::vec3 point,
                 int surface, float maxRange) const;

    std::unique_ptr<RoomGeometry> geometry_;
    Options options_;
    std::mt19937 random_;
    std::unique_ptr<PlaneFinder> finder_;
    platform::ARSessionConfig config_;
    platform::ARAvailability availability_;
    platform::ARInstallStatus installAnswer_;

    // The phone as it really is, and the motions under way.
    glm::vec3 position_{0.f};
    float yaw_ = 0, pitch_ = 0;
    glm::vec3 moveTarget_{0.f};
    double moveTime_ = 0;
    bool moving_ = false;
    float yawTarget_ = 0, pitchTarget_ = 0;
    double lookTime_ = 0;
    bool looking_ = false;
    double coverLeft_ = 0, forcedLeft_ = 0;
    bool cameraPermission_ = true;

    // The session.
    bool enabled_ = false;
    bool everTracked_ = false;
    platform::ARSessionStatus status_ = platform::ARSessionStatus::None;
    platform::ARTrackingFailureReason reason_ = platform::ARTrackingFailureReason::None;
    platform::ARTrackingFailureReason forcedReason_ = platform::ARTrackingFailureReason::None;
    double initLeft_ = 0;
    double calm_ = 0, calmNeeded_ = 0;
    platform::ARPose trackedPose_;
    bool observedThisFrame_ = false;

    std::vector<Landmark> landmarks_;
    std::vector<int> visiblePoints_;  // landmark indices of this frame's point cloud
    // The view visiblePoints_ was found from.
    std::optional<platform::ARCameraFrame> pointsSeenFrom_;
    platform::ARLightEstimate light_;
    std::map<platform::ARAnchorId, Anchor> anchors_;
    platform::ARAnchorId nextAnchor_ = 1;
    std::vector<std::function<void()>> due_;
    std::shared_ptr<CloudAnchorService> cloud_;
    std::vector<std::pair<double, std::function<void()>>> timed_;  // seconds left, answer
};

}  // namespace sim
