#pragma once

// The phone's AR platform service as the app's AR wrapper sees it: session control and status, the
// availability check and install request, the tracked camera, planes, hit tests, anchors, the feature
// points and light estimate of the current frame, the camera picture and cloud anchors. The wrapper is
// the only caller. The simulated room in sim/ implements it for runs and end-to-end tests, the scripted
// one below for unit tests of the wrapper.
//
// Main thread only. The owner calls Update once per frame before it reads the frame; asynchronous
// answers (availability, install, cloud anchors) arrive inside a later Update, exactly once each, and are
// dropped with the service. Coordinates are the AR world's: metres, left-handed, y up, the camera looking
// along +z; the origin is where the phone was when the session first tracked. Screen points are pixels
// from the bottom-left corner, y up.

#include "engine/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

struct ARPose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 forward() const { return rotation * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation * glm::vec3(0, 1, 0); }
};

enum class ARSessionStatus : int {
    None = 0,  // session not enabled
    Initializing = 1,
    Tracking = 100,
    LostTracking = 101,
    NotTracking = 102,
    FatalError = 200,
    ServiceAppNotAvailable = 201,
    CameraPermissionNotGranted = 202,
    ConfigurationNotSupported = 203,
};

// Why a session that lost tracking lost it, as the service says while the status is LostTracking or
// NotTracking.
enum class ARTrackingFailureReason : int {
    None = 0,
    ExcessiveMotion = 1,
    InsufficientFeatures = 2,
    InsufficientLight = 3
};

enum class ARPlaneFindingMode : int { Disabled = 0, Horizontal = 1, Vertical = 2, HorizontalAndVertical = 3 };

struct ARSessionConfig {
    ARPlaneFindingMode planeFinding = ARPlaneFindingMode::HorizontalAndVertical;
    bool lightEstimation = true;
    bool matchCameraFrameRate = false;
};

enum class ARAvailability : int {
    UnknownError = 0,
    UnknownChecking = 1,
    UnknownTimedOut = 2,
    UnsupportedDeviceNotCapable = 100,
    SupportedNotInstalled = 201,
    SupportedVersionTooOld = 202,
    SupportedInstalled = 203,
};

enum class ARInstallStatus : int { Success = 100, Error = 200, DeviceNotCompatible = 201, UserDeclined = 202 };

enum class ARTrackingState : int { Tracking = 0, Paused = 1, Stopped = 2 };

enum class ARPlaneType : int { HorizontalUpwardFacing = 0, HorizontalDownwardFacing = 1, Vertical = 2 };

// Planes and feature points share one id space; 0 is no trackable.
using ARTrackableId = int64_t;
using ARAnchorId = int64_t;

struct ARPlane {
    ARTrackableId id = 0;
    ARTrackingState trackingState = ARTrackingState::Tracking;
    ARPlaneType type = ARPlaneType::HorizontalUpwardFacing;
    ARPose centerPose;                // local y is the plane's normal
    glm::vec2 extent{0.f};            // size along the centre pose's local x and z
    std::vector<glm::vec3> boundary;  // convex polygon in world space, on the plane
    ARTrackableId subsumedBy = 0;     // the plane this one was merged into, then Stopped
};

