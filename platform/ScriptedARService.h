#pragma once

// An AR service whose frame a test sets directly (status, camera, planes, hits, points, light, picture,
// the answers of the asynchronous calls) and which records what its caller asked. Nothing moves by
// itself: only Update delivers the answers due, one Update after the call, as the real service would.
// Main thread only.

#include "platform/ARService.h"

#include <map>

namespace platform {

class ScriptedARService : public ARService {
public:
    struct RaycastCall {
        bool fromScreen = false;
        glm::vec2 screenPoint{0.f};
        glm::vec3 origin{0.f};
        glm::vec3 direction{0.f};
        float maxDistance = 0;
        ARHitFlags flags = ARHitFlags::None;
    };

    // What the test sets.
    void SetStatus(ARSessionStatus status, ARTrackingFailureReason reason = ARTrackingFailureReason::None) {
        status_ = status;
        reason_ = reason;
    }
    void SetCamera(const ARCameraFrame& camera) { camera_ = camera; }
    // newPlanes() answers the planes whose ids were not in the list at the Update before the latest.
    void SetPlanes(std::vector<ARPlane> planes) { planes_ = std::move(planes); }
    // Every ray cast answers these, less the ones whose type it did not ask for, nearest first.
    void SetHits(std::vector<ARHit> hits) { hits_ = std::move(hits); }
    void SetPointCloud(std::vector<glm::vec4> points) { points_ = std::move(points); }
    void SetLightEstimate(ARLightEstimate light) { light_ = light; }
    void SetCameraImage(ARCameraImage image) { image_ = std::move(image); }
    void SetAvailabilityAnswer(ARAvailability answer) { availabilityAnswer_ = answer; }
    void SetInstallAnswer(ARInstallStatus answer) { installAnswer_ = answer; }
    void SetCloudHostAnswer(ARCloudAnchorState state, std::string cloudId);
    void SetCloudResolveAnswer(ARCloudAnchorState state, const ARPose& pose);
    // Moves an anchor, as the service does when it refines its plane.
    void SetAnchorPose(ARAnchorId anchor, const ARPose& pose);

    // What the caller did.
    int updates() const { return updates_; }
    int enableCalls() const { return enableCalls_; }
    int disableCalls() const { return disableCalls_; }
    const std::vector<ARSessionConfig>& configs() const { return configs_; }
    int availabilityChecks() const { return availabilityChecks_; }
    const std::vector<bool>& installRequests() const { return installRequests_; }  // userRequested each
    const std::vector<RaycastCall>& raycasts() const { return raycasts_; }
    std::vector<ARAnchor> anchors() const;
    const std::vector<ARAnchorId>& removedAnchors() const { return removed_; }

    void Update(double dt) override;
    void SetConfig(const ARSessionConfig& config) override { configs_.push_back(config); }
    void Enable() override;
    void Disable() override;
    bool enabled() const override { return enabled_; }
    ARSessionStatus status() const override { return status_; }
    ARTrackingFailureReason trackingFailureReason() const override { return reason_; }
    void CheckAvailability(std::function<void(ARAvailability)> done) override;
    void RequestInstall(bool userRequested, std::function<void(ARInstallStatus)> done) override;
    ARCameraFrame camera() const override { return camera_; }
    std::vector<ARPlane> planes() const override { return planes_; }
    std::vector<ARPlane> newPlanes() const override;
    std::vector<ARHit> Raycast(glm::vec2 screenPoint, ARHitFlags flags) const override;
    std::vector<ARHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                               ARHitFlags flags) const override;
    engine::Result<ARAnchorId> CreateAnchor(ARTrackableId trackable, const ARPose& pose) override;
    bool RemoveAnchor(ARAnchorId anchor) override;
    std::optional<ARAnchor> GetAnchor(ARAnchorId anchor) const override;
    std::vector<glm::vec4> pointCloud() const override { return points_; }
    ARLightEstimate lightEstimate() const override { return light_; }
    ARCameraImage CameraImage() const override { return image_; }
    void HostCloudAnchor(ARAnchorId anchor, std::function<void(ARCloudAnchorState, std::string)> done) override;
    void ResolveCloudAnchor(const std::string& cloudId,
                            std::function<void(ARCloudAnchorState, std::optional<ARAnchor>)> done) override;

private:
    std::vector<ARHit> Answer(const RaycastCall& call) const;

    ARSessionStatus status_ = ARSessionStatus::None;
    ARTrackingFailureReason reason_ = ARTrackingFailureReason::None;
    ARCameraFrame camera_;
    std::vector<ARPlane> planes_;
    std::vector<ARTrackableId> knownBefore_, knownAtLastUpdate_;
    std::vector<ARHit> hits_;
    std::vector<glm::vec4> points_;
    ARLightEstimate light_;
    ARCameraImage image_;
    ARAvailability availabilityAnswer_ = ARAvailability::SupportedInstalled;
    ARInstallStatus installAnswer_ = ARInstallStatus::Success;
    ARCloudAnchorState hostState_ = ARCloudAnchorState::ErrorServiceUnavailable;
    std::string hostCloudId_;
    ARCloudAnchorState resolveState_ = ARCloudAnchorState::ErrorServiceUnavailable;
    ARPose resolvePose_;

    bool enabled_ = false;
    int updates_ = 0, enableCalls_ = 0, disableCalls_ = 0, availabilityChecks_ = 0;
    std::vector<ARSessionConfig> configs_;
    std::vector<bool> installRequests_;
    mutable std::vector<RaycastCall> raycasts_;
    std::map<ARAnchorId, ARAnchor> anchors_;
    std::vector<ARAnchorId> removed_;
    ARAnchorId nextAnchor_ = 1;
    std::vector<std::function<void()>> due_;
};

}  // namespace platform
