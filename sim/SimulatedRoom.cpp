/*
 * Simulates an AR session by stepping a virtual phone through a described room. Setters only
 * record intentions (targets, remaining times, queued answers); Update turns them into state in a
 * fixed order: due answers, camera motion, tracking status, then observation if the status came
 * out as Tracking. Queries between updates read what the last Update left, so they show nothing
 * new until it runs again. Landmarks, the plane finder and the light estimate share one seeded
 * generator, which makes the order of random draws part of the behaviour.
 */
#include "sim/SimulatedRoom.h"

#include "engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim {

using platform::ARHitFlags;
using platform::ARSessionStatus;
using platform::ARTrackingState;

namespace {

constexpr double kFirstInitSeconds = 0.6;
constexpr double kResumeInitSeconds = 0.3;
constexpr double kRecoverSeconds = 0.5;
constexpr float kLostSpeed = 2.f;   // m/s
constexpr float kLostTurn = 200.f;  // deg/s
// Metres. A landmark farther away is neither reported nor gains sight time.
constexpr float kPointRange = 5.f;
// Compared with Landmark::seen, which grows by at most 1.5 per second, so a landmark needs at
// least 0.1 s in view at full motion before it is reported.
constexpr float kTriangulated = 0.15f;

// Maps an angle into [-180, 180). 190 becomes 370, then 10, then -170. For -190, fmod gives -10,
// because it keeps the sign of its argument; the added 360 makes that 350, and the result is 170.
// 180 itself comes out as -180.
float WrapDegrees(float degrees) {
    degrees = std::fmod(degrees + 180.f, 360.f);
    if (degrees < 0) degrees += 360.f;
    return degrees - 180.f;
}

}  // namespace

// The plane finder is given references into this object, so geometry_ and random_ must be declared
// before finder_ in the class: members are built in declaration order, whatever order is written
// here.
SimulatedRoom::SimulatedRoom(RoomDescription room, Options options)
    : geometry_(std::make_unique<RoomGeometry>(room)),
      options_(options),
      random_(room.seed),
      finder_(std::make_unique<PlaneFinder>(*geometry_, random_)),
      availability_(room.availability),
      installAnswer_(room.install) {
    MakeLandmarks();
}

// A room file that cannot be loaded hands its error on and no SimulatedRoom is made.
engine::Result<std::unique_ptr<SimulatedRoom>> SimulatedRoom::Load(const std::filesystem::path& roomFile,
                                                                   Options options) {
    auto room = LoadRoomFile(roomFile);
    if (!room) return room.error();
    return std::make_unique<SimulatedRoom>(std::move(room.value()), options);
}

// Feature points sit where a camera could find texture: many on furniture and textured floors, few on
// plain floors and painted walls.
void SimulatedRoom::MakeLandmarks() {
    auto& surfaces = geometry_->surfaces();
    for (int s = 0; s < static_cast<int>(surfaces.size()); ++s) {
        auto& surface = surfaces[s];
        if (surface.kind == SurfaceKind::BoxBottom) continue;
        float area = surface.halfU * surface.halfV * 4;
        // Between 8 and 48 tries per square metre as texture goes from 0 to 1. A 2 m by 3 m
        // surface with texture 0.3 gets 6 * 40 * 0.5 = 120 tries; the hidden ones are dropped
        // below, so fewer may remain.
        int count = static_cast<int>(std::lround(area * 40.f * (0.2f + surface.texture)));
        std::uniform_real_distribution<float> across(-1.f, 1.f), lift(0.f, 0.004f);
        for (int k = 0; k < count; ++k) {
            // The three draws happen for hidden points too, and in this order. Skipping or
            // reordering them would change the rest of the random sequence, and with it the room a
            // seed gives.
            float a = across(random_), b = across(random_), up = lift(random_);
            glm::vec3 p = surface.center + surface.u * (a * surface.halfU) + surface.v * (b * surface.halfV) +
                          surface.normal * up;
            // The index in landmarks_ is also the point's trackable id, less kFirstPointId. The
            // list is filled only during construction, so ids stay valid for the object's life;
            // removing or sorting entries later would break anchors and hits.
            if (!geometry_->Hidden(s, p)) landmarks_.push_back({p, s, 0.f});
        }
    }
}

