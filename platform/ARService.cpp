/*
 * Answers the world map calls without any map, names the status enums as text and does the pinhole
 * camera maths. ScreenPointToRay and ScreenProjection undo each other: both scale by the tangent
 * of half the vertical field of view, and x also by the aspect ratio, with the view along +z.
 * Change one and the other must follow. ProjectionMatrix describes the same lens for a view along
 * -z.
 */
#include "platform/ARService.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

// The callback runs before this returns, so the caller's state must be ready beforehand. An empty
// function is skipped, since calling it would throw.
void ARWorldMaps::GetCurrentWorldMap(const std::function<void(std::optional<ARWorldMap>)>& done) const {
    if (done) done(std::nullopt);
}

engine::Result<void> ARWorldMaps::Save(const ARWorldMap& map, const std::filesystem::path& path) const {
    (void)map;
    return engine::MakeError(engine::ErrorKind::Invalid, "no world map to save to " + path.string());
}

std::optional<ARWorldMap> ARWorldMaps::Load(const std::filesystem::path& path) const {
    (void)path;
    return std::nullopt;
}

// The bytes are kept unparsed, so centre and extent stay zero and `native` stays false.
ARWorldMap ARWorldMaps::FromBytes(std::vector<uint8_t> bytes) const {
    ARWorldMap map;
    map.bytes = std::move(bytes);
    return map;
}

std::optional<ARWorldMap> ARWorldMaps::ToPlatformMap(const ARWorldMap& map) const {
    (void)map;
    return std::nullopt;
}

const char* ToString(ARSessionStatus status) {
    // With no default label the compiler can warn about an enumerator left out. A number cast to
    // the enum without a name, such as 2, falls through to "Unknown".
    switch (status) {
        case ARSessionStatus::None:
            return "None";
        case ARSessionStatus::Initializing:
            return "Initializing";
        case ARSessionStatus::Tracking:
            return "Tracking";
        case ARSessionStatus::LostTracking:
            return "LostTracking";
        case ARSessionStatus::NotTracking:
            return "NotTracking";
        case ARSessionStatus::FatalError:
            return "FatalError";
        case ARSessionStatus::ServiceAppNotAvailable:
            return "ServiceAppNotAvailable";
        case ARSessionStatus::CameraPermissionNotGranted:
            return "CameraPermissionNotGranted";
        case ARSessionStatus::ConfigurationNotSupported:
            return "ConfigurationNotSupported";
    }
    return "Unknown";
}

const char* ToString(ARAvailability availability) {
    switch (availability) {
        case ARAvailability::UnknownError:
            return "UnknownError";
        case ARAvailability::UnknownChecking:
            return "UnknownChecking";
        case ARAvailability::UnknownTimedOut:
            return "UnknownTimedOut";
        case ARAvailability::UnsupportedDeviceNotCapable:
            return "UnsupportedDeviceNotCapable";
        case ARAvailability::SupportedNotInstalled:
            return "SupportedNotInstalled";
        case ARAvailability::SupportedVersionTooOld:
            return "SupportedVersionTooOld";
        case ARAvailability::SupportedInstalled:
            return "SupportedInstalled";
    }
    return "Unknown";
}

const char* ToString(ARInstallStatus status) {
    switch (status) {
        case ARInstallStatus::Success:
            return "Success";
        case ARInstallStatus::Error:
            return "Error";
        case ARInstallStatus::DeviceNotCompatible:
            return "DeviceNotCompatible";
        case ARInstallStatus::UserDeclined:
            return "UserDeclined";
    }
    return "Unknown";
}

const char* ToString(ARCloudAnchorState state) {
    switch (state) {
        case ARCloudAnchorState::Success:
            return "Success";
        case ARCloudAnchorState::ErrorInternal:
            return "ErrorInternal";
        case ARCloudAnchorState::ErrorNotTracking:
            return "ErrorNotTracking";
        case ARCloudAnchorState::ErrorServiceUnavailable:
            return "ErrorServiceUnavailable";
        case ARCloudAnchorState::ErrorCloudIdNotFound:
            return "ErrorCloudIdNotFound";
    }
    return "Unknown";
}

namespace {

float Aspect(const ARCameraFrame& camera) {
    // Converting before dividing matters: 1080 / 1920 in integers is 0, here it is 0.5625. A
    // screen without height counts as square.
    return camera.screenSize.y > 0 ? float(camera.screenSize.x) / float(camera.screenSize.y) : 1.f;
}

float TanHalfFov(const ARCameraFrame& camera) {
    return std::tan(glm::radians(camera.verticalFieldOfView) * 0.5f);
}

}  // namespace

glm::mat4 ProjectionMatrix(const ARCameraFrame& camera, float nearClip, float farClip) {
    return glm::perspective(glm::radians(camera.verticalFieldOfView), Aspect(camera), nearClip, farClip);
}

glm::vec3 ScreenPointToRay(const ARCameraFrame& camera, glm::vec2 screenPoint) {
    float t = TanHalfFov(camera);
    glm::vec2 size(camera.screenSize);
    // Pixels become -1..1 across the screen: of 1080, pixel 0 gives -1, 540 gives 0 and 1080 gives
    // 1. The lower bound of 1 avoids dividing by an empty screen.
    glm::vec2 ndc = screenPoint / glm::max(size, glm::vec2(1.f)) * 2.f - 1.f;
    // The point on the plane one unit ahead. By default the middle of the right edge is (0.325, 0,
    // 1), as 0.577 * 0.5625 = 0.325.
    glm::vec3 local(ndc.x * t * Aspect(camera), ndc.y * t, 1.f);
    return glm::normalize(camera.pose.rotation * local);
}

glm::vec3 WorldToScreenPoint(const ARCameraFrame& camera, glm::vec3 point) {
    return ScreenProjection(camera)(point);
}

ScreenProjection::ScreenProjection(const ARCameraFrame& camera)
    : inverse_(glm::inverse(camera.pose.rotation)),
      position_(camera.pose.position),
      forward_(camera.pose.forward()),
      size_(camera.screenSize),
      tanHalfFov_(TanHalfFov(camera)),
      aspect_(Aspect(camera)) {
    // The screen's corners lie at this angle from the view; two degrees more keep rounding out of it.
    float corner = std::atan(tanHalfFov_ * std::sqrt(1.f + aspect_ * aspect_));
    // For the default 60 degree, 1080 x 1920 frame the corner lies at about 33.5 degrees, so the
    // cone is 35.5 and its cosine about 0.81.
    float cone = corner + glm::radians(2.f);
    // Computed in the body because tanHalfFov_ and aspect_ are declared, and so initialised, after
    // cosViewCone_. From a right angle up, -1 in effect turns the rejection off.
    cosViewCone_ = cone < 1.5707963f ? std::cos(cone) : -1.f;
}

glm::vec3 ScreenProjection::operator()(glm::vec3 point) const {
    glm::vec3 local = inverse_ * (point - position_);
    // Keeps the division below away from zero. The pixels are then only placeholders, so callers
    // must check the depth before using them.
    if (local.z <= 1e-6f) return {0.f, 0.f, local.z};
    // Dividing by depth undoes the ray's scaling: a local point (0, 0, 2) gives 0, 0 and lands at
    // pixel (540, 960) by default. Points outside the screen are not clamped.
    glm::vec2 ndc(local.x / (local.z * tanHalfFov_ * aspect_), local.y / (local.z * tanHalfFov_));
    return {(ndc.x + 1.f) * 0.5f * size_.x, (ndc.y + 1.f) * 0.5f * size_.y, local.z};
}

}  // namespace platform