enum class ARHitFlags : uint32_t {
    None = 0,
    PlaneWithinPolygon = 1,
    PlaneWithinBounds = 2,
    PlaneWithinInfinity = 4,
    FeaturePoint = 8,
};
constexpr ARHitFlags operator|(ARHitFlags a, ARHitFlags b) {
    return static_cast<ARHitFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(ARHitFlags set, ARHitFlags flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

struct ARHit {
    ARPose pose;
    float distance = 0;  // from the ray's origin
    ARTrackableId trackable = 0;
    ARHitFlags type = ARHitFlags::None;  // the one flag this hit answers
};

struct ARAnchor {
    ARAnchorId id = 0;
    ARTrackableId trackable = 0;  // follows a merge to the plane that took the old one over
    ARTrackingState trackingState = ARTrackingState::Tracking;
    ARPose pose;
};

struct ARLightEstimate {
    bool valid = false;
    float pixelIntensity = 0;       // average pixel brightness, 0..1
    float colorTemperature = 6500;  // kelvin; phones without a colour estimate report daylight
};

struct ARCameraFrame {
    ARPose pose;
    float verticalFieldOfView = 60;  // degrees
    glm::ivec2 screenSize{1080, 1920};
};

// RGB, 3 bytes a pixel, top row first.
struct ARCameraImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

enum class ARCloudAnchorState : int {
    Success = 0,
    ErrorInternal = 1,
    ErrorNotTracking = 2,
    ErrorServiceUnavailable = 3,
    ErrorCloudIdNotFound = 4,
};

class ARService {
public:
    virtual ~ARService() = default;

    // Advances the service by one frame of `dt` seconds and delivers the answers that are due.
    virtual void Update(double dt) = 0;

    // Session. The configuration applies from the next frame and stays until replaced.
    virtual void SetConfig(const ARSessionConfig& config) = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual bool enabled() const = 0;
    virtual ARSessionStatus status() const = 0;
    virtual ARTrackingFailureReason trackingFailureReason() const { return ARTrackingFailureReason::None; }

    // Availability of the service app, and its install or update.
    virtual void CheckAvailability(std::function<void(ARAvailability)> done) = 0;
    virtual void RequestInstall(bool userRequested, std::function<void(ARInstallStatus)> done) = 0;

    // The camera as tracked in the latest frame; it keeps its last pose while not tracking.
    virtual ARCameraFrame camera() const = 0;

    // Every plane the session knows, oldest first, subsumed ones included (Stopped).
    virtual std::vector<ARPlane> planes() const = 0;
    // The planes first found in the latest frame.
    virtual std::vector<ARPlane> newPlanes() const = 0;

    // Hits in distance order, nearest first; none unless tracking. A ray from a screen point starts at the
    // camera; maxDistance may be infinite.
    virtual std::vector<ARHit> Raycast(glm::vec2 screenPoint, ARHitFlags flags) const = 0;
    virtual std::vector<ARHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                       ARHitFlags flags) const = 0;

    // Anchors: fail unless tracking and the trackable is known and not stopped.
    virtual engine::Result<ARAnchorId> CreateAnchor(ARTrackableId trackable, const ARPose& pose) = 0;
    virtual bool RemoveAnchor(ARAnchorId anchor) = 0;
    virtual std::optional<ARAnchor> GetAnchor(ARAnchorId anchor) const = 0;

    // The current frame: feature points (x, y, z, confidence 0..1) and light; empty and invalid unless tracking.
    virtual std::vector<glm::vec4> pointCloud() const = 0;
    virtual ARLightEstimate lightEstimate() const = 0;
    // The camera picture at the screen's size.
    virtual ARCameraImage CameraImage() const = 0;

    // Cloud anchors: hosting answers with a cloud id, resolving with the anchor.
    virtual void HostCloudAnchor(ARAnchorId anchor, std::function<void(ARCloudAnchorState, std::string)> done) = 0;
    virtual void ResolveCloudAnchor(const std::string& cloudId,
                                    std::function<void(ARCloudAnchorState, std::optional<ARAnchor>)> done) = 0;
};

// The iOS platform's world maps. They do not exist on this platform, so every call answers as a platform
// without them would: no map, nothing saved, nothing to relocalise against.
enum class ARWorldMappingStatus : int { NotAvailable = 0, Limited = 1, Extending = 2, Mapped = 3 };

struct ARWorldMap {
    bool native = false;  // holds a platform map; never here
    glm::vec3 center{0.f};
    glm::vec3 extent{0.f};
    std::vector<uint8_t> bytes;  // the platform's opaque archive, as received
};

class ARWorldMaps {
public:
    ARWorldMappingStatus mappingStatus() const { return ARWorldMappingStatus::NotAvailable; }
    // Completes at once, with no map.
    void GetCurrentWorldMap(const std::function<void(std::optional<ARWorldMap>)>& done) const;
    engine::Result<void> Save(const ARWorldMap& map, const std::filesystem::path& path) const;
    std::optional<ARWorldMap> Load(const std::filesystem::path& path) const;
    // A map object around the bytes, without a platform map in it.
    ARWorldMap FromBytes(std::vector<uint8_t> bytes) const;
    // The platform map a received archive stands for: none here.
    std::optional<ARWorldMap> ToPlatformMap(const ARWorldMap& map) const;
    void RequestRelocalization(const ARWorldMap& map) const { (void)map; }
};

const char* ToString(ARSessionStatus status);
const char* ToString(ARAvailability availability);
const char* ToString(ARInstallStatus status);
const char* ToString(ARCloudAnchorState state);

// Camera geometry shared by the implementations and the wrapper's camera. The projection takes camera
// space as the engine's cameras have it: x right, y up, the view along -z.
glm::mat4 ProjectionMatrix(const ARCameraFrame& camera, float nearClip, float farClip);
// A unit direction in world space through the screen point.
glm::vec3 ScreenPointToRay(const ARCameraFrame& camera, glm::vec2 screenPoint);
// Pixels and the depth along the view direction; depth <= 0 is behind the camera.
glm::vec3 WorldToScreenPoint(const ARCameraFrame& camera, glm::vec3 point);

// WorldToScreenPoint for the many points one camera sees in a frame: the camera's inverse rotation and
// lens are worked out once instead of for every point, with the same results.
class ScreenProjection {
public:
    explicit ScreenProjection(const ARCameraFrame& camera);
    glm::vec3 operator()(glm::vec3 point) const;
    // True only for a point clearly outside the cone around the view that holds the whole screen, with a
    // margin far above rounding: its projection would land off the screen or behind the camera anyway.
    bool SurelyOffScreen(glm::vec3 point) const {
        glm::vec3 d = point - position_;
        return glm::dot(d, forward_) < glm::length(d) * cosViewCone_;
    }

private:
    glm::quat inverse_;
    glm::vec3 position_;
    glm::vec3 forward_;
    float cosViewCone_;
    glm::vec2 size_;
    float tanHalfFov_;
    float aspect_;
};

}  // namespace platform
