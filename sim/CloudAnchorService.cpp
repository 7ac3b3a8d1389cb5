/*
 * Answers host and resolve calls either from a map of poses guarded by one mutex or, when remote_
 * is set, through the remote back end.
 */
#include "sim/CloudAnchorService.h"

namespace sim {

using platform::ARCloudAnchorState;

CloudAnchorService::Options CloudAnchorService::options() const {
    std::lock_guard lock(mutex_);
    return options_;
}

void CloudAnchorService::SetOptions(const Options& options) {
    std::lock_guard lock(mutex_);
    options_ = options;
}

std::pair<ARCloudAnchorState, std::string> CloudAnchorService::Host(const platform::ARPose& pose) {
    // Leaves before the lock is taken, so mutex_ is not held here during the remote call.
    if (!remote_.empty()) return HostRemote(pose);
    std::lock_guard lock(mutex_);
    // Returns before next_ advances, so a failed hosting uses up no id.
    if (options_.hostFailure) return {*options_.hostFailure, std::string()};
    std::string id = "ua-cloud-anchor-" + std::to_string(next_++);
    anchors_[id] = pose;
    return {ARCloudAnchorState::Success, id};
}

std::pair<ARCloudAnchorState, std::optional<platform::ARPose>> CloudAnchorService::Resolve(
    const std::string& cloudId) const {
    if (!remote_.empty()) return ResolveRemote(cloudId);
    std::lock_guard lock(mutex_);
    if (options_.resolveFailure) return {*options_.resolveFailure, std::nullopt};
    auto it = anchors_.find(cloudId);
    if (it == anchors_.end()) return {ARCloudAnchorState::ErrorCloudIdNotFound, std::nullopt};
    platform::ARPose pose = it->second;
    // Multiplying from the left turns the copied pose about the room's x axis, not the anchor's
    // own. The position and the stored pose stay as hosted.
    if (options_.resolveTiltDegrees != 0)
        pose.rotation = glm::angleAxis(glm::radians(options_.resolveTiltDegrees), glm::vec3(1, 0, 0)) * pose.rotation;
    return {ARCloudAnchorState::Success, pose};
}

}  // namespace sim
