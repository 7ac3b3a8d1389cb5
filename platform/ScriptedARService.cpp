/*
 * Answers AR calls from values set beforehand. Raycasts and anchor calls are answered at once,
 * while availability, install and cloud requests queue a closure in due_ that the next Update()
 * runs. The closures read the scripted answers when they run, so an answer set after the request
 * but before that update still counts.
 */
#include "platform/ScriptedARService.h"

#include <algorithm>

namespace platform {

void ScriptedARService::SetCloudHostAnswer(ARCloudAnchorState state, std::string cloudId) {
    hostState_ = state;
    hostCloudId_ = std::move(cloudId);
}

void ScriptedARService::SetCloudResolveAnswer(ARCloudAnchorState state, const ARPose& pose) {
    resolveState_ = state;
    resolvePose_ = pose;
}

void ScriptedARService::SetAnchorPose(ARAnchorId anchor, const ARPose& pose) {
    // An unknown id is ignored; no anchor is added for it.
    if (auto it = anchors_.find(anchor); it != anchors_.end()) it->second.pose = pose;
}

std::vector<ARAnchor> ScriptedARService::anchors() const {
    std::vector<ARAnchor> out;
    for (auto& [id, anchor] : anchors_) out.push_back(anchor);
    return out;
}

void ScriptedARService::Update(double dt) {
    (void)dt;
    ++updates_;
    // Keeps two generations of plane ids. A plane added between updates 1 and 2 is still new after
    // update 2, since knownBefore_ then holds the ids of update 1, and stops being new at update
    // 3.
    knownBefore_ = std::exchange(knownAtLastUpdate_, {});
    for (auto& plane : planes_) knownAtLastUpdate_.push_back(plane.id);
    // Answers asked for inside an answer wait for the next frame.
    auto due = std::exchange(due_, {});
    for (auto& answer : due) answer();
}

void ScriptedARService::Enable() {
    ++enableCalls_;
    enabled_ = true;
}

void ScriptedARService::Disable() {
    ++disableCalls_;
    enabled_ = false;
}

void ScriptedARService::CheckAvailability(std::function<void(ARAvailability)> done) {
    ++availabilityChecks_;
    due_.push_back([this, done = std::move(done)] {
        if (done) done(availabilityAnswer_);
    });
}

void ScriptedARService::RequestInstall(bool userRequested, std::function<void(ARInstallStatus)> done) {
    installRequests_.push_back(userRequested);
    due_.push_back([this, done = std::move(done)] {
        if (done) done(installAnswer_);
    });
}

std::vector<ARPlane> ScriptedARService::newPlanes() const {
    std::vector<ARPlane> out;
    for (auto& plane : planes_)
        if (std::find(knownBefore_.begin(), knownBefore_.end(), plane.id) == knownBefore_.end()) out.push_back(plane);
    return out;
}

// Records the call, then picks from the scripted hits by type alone: origin, direction and maximum
// distance are kept in the record but filter nothing.
std::vector<ARHit> ScriptedARService::Answer(const RaycastCall& call) const {
    raycasts_.push_back(call);
    std::vector<ARHit> out;
    for (auto& hit : hits_)
        if (HasFlag(call.flags, hit.type)) out.push_back(hit);
    // Nearest first; hits at equal distance keep their scripted order.
    std::stable_sort(out.begin(), out.end(), [](const ARHit& a, const ARHit& b) { return a.distance < b.distance; });
    return out;
}

std::vector<ARHit> ScriptedARService::Raycast(glm::vec2 screenPoint, ARHitFlags flags) const {
    RaycastCall call;
    call.fromScreen = true;
    call.screenPoint = screenPoint;
    call.origin = camera_.pose.position;
    call.direction = ScreenPointToRay(camera_, screenPoint);
    call.flags = flags;
    return Answer(call);
}

std::vector<ARHit> ScriptedARService::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                              ARHitFlags flags) const {
    return Answer(RaycastCall{false, {}, origin, direction, maxDistance, flags});
}

engine::Result<ARAnchorId> ScriptedARService::CreateAnchor(ARTrackableId trackable, const ARPose& pose) {
    // Tested before the trackable, so a zero trackable while not tracking gives Invalid, not
    // NotFound.
    if (status_ != ARSessionStatus::Tracking)
        return engine::MakeError(engine::ErrorKind::Invalid, "cannot make an anchor while not tracking");
    if (trackable == 0) return engine::MakeError(engine::ErrorKind::NotFound, "no trackable to anchor to");
    ARAnchor anchor{nextAnchor_++, trackable, ARTrackingState::Tracking, pose};
    anchors_[anchor.id] = anchor;
    return anchor.id;
}

bool ScriptedARService::RemoveAnchor(ARAnchorId anchor) {
    // removed_ lists successful removals only; removing the same anchor twice returns false the
    // second time and adds nothing.
    if (anchors_.erase(anchor) == 0) return false;
    removed_.push_back(anchor);
    return true;
}

std::optional<ARAnchor> ScriptedARService::GetAnchor(ARAnchorId anchor) const {
    auto it = anchors_.find(anchor);
    if (it == anchors_.end()) return std::nullopt;
    return it->second;
}

void ScriptedARService::HostCloudAnchor(ARAnchorId anchor, std::function<void(ARCloudAnchorState, std::string)> done) {
    (void)anchor;
    due_.push_back([this, done = std::move(done)] {
        // The id goes out only with Success; with another state the caller gets an empty string.
        if (done) done(hostState_, hostState_ == ARCloudAnchorState::Success ? hostCloudId_ : std::string());
    });
}

void ScriptedARService::ResolveCloudAnchor(const std::string& cloudId,
                                           std::function<void(ARCloudAnchorState, std::optional<ARAnchor>)> done) {
    (void)cloudId;
    due_.push_back([this, done = std::move(done)] {
        if (!done) return;
        if (resolveState_ != ARCloudAnchorState::Success) return done(resolveState_, std::nullopt);
        // Takes its id from the same counter as CreateAnchor, so the two kinds never share one,
        // and carries trackable 0, which CreateAnchor refuses.
        ARAnchor anchor{nextAnchor_++, 0, ARTrackingState::Tracking, resolvePose_};
        // Stored before the callback, so GetAnchor() finds the anchor from inside it.
        anchors_[anchor.id] = anchor;
        done(resolveState_, anchor);
    });
}

}  // namespace platform