platform::ARPose SimulatedRoom::truePose() const {
    return {position_, engine::EulerToQuat({pitch_, yaw_, 0.f})};
}

platform::ARCameraFrame SimulatedRoom::TrueCamera() const {
    return {truePose(), options_.verticalFieldOfView, options_.screenSize};
}

void SimulatedRoom::MoveCamera(glm::vec3 offset, double seconds) {
    // Pitch is left out, so a phone looking down still moves level. The target is fixed in world
    // space here, and a look that follows does not bend the path.
    glm::quat heading = engine::EulerToQuat({0.f, yaw_, 0.f});
    moveTarget_ = position_ + heading * offset;
    moveTime_ = std::max(seconds, 0.0);
    moving_ = true;
}

void SimulatedRoom::LookCamera(float yawDegrees, float pitchDegrees, double seconds) {
    // StepCamera assigns the target to yaw_ on the last step, so the target has to be in the
    // wrapped range already.
    yawTarget_ = WrapDegrees(yawDegrees);
    // Stopping short of straight up or down keeps the heading well defined.
    pitchTarget_ = std::clamp(pitchDegrees, -89.f, 89.f);
    lookTime_ = std::max(seconds, 0.0);
    looking_ = true;
}

void SimulatedRoom::CoverCamera(double seconds) {
    // Covers overlap rather than add up: with 2 s left, a call for 1 s leaves 2 s.
    coverLeft_ = std::max(coverLeft_, seconds);
}

void SimulatedRoom::LoseTracking(double seconds, platform::ARTrackingFailureReason reason) {
    // The longer time wins, as with covering, but the reason is that of the latest call, even when
    // the time left comes from an earlier one.
    forcedLeft_ = std::max(forcedLeft_, seconds);
    forcedReason_ = reason;
}

void SimulatedRoom::Enable() {
    // A repeated call must not restart the initialization countdown or drop a session that is
    // already tracking.
    if (enabled_) return;
    enabled_ = true;
    status_ = ARSessionStatus::Initializing;
    initLeft_ = everTracked_ ? kResumeInitSeconds : kFirstInitSeconds;
}

// Clears what belongs to the current view at once, without waiting for the next Update. Anchors,
// landmark sight times and everTracked_ stay, which is why a later Enable takes the shorter start.
// Queued answers also stay and are still given by Update while disabled.
void SimulatedRoom::Disable() {
    enabled_ = false;
    status_ = ARSessionStatus::None;
    visiblePoints_.clear();
    pointsSeenFrom_.reset();
    light_ = {};
}

void SimulatedRoom::Update(double dt) {
    observedThisFrame_ = false;
    // Answers asked for inside an answer wait for the next frame.
    auto due = std::exchange(due_, {});
    // Answers run before this frame's tracking step, so they see the status of the previous frame.
    for (auto& answer : due) answer();
    for (auto& [left, answer] : timed_) left -= dt;
    // Taking the list out first lets an answer queue further requests without disturbing the loop.
    // Time was already taken off above, so an entry added by a timed answer keeps its whole delay.
    auto timed = std::exchange(timed_, {});
    for (auto& entry : timed) {
        if (entry.first > kEpsilon)
            timed_.push_back(std::move(entry));
        else
            entry.second();
    }

    // Tracking is judged by this frame's speed, so the camera moves first. The cover and the
    // forced loss are counted down only after StepTracking: a cover of 0.1 s with a dt of 0.1 s
    // still covers this frame and is gone in the next.
    Motion motion = StepCamera(dt);
    StepTracking(motion, dt);
    coverLeft_ = std::max(0.0, coverLeft_ - dt);
    forcedLeft_ = std::max(0.0, forcedLeft_ - dt);
    if (Tracking()) {
        ObserveFrame(motion, dt);
    } else {
        visiblePoints_.clear();
        pointsSeenFrom_.reset();
        light_ = {};
    }
}

