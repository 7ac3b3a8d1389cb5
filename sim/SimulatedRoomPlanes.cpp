/*
 * Imitates how an AR service gradually finds planes on the surfaces of a simulated room. Each
 * surface except a box's underside is cut into a grid of cells, and Observe adds evidence to the
 * cells that the moving camera sees well. Once cells reach 1, Relabel groups the filled ones into
 * connected patches, and Absorb starts, grows or merges planes from them. A plane starts slightly
 * off its surface, and Settle shrinks that offset. Planes stay in one list whose positions give
 * their ids, so entries keep their place even after a merge.
 */
#include "sim/SimulatedRoomPlanes.h"

#include <algorithm>
#include <cmath>

namespace sim {

using platform::ARHit;
using platform::ARHitFlags;
using platform::ARPlaneFindingMode;
using platform::ARTrackableId;
using platform::ARTrackingState;

namespace {

constexpr float kCellSize = 0.25f;
// Smallest patch that can start a plane; a patch that already holds one may grow by single cells.
constexpr int kMinCells = 3;
constexpr float kMaxRange = 4.f;
constexpr float kFirstError = 0.015f;
constexpr double kSettleSeconds = 0.6;

bool Finds(ARPlaneFindingMode mode, bool horizontal) {
    if (mode == ARPlaneFindingMode::HorizontalAndVertical) return true;
    return horizontal ? mode == ARPlaneFindingMode::Horizontal : mode == ARPlaneFindingMode::Vertical;
}

int64_t Cross(glm::ivec2 o, glm::ivec2 a, glm::ivec2 b) {
    return int64_t(a.x - o.x) * (b.y - o.y) - int64_t(a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull without collinear points.
std::vector<glm::ivec2> Hull(std::vector<glm::ivec2> points) {
    auto less = [](glm::ivec2 a, glm::ivec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(points.begin(), points.end(), less);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    std::vector<glm::ivec2> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The way back starts at the last but one point, and `lower` keeps it from popping the
    // finished lower chain.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

bool InsideConvex(const std::vector<glm::ivec2>& hull, glm::vec2 p) {
    if (hull.size() < 3) return false;
    for (size_t i = 0; i < hull.size(); ++i) {
        glm::vec2 a(hull[i]), b(hull[(i + 1) % hull.size()]);
        // Relies on the counter-clockwise order from Hull: a negative value puts p to the right of
        // an edge, thus outside. Points on an edge count as inside.
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
    }
    return true;
}

float DistanceToSurface(const RoomSurface& s, glm::vec3 p) {
    glm::vec3 d = p - s.center;
    glm::vec3 nearest = s.center + s.u * std::clamp(glm::dot(d, s.u), -s.halfU, s.halfU) +
                        s.v * std::clamp(glm::dot(d, s.v), -s.halfV, s.halfV);
    return glm::distance(nearest, p);
}

}  // namespace

PlaneFinder::PlaneFinder(const RoomGeometry& geometry, std::mt19937& random) : geometry_(geometry), random_(random) {
    auto& surfaces = geometry_.surfaces();
    for (int s = 0; s < static_cast<int>(surfaces.size()); ++s) {
        auto& surface = surfaces[s];
        if (surface.kind == SurfaceKind::BoxBottom) continue;
        Grid g;
        g.surface = s;
        // The count is rounded and the cell stretched to fit: 1.1 m / 0.25 is 4.4, so 4 cells of
        // 0.275 m. The minimum of one keeps small faces from dividing by zero below.
        g.nu = std::max(1, int(std::lround(surface.halfU * 2 / kCellSize)));
        g.nv = std::max(1, int(std::lround(surface.halfV * 2 / kCellSize)));
        g.cellU = surface.halfU * 2 / g.nu, g.cellV = surface.halfV * 2 / g.nv;
        g.horizontal = surface.kind == SurfaceKind::Floor || surface.kind == SurfaceKind::BoxTop;
        g.evidence.assign(g.nu * g.nv, 0.f);
        g.plane.assign(g.nu * g.nv, -1);
        g.hidden.assign(g.nu * g.nv, 0);
        // Worked out once because the room does not change. Cell (i, j) is stored at j * nu + i,
        // an order that Relabel and Reshape undo with % and /.
        for (int j = 0; j < g.nv; ++j)
            for (int i = 0; i < g.nu; ++i) g.hidden[j * g.nu + i] = geometry_.Hidden(s, CellCenter(g, i, j));
        grids_.push_back(std::move(g));
    }
}

glm::vec3 PlaneFinder::CellCenter(const Grid& g, int i, int j) const {
    auto& s = geometry_.surfaces()[g.surface];
    return s.center + s.u * ((i + 0.5f) * g.cellU - s.halfU) + s.v * ((j + 0.5f) * g.cellV - s.halfV);
}

// `c` counts grid corners, not cell centres: (0, 0) is the surface's corner at -halfU, -halfV and
// (nu, nv) the opposite one. The plane's current error moves the point off the surface along the
// normal.
glm::vec3 PlaneFinder::Corner(const Plane& p, glm::vec2 c) const {
    auto& g = grids_[p.grid];
    auto& s = geometry_.surfaces()[g.surface];
    return s.center + s.u * (c.x * g.cellU - s.halfU) + s.v * (c.y * g.cellV - s.halfV) + s.normal * p.error;
}

float PlaneFinder::Evidence(const Grid& g, int i, int j, const platform::ARCameraFrame& camera,
                            const platform::ScreenProjection& projection) const {
    auto& s = geometry_.surfaces()[g.surface];
    glm::vec3 p = CellCenter(g, i, j);
    glm::vec3 toEye = camera.pose.position - p;
    float distance = glm::length(toEye);
    if (distance < 0.3f || distance > kMaxRange) return 0;
    float facing = glm::dot(s.normal, toEye) / distance;
    if (facing < 0.15f) return 0;  // too grazing to see texture
    glm::vec3 screen = projection(p);
    if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > camera.screenSize.x ||
        screen.y > camera.screenSize.y)
        return 0;
    if (!geometry_.Unblocked(camera.pose.position, p, g.surface)) return 0;
    // Full weight up to 2.5 m, then a straight fall to 0 at kMaxRange: 3.25 m gives 0.5.
    float range = distance < 2.5f ? 1.f : (kMaxRange - distance) / 1.5f;
    // With texture 0.3, seen straight on from 1 m, the rate is 0.4 + 0.54 = 0.94, so at motion 1 a
    // cell fills in just over a second.
    return (0.4f + 1.8f * s.texture) * facing * range;
}

void PlaneFinder::Observe(const platform::ARCameraFrame& camera, float motion, double dt, ARPlaneFindingMode mode) {
    // Cleared before the early return, so NewPlanes reports nothing after a frame without motion.
    fresh_.clear();
    if (motion <= 0 || mode == ARPlaneFindingMode::Disabled) return;
    platform::ScreenProjection projection(camera);  // once a frame, not once a cell
    for (int gi = 0; gi < static_cast<int>(grids_.size()); ++gi) {
        Grid& g = grids_[gi];
        if (!Finds(mode, g.horizontal)) continue;
        if (DistanceToSurface(geometry_.surfaces()[g.surface], camera.pose.position) > kMaxRange) continue;
        for (int j = 0; j < g.nv; ++j) {
            for (int i = 0; i < g.nu; ++i) {
                int c = j * g.nu + i;
                // Full cells are skipped and evidence is not taken away, so a patch can grow but
                // not shrink; Absorb counts on that.
                if (g.hidden[c] || g.evidence[c] >= 1) continue;
                float e = Evidence(g, i, j, camera, projection);
                if (e <= 0) continue;
                g.evidence[c] += float(dt) * motion * e;
                if (g.evidence[c] >= 1) g.changed = true;
            }
        }
        if (g.changed) Relabel(gi);
    }
}

void PlaneFinder::Relabel(int grid) {
    Grid& g = grids_[grid];
    g.changed = false;
    std::vector<uint8_t> seen(g.evidence.size(), 0);
    for (int start = 0; start < static_cast<int>(g.evidence.size()); ++start) {
        if (seen[start] || g.evidence[start] < 1) continue;
        std::vector<int> component{start};
        seen[start] = 1;
        // The component is its own queue and grows inside the loop, hence the index instead of
        // iterators. Neighbours share an edge; cells that touch just at a corner are not joined.
        for (size_t k = 0; k < component.size(); ++k) {
            int c = component[k], i = c % g.nu, j = c / g.nu;
            const int next[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
            for (auto [ni, nj] : next) {
                if (ni < 0 || nj < 0 || ni >= g.nu || nj >= g.nv) continue;
                int n = nj * g.nu + ni;
                if (!seen[n] && g.evidence[n] >= 1) seen[n] = 1, component.push_back(n);
            }
        }
        Absorb(grid, component);
    }
}

void PlaneFinder::Absorb(int grid, const std::vector<int>& component) {
    Grid& g = grids_[grid];
    std::vector<int> owners;
    for (int c : component)
        if (g.plane[c] >= 0 && std::find(owners.begin(), owners.end(), g.plane[c]) == owners.end())
            owners.push_back(g.plane[c]);
    // Sorted so that on equal size the strict comparison below keeps the oldest plane.
    std::sort(owners.begin(), owners.end());
    int survivor = -1;
    if (owners.empty()) {
        // These cells stay without a plane and are looked at again at the next Relabel of this
        // grid.
        if (static_cast<int>(component.size()) < kMinCells) return;
        Plane plane;
        // Ids are the index plus one, which Find relies on and which leaves 0 to mean no plane.
        plane.id = static_cast<ARTrackableId>(planes_.size()) + 1;
        plane.grid = grid;
        plane.error = std::uniform_real_distribution<float>(-kFirstError, kFirstError)(random_);
        planes_.push_back(plane);
        fresh_.push_back(plane.id);
        survivor = static_cast<int>(planes_.size()) - 1;
    } else {
        survivor = owners[0];
        for (int o : owners)
            if (planes_[o].cells > planes_[survivor].cells) survivor = o;
        for (int o : owners) {
            if (o == survivor) continue;
            // The absorbed plane keeps its entry and last shape; its cells pass to the survivor
            // below, so it does not turn up as an owner again.
            planes_[o].subsumedBy = planes_[survivor].id;
            merges_.emplace_back(planes_[o].id, planes_[survivor].id);
        }
    }
    // The patch holds all the cells the survivor had, so an equal count means an unchanged shape.
    if (planes_[survivor].cells == static_cast<int>(component.size())) return;
    for (int c : component) g.plane[c] = survivor;
    Reshape(planes_[survivor], g, component);
}

void PlaneFinder::Reshape(Plane& plane, const Grid& grid, const std::vector<int>& cells) {
    plane.cells = static_cast<int>(cells.size());
    std::vector<glm::ivec2> corners;
    corners.reserve(cells.size() * 4);
    plane.lo = glm::ivec2(grid.nu, grid.nv), plane.hi = glm::ivec2(0);
    for (int c : cells) {
        glm::ivec2 cell(c % grid.nu, c / grid.nu);
        // hi is one past the last cell, in the corner units that Corner takes: cells (2, 1) and
        // (3, 1) give lo (2, 1) and hi (4, 2).
        plane.lo = glm::min(plane.lo, cell), plane.hi = glm::max(plane.hi, cell + 1);
        for (glm::ivec2 d : {glm::ivec2(0, 0), glm::ivec2(1, 0), glm::ivec2(0, 1), glm::ivec2(1, 1)})
            corners.push_back(cell + d);
    }
    // The hull also covers the notch of an L-shaped patch, so the boundary can include cells not
    // yet seen.
    plane.hull = Hull(std::move(corners));
}

void PlaneFinder::Settle(double dt) {
    // The exponential makes the result independent of the frame rate: two steps of 0.3 s keep as
    // much as one of 0.6 s, about 37%. A merged plane's offset stays frozen.
    float keep = float(std::exp(-dt / kSettleSeconds));
    for (auto& p : planes_)
        if (!p.subsumedBy) p.error *= keep;
}

platform::ARPose PlaneFinder::CenterPose(const Plane& plane) const {
    auto& s = geometry_.surfaces()[grids_[plane.grid].surface];
    platform::ARPose pose;
    pose.position = Corner(plane, glm::vec2(plane.lo + plane.hi) * 0.5f);
    // The local y axis is the normal. The third axis comes from the cross product rather than s.v,
    // so that the matrix is a proper rotation, as quat_cast needs.
    pose.rotation = glm::normalize(glm::quat_cast(glm::mat3(s.u, s.normal, glm::cross(s.u, s.normal))));
    return pose;
}

platform::ARPlane PlaneFinder::ToRecord(const Plane& plane, ARTrackingState live) const {
    auto& g = grids_[plane.grid];
    platform::ARPlane out;
    out.id = plane.id;
    out.trackingState = plane.subsumedBy ? ARTrackingState::Stopped : live;
    out.type = g.horizontal ? platform::ARPlaneType::HorizontalUpwardFacing : platform::ARPlaneType::Vertical;
    out.centerPose = CenterPose(plane);
    out.extent = glm::vec2(plane.hi - plane.lo) * glm::vec2(g.cellU, g.cellV);
    for (auto c : plane.hull) out.boundary.push_back(Corner(plane, glm::vec2(c)));
    out.subsumedBy = plane.subsumedBy;
    return out;
}

std::vector<platform::ARPlane> PlaneFinder::Planes(ARTrackingState live) const {
    std::vector<platform::ARPlane> out;
    for (auto& p : planes_) out.push_back(ToRecord(p, live));
    return out;
}

std::vector<platform::ARPlane> PlaneFinder::NewPlanes(ARTrackingState live) const {
    std::vector<platform::ARPlane> out;
    for (auto id : fresh_)
        if (auto* p = Find(id)) out.push_back(ToRecord(*p, live));
    return out;
}

const PlaneFinder::Plane* PlaneFinder::Find(ARTrackableId id) const {
    // The pointer holds until planes_ next grows, so it must not be kept across Observe.
    if (id < 1 || id > static_cast<ARTrackableId>(planes_.size())) return nullptr;
    return &planes_[id - 1];
}

bool PlaneFinder::IsLivePlane(ARTrackableId id) const {
    auto* p = Find(id);
    return p && !p->subsumedBy;
}

// The offset runs along the surface's normal, so for a wall it is sideways. An unknown id gives 0.
float PlaneFinder::HeightOffset(ARTrackableId id) const {
    auto* p = Find(id);
    return p ? p->error : 0.f;
}

// How far the plane has moved since its offset was `since`: from 0.010 to 0.004 is 6 mm against
// the normal.
glm::vec3 PlaneFinder::Shift(ARTrackableId id, float since) const {
    auto* p = Find(id);
    if (!p) return glm::vec3(0.f);
    return geometry_.surfaces()[grids_[p->grid].surface].normal * (p->error - since);
}

std::vector<std::pair<ARTrackableId, ARTrackableId>> PlaneFinder::TakeMerges() {
    return std::exchange(merges_, {});
}

std::vector<ARHit> PlaneFinder::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                        ARHitFlags flags) const {
    std::vector<ARHit> hits;
    for (auto& plane : planes_) {
        if (plane.subsumedBy) continue;
        auto& g = grids_[plane.grid];
        auto& s = geometry_.surfaces()[g.surface];
        float facing = glm::dot(direction, s.normal);
        if (facing > -1e-6f) continue;  // from behind or along it
        platform::ARPose center = CenterPose(plane);
        float t = glm::dot(center.position - origin, s.normal) / facing;
        if (t <= 0 || t > maxDistance) continue;
        glm::vec3 q = origin + direction * t;
        glm::vec3 fromCorner = q - Corner(plane, glm::vec2(0.f));
        // The hit in cell units, as lo, hi and the hull use: 0.6 m along u with 0.25 m cells is
        // 2.4. Measuring from Corner takes the plane's offset into account.
        glm::vec2 cell(glm::dot(fromCorner, s.u) / g.cellU, glm::dot(fromCorner, s.v) / g.cellV);
        bool inBounds = glm::all(glm::greaterThanEqual(cell, glm::vec2(plane.lo))) &&
                        glm::all(glm::lessThanEqual(cell, glm::vec2(plane.hi)));
        ARHitFlags type = ARHitFlags::None;
        // The tightest requested type wins; one that was not asked for, or does not fit, falls
        // through to the next wider one.
        if (HasFlag(flags, ARHitFlags::PlaneWithinPolygon) && InsideConvex(plane.hull, cell))
            type = ARHitFlags::PlaneWithinPolygon;
        else if (HasFlag(flags, ARHitFlags::PlaneWithinBounds) && inBounds)
            type = ARHitFlags::PlaneWithinBounds;
        else if (HasFlag(flags, ARHitFlags::PlaneWithinInfinity))
            type = ARHitFlags::PlaneWithinInfinity;
        if (type == ARHitFlags::None) continue;
        hits.push_back(ARHit{{q, center.rotation}, t, plane.id, type});
    }
    // At most one hit per plane, in the order the planes were found, not by distance. Furniture in
    // front of a plane does not stop the ray.
    return hits;
}

}  // namespace sim