// Each frame covers its share of what is left, and the last one lands on the target exactly.
SimulatedRoom::Motion SimulatedRoom::StepCamera(double dt) {
    // Without elapsed time there is no speed, and the divisions at the end would be by zero.
    // Motions under way simply wait.
    if (dt <= 0) return {};
    glm::vec3 moved(0.f);
    float turned = 0;
    if (moving_) {
        // A move of zero seconds is caught here too, which keeps dt / moveTime_ from dividing by
        // zero. It jumps in one frame and counts as real speed: 1 m within 0.1 s is 10 m/s, enough
        // to lose tracking.
        bool last = moveTime_ <= dt + kEpsilon;
        // Taking dt over the time left keeps the speed even: for 1 m in 0.4 s at 0.1 s a frame,
        // the first step is a quarter of 1 m, the next a third of the remaining 0.75 m, both 0.25
        // m.
        glm::vec3 next = last ? moveTarget_ : position_ + (moveTarget_ - position_) * float(dt / moveTime_);
        moved = next - position_;
        position_ = next;
        moveTime_ -= dt;
        moving_ = !last;
    }
    if (looking_) {
        bool last = lookTime_ <= dt + kEpsilon;
        float share = last ? 1.f : float(dt / lookTime_);
        // Wrapping the difference picks the short way: from 170 to -170 it is -340, which wraps to
        // 20, so the phone turns on through 180. Pitch is clamped and needs no wrapping.
        float dy = WrapDegrees(yawTarget_ - yaw_) * share, dp = (pitchTarget_ - pitch_) * share;
        yaw_ = last ? yawTarget_ : WrapDegrees(yaw_ + dy);
        pitch_ = last ? pitchTarget_ : pitch_ + dp;
        lookTime_ -= dt;
        looking_ = !last;
        turned = std::sqrt(dy * dy + dp * dp);
    }
    return {glm::length(moved) / float(dt), turned / float(dt)};
}

// Moves the status along by one frame. The checks go from strongest to weakest: disabled, service
// or permission missing, still initializing, then the causes of a loss, and last recovery.
void SimulatedRoom::StepTracking(const Motion& motion, double dt) {
    if (!enabled_) return;
    if (!cameraPermission_ || !ServiceInstalled()) {
        // A missing service outranks a missing permission when both apply.
        status_ =
            !ServiceInstalled() ? ARSessionStatus::ServiceAppNotAvailable : ARSessionStatus::CameraPermissionNotGranted;
        return;
    }
    if (status_ == ARSessionStatus::ServiceAppNotAvailable || status_ == ARSessionStatus::CameraPermissionNotGranted) {
        // Once the obstacle is gone the session starts afresh, with the full first-time wait even
        // if it has tracked before.
        status_ = ARSessionStatus::Initializing;
        initLeft_ = kFirstInitSeconds;
    }
    bool cover = coverLeft_ > kEpsilon;
    bool fast = motion.speed > kLostSpeed || motion.turn > kLostTurn;
    bool forced = forcedLeft_ > kEpsilon;
    if (status_ == ARSessionStatus::Initializing) {
        // A cover stops the countdown. Fast motion lets it run but holds back its end, so a phone
        // that was shaken all through the start can track on its first slow frame.
        if (!cover) initLeft_ -= dt;
        if (initLeft_ > kEpsilon || cover || fast) return;
        // A loss with a reason comes after the session is up: it reports why it does not track.
        if (forced && forcedReason_ != platform::ARTrackingFailureReason::None) {
            status_ = ARSessionStatus::LostTracking;
            reason_ = forcedReason_;
            calm_ = 0;
        } else if (!forced) {
            status_ = ARSessionStatus::Tracking;
        }
        return;
    }
    // Only a cover or fast motion asks for calm afterwards. A purely forced loss leaves
    // calmNeeded_ at 0, so tracking returns on the first frame after it ends.
    if (cover || fast) calmNeeded_ = kRecoverSeconds;
    if (cover || fast || forced) {
        calm_ = 0;
        reason_ = cover    ? platform::ARTrackingFailureReason::InsufficientLight
                  : forced ? forcedReason_
                           : platform::ARTrackingFailureReason::ExcessiveMotion;
        // A loss keeps its first status while causes change, except that a cover turns it into
        // NotTracking. Fast motion right after a cover therefore stays NotTracking, though the
        // reason is updated.
        if (status_ == ARSessionStatus::Tracking || cover)
            status_ = cover ? ARSessionStatus::NotTracking : ARSessionStatus::LostTracking;
        return;
    }
    if (status_ != ARSessionStatus::Tracking) {
        calm_ += dt;
        // At 0.1 s a frame the fifth calm frame brings tracking back; kEpsilon keeps rounding in
        // the sum from costing a sixth.
        if (calm_ + kEpsilon >= calmNeeded_) status_ = ARSessionStatus::Tracking, calmNeeded_ = 0;
    }
}

void SimulatedRoom::ObserveFrame(const Motion& motion, double dt) {
    everTracked_ = true;
    // camera() reports this copy, so it freezes at the last tracked pose when tracking is lost
    // while the real phone moves on.
    trackedPose_ = truePose();
    // Parallax comes from moving the phone; turning it helps a little, as hands never turn in place.
    float amount = std::clamp(motion.speed / 0.15f + motion.turn / 60.f, 0.f, 1.f);
    finder_->Observe(TrueCamera(), amount, dt, config_.planeFinding);
    observedThisFrame_ = true;
    finder_->Settle(dt);
    // Must follow Observe and Settle, so that anchors are moved off merged planes before anyone
    // queries them this frame.
    FollowMerges();
    SeeLandmarks(amount, dt);
    if (config_.lightEstimation) {
        // Up to 2 percent either way: a room light of 0.5 reads between 0.49 and 0.51. This takes
        // a draw from the shared generator, so switching light estimation shifts the sequence for
        // later draws.
        float wobble = std::uniform_real_distribution<float>(-0.02f, 0.02f)(random_);
        light_ = {true, std::clamp(geometry_->room().light * (1.f + wobble), 0.f, 1.f), geometry_->room().temperature};
    } else {
        light_ = {};
    }
}

// Exact comparison is intended: the slightest change of view means the landmarks must be tested
// again.
bool SimulatedRoom::SameView(const platform::ARCameraFrame& a, const platform::ARCameraFrame& b) {
    return a.pose.position == b.pose.position && a.pose.rotation == b.pose.rotation &&
           a.verticalFieldOfView == b.verticalFieldOfView && a.screenSize == b.screenSize;
}

// Tests run from cheap to costly, since this is called for each landmark; the check for things in
// between comes last.
bool SimulatedRoom::Visible(const platform::ARCameraFrame& camera, const platform::ScreenProjection& projection,
                            glm::vec3 point, int surface, float maxRange) const {
    glm::vec3 toEye = camera.pose.position - point;
    float distance = glm::length(toEye);
    if (distance < 0.2f || distance > maxRange) return false;
    // The eye must be in front of the surface and not at too flat an angle, about 84 degrees from
    // the normal at most. For a point 3 m away, the eye has to stand at least 0.3 m out from the
    // surface's plane.
    if (glm::dot(geometry_->surfaces()[surface].normal, toEye) < 0.1f * distance) return false;
    if (projection.SurelyOffScreen(point)) return false;  // most landmarks, at the cost of a dot product
    glm::vec3 screen = projection(point);
    if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > camera.screenSize.x ||
        screen.y > camera.screenSize.y)
        return false;
    return geometry_->Unblocked(camera.pose.position, point, surface);
}

void SimulatedRoom::SeeLandmarks(float motion, double dt) {
    auto camera = TrueCamera();
    // A phone held still sees what it saw: the room stands, and no landmark gains sight time.
    if (motion <= 0 && pointsSeenFrom_ && SameView(*pointsSeenFrom_, camera)) return;
    // Update and Disable reset this together with visiblePoints_. Clearing the points alone would
    // let the early return above keep an empty cloud for a phone that holds still.
    pointsSeenFrom_ = camera;
    visiblePoints_.clear();
    platform::ScreenProjection projection(camera);  // once a frame, not once a landmark
    for (int i = 0; i < static_cast<int>(landmarks_.size()); ++i) {
        auto& mark = landmarks_[i];
        if (!Visible(camera, projection, mark.position, mark.surface, kPointRange)) continue;
        // At full motion 0.1 s in view is enough, at half motion 0.2 s. The value is not lowered
        // when a landmark leaves the view, so a triangulated one is reported as soon as it is seen
        // again.
        mark.seen += float(dt) * motion * 1.5f;
        if (mark.seen >= kTriangulated) visiblePoints_.push_back(i);
    }
}

void SimulatedRoom::FollowMerges() {
    for (auto [from, to] : finder_->TakeMerges()) {
        for (auto& [id, anchor] : anchors_) {
            if (anchor.trackable != from) continue;
            // Folds in the correction GetAnchor would have added for the old plane, then takes the
            // new plane's present offset as the base. The anchor thus keeps its place at the merge
            // and follows only later corrections of the new plane.
            anchor.pose.position += finder_->Shift(from, anchor.planeOffset);
            anchor.trackable = to;
            anchor.planeOffset = finder_->HeightOffset(to);
        }
    }
}

ARTrackingState SimulatedRoom::LiveState() const {
    return Tracking() ? ARTrackingState::Tracking : ARTrackingState::Paused;
}

void SimulatedRoom::CheckAvailability(std::function<void(platform::ARAvailability)> done) {
    // The caller is answered in the next Update, not inside this call, and gets the availability
    // as it is then.
    due_.push_back([this, done = std::move(done)] {
        if (done) done(availability_);
    });
}

void SimulatedRoom::RequestInstall(bool userRequested, std::function<void(platform::ARInstallStatus)> done) {
    (void)userRequested;
    due_.push_back([this, done = std::move(done)] {
        // Availability changes even without a callback, and before the callback runs. As answers
        // precede StepTracking, an enabled session can leave ServiceAppNotAvailable in the same
        // Update.
        if (installAnswer_ == platform::ARInstallStatus::Success)
            availability_ = platform::ARAvailability::SupportedInstalled;
        if (done) done(installAnswer_);
    });
}

platform::ARCameraFrame SimulatedRoom::camera() const {
    return {trackedPose_, options_.verticalFieldOfView, options_.screenSize};
}

std::vector<platform::ARPlane> SimulatedRoom::planes() const {
    return finder_->Planes(LiveState());
}

std::vector<platform::ARPlane> SimulatedRoom::newPlanes() const {
    if (!observedThisFrame_) return {};
    return finder_->NewPlanes(LiveState());
}

std::vector<platform::ARHit> SimulatedRoom::Raycast(glm::vec2 screenPoint, ARHitFlags flags) const {
    auto frame = camera();
    return Raycast(frame.pose.position, platform::ScreenPointToRay(frame, screenPoint),
                   std::numeric_limits<float>::infinity(), flags);
}

std::vector<platform::ARHit> SimulatedRoom::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                    ARHitFlags flags) const {
    // A direction of no length cannot be normalized. Normalizing the others makes the distances
    // along the ray metres, whatever length the caller passed.
    if (!Tracking() || glm::length(direction) < 1e-6f) return {};
    direction = glm::normalize(direction);
    auto hits = finder_->Raycast(origin, direction, maxDistance, flags);
    if (HasFlag(flags, ARHitFlags::FeaturePoint)) {
        // Only points in the current cloud can be hit, so a landmark that is out of view or not
        // yet triangulated is passed over.
        for (int index : visiblePoints_) {
            glm::vec3 p = landmarks_[index].position;
            float along = glm::dot(p - origin, direction);
            if (along <= 0 || along > maxDistance) continue;
            // The ray passes near enough to pick the point: a cone that widens with distance.
            if (glm::length(p - origin - direction * along) > std::max(0.02f, 0.015f * along)) continue;
            hits.push_back({{p, glm::quat(1, 0, 0, 0)}, along, kFirstPointId + index, ARHitFlags::FeaturePoint});
        }
    }
    // Stable, so at equal distance the finder's hits stay ahead of feature points.
    std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    return hits;
}

engine::Result<platform::ARAnchorId> SimulatedRoom::CreateAnchor(platform::ARTrackableId trackable,
                                                                 const platform::ARPose& pose) {
    using engine::ErrorKind;
    if (!Tracking()) return engine::MakeError(ErrorKind::Invalid, "cannot make an anchor while not tracking");
    // Any landmark's id will do, whether or not it is in view now; ids below kFirstPointId are
    // left for the finder to judge.
    bool point = trackable >= kFirstPointId && trackable - kFirstPointId < int64_t(landmarks_.size());
    if (!point && !finder_->IsLivePlane(trackable))
        return engine::MakeError(ErrorKind::NotFound, "no live trackable " + std::to_string(trackable));
    // The plane's offset is recorded as the base for later corrections. Points do not shift, so
    // theirs is 0.
    anchors_[nextAnchor_] = {trackable, pose, point ? 0.f : finder_->HeightOffset(trackable)};
    return nextAnchor_++;
}

bool SimulatedRoom::RemoveAnchor(platform::ARAnchorId anchor) {
    return anchors_.erase(anchor) > 0;
}

std::optional<platform::ARAnchor> SimulatedRoom::GetAnchor(platform::ARAnchorId id) const {
    auto it = anchors_.find(id);
    if (it == anchors_.end()) return std::nullopt;
    const Anchor& a = it->second;
    platform::ARPose pose = a.pose;
    // Only anchors on planes are corrected. Trackable 0 marks a resolved cloud anchor, and ids
    // from kFirstPointId up are points; both keep the stored pose.
    if (a.trackable != 0 && a.trackable < kFirstPointId) pose.position += finder_->Shift(a.trackable, a.planeOffset);
    return platform::ARAnchor{id, a.trackable, LiveState(), pose};
}

// The fourth component is the sight time capped at 1, so it runs from 0.15, where points start to
// be reported, up to 1.
std::vector<glm::vec4> SimulatedRoom::pointCloud() const {
    std::vector<glm::vec4> out;
    out.reserve(visiblePoints_.size());
    for (int index : visiblePoints_)
        out.emplace_back(landmarks_[index].position, std::min(1.f, landmarks_[index].seen));
    return out;
}

// The picture is rendered in blocks of 8 pixels: enough for snapshots and thumbnails, cheap enough to
// take on demand.
platform::ARCameraImage SimulatedRoom::CameraImage() const {
    constexpr int kBlock = 8;
    platform::ARCameraImage image{options_.screenSize.x, options_.screenSize.y, {}};
    image.rgb.assign(size_t(image.width) * image.height * 3, 0);
    // Tracking is not required, and the true pose is used: the picture goes on showing the real
    // view during a loss. A disabled or covered camera gives a black picture of full size.
    if (!enabled_ || covered()) return image;
    auto camera = TrueCamera();
    // A room with light 0 is still drawn at a quarter of its brightness; light 0.5 gives 0.625.
    float light = 0.25f + 0.75f * geometry_->room().light;
    for (int by = 0; by < image.height; by += kBlock) {
        for (int bx = 0; bx < image.width; bx += kBlock) {
            // Blocks at the right and bottom edges shrink to fit when the size is no multiple of
            // 8, which keeps the writes below inside the buffer.
            int w = std::min(kBlock, image.width - bx), h = std::min(kBlock, image.height - by);
            // One ray through the block's centre colours all of it. Screen points count from the
            // bottom: in a picture 1920 high, the top block is sampled at 1920 - 4 = 1916.
            glm::vec2 point(bx + w * 0.5f, image.height - (by + h * 0.5f));  // rows run top down
            glm::vec3 direction = platform::ScreenPointToRay(camera, point);
            auto hit = geometry_->Raycast(camera.pose.position, direction, 100.f);
            glm::vec3 color(0.16f, 0.16f, 0.18f);
            if (hit) color = geometry_->Color(hit->surface, camera.pose.position + direction * hit->distance);
            glm::u8vec3 rgb(glm::clamp(color * light, 0.f, 1.f) * 255.f);
            for (int y = by; y < by + h; ++y) {
                uint8_t* row = image.rgb.data() + (size_t(y) * image.width + bx) * 3;
                for (int x = 0; x < w; ++x) row[x * 3] = rgb.r, row[x * 3 + 1] = rgb.g, row[x * 3 + 2] = rgb.b;
            }
        }
    }
    return image;
}

// Cloud anchors go to the room's shared service, which answers after its delay. A hosted anchor is
// stored as it stood when hosting was asked for (later plane corrections do not move the cloud's copy)
// and needs tracking when the answer comes; a resolved one becomes a local anchor on no trackable.
void SimulatedRoom::HostCloudAnchor(platform::ARAnchorId anchor,
                                    std::function<void(platform::ARCloudAnchorState, std::string)> done) {
    using platform::ARCloudAnchorState;
    // An unknown anchor is not refused here; it is reported with the delayed answer, after the
    // checks for the service and tracking.
    auto local = GetAnchor(anchor);
    auto answer = [this, local, done = std::move(done)] {
        if (!done) return;
        if (!cloud_) return done(ARCloudAnchorState::ErrorServiceUnavailable, std::string());
        if (!Tracking()) return done(ARCloudAnchorState::ErrorNotTracking, std::string());
        if (!local) return done(ARCloudAnchorState::ErrorInternal, std::string());
        auto [state, id] = cloud_->Host(local->pose);
        done(state, id);
    };
    // The delay is read now, but the service is looked up again when the answer comes. Without a
    // service the failure is still answered by Update, not inside this call.
    timed_.emplace_back(cloud_ ? cloud_->options().delaySeconds : 0.0, std::move(answer));
}

void SimulatedRoom::ResolveCloudAnchor(
    const std::string& cloudId,
    std::function<void(platform::ARCloudAnchorState, std::optional<platform::ARAnchor>)> done) {
    using platform::ARCloudAnchorState;
    // The id is copied because the caller's string may be gone by the time of the answer.
    auto answer = [this, cloudId, done = std::move(done)] {
        // Without a callback nothing is resolved, so no anchor is left behind whose id nobody was
        // told.
        if (!done) return;
        if (!cloud_) return done(ARCloudAnchorState::ErrorServiceUnavailable, std::nullopt);
        if (!Tracking()) return done(ARCloudAnchorState::ErrorNotTracking, std::nullopt);
        auto [state, pose] = cloud_->Resolve(cloudId);
        if (state != ARCloudAnchorState::Success || !pose) return done(state, std::nullopt);
        anchors_[nextAnchor_] = {0, *pose, 0.f};
        done(state, GetAnchor(nextAnchor_++));
    };
    timed_.emplace_back(cloud_ ? cloud_->options().delaySeconds : 0.0, std::move(answer));
}

void SimulatedRoom::PlaceCamera(glm::vec3 position, float yawDegrees, float pitchDegrees) {
    position_ = position;
    yaw_ = yawTarget_ = yawDegrees;
    pitch_ = pitchTarget_ = pitchDegrees;
    // Drops motions under way, which would otherwise pull the phone back to their old targets. The
    // jump bypasses StepCamera, so it does not count as speed.
    moving_ = looking_ = false;
    trackedPose_ = truePose();
}

}  // namespace sim
