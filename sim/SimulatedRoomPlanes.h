#pragma once

// How the simulated AR service finds planes. Every flat surface of the room is cut into cells of about
// 25 cm; a cell collects evidence while the camera looks at it from a useful distance and angle and the
// view moves (parallax), faster on textured surfaces. Once a cell has enough it is mapped. Connected
// mapped cells make one plane: a new patch becomes a plane when it has three cells, a plane grows as its
// patch does, and when two patches meet the bigger plane subsumes the other. A new plane's height is off
// by up to 1.5 cm and settles while the session tracks, so anchors on it move with it.
//
// Owned by SimulatedRoom; main thread; deterministic (cells and planes are walked in a fixed order).

#include "platform/ARService.h"
#include "sim/SimulatedRoomModel.h"

#include <random>
#include <utility>
#include <vector>

namespace sim {

class PlaneFinder {
public:
    PlaneFinder(const RoomGeometry& geometry, std::mt19937& random);

    // One frame of tracked looking through `camera` with the given amount of view motion (0..1).
    void Observe(const platform::ARCameraFrame& camera, float motion, double dt, platform::ARPlaneFindingMode mode);
    // The tracked session refines its plane heights.
    void Settle(double dt);

    std::vector<platform::ARPlane> Planes(platform::ARTrackingState live) const;
    std::vector<platform::ARPlane> NewPlanes(platform::ARTrackingState live) const;
    bool IsLivePlane(platform::ARTrackableId id) const;
    // Where a point stuck to the plane at `since` (an earlier HeightOffset) has moved.
    glm::vec3 Shift(platform::ARTrackableId id, float since) const;
    float HeightOffset(platform::ARTrackableId id) const;
    // Plane merges since the last call: (subsumed, survivor).
    std::vector<std::pair<platform::ARTrackableId, platform::ARTrackableId>> TakeMerges();

    std::vector<platform::ARHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                         platform::ARHitFlags flags) const;

private:
    struct Grid {
        int surface = -1;
        int nu = 0, nv = 0;
        float cellU = 0, cellV = 0;
        bool horizontal = true;
        std::vector<float> evidence;  // >= 1: mapped
        std::vector<int> plane;       // index into planes_, -1 none
        std::vector<uint8_t> hidden;
        bool changed = false;
    };
    struct Plane {
        platform::ARTrackableId id = 0;
        int grid = -1;
        int cells = 0;
        glm::ivec2 lo{0}, hi{0};       // cell-corner bounds
        std::vector<glm::ivec2> hull;  // cell corners, counter-clockwise in (u, v)
        float error = 0;
        platform::ARTrackableId subsumedBy = 0;
    };

    glm::vec3 CellCenter(const Grid& g, int i, int j) const;
    glm::vec3 Corner(const Plane& p, glm::vec2 c) const;
    float Evidence(const Grid& g, int i, int j, const platform::ARCameraFrame& camera,
                   const platform::ScreenProjection& projection) const;
    void Relabel(int grid);
    void Absorb(int grid, const std::vector<int>& component);
    void Reshape(Plane& plane, const Grid& grid, const std::vector<int>& cells);
    platform::ARPlane ToRecord(const Plane& plane, platform::ARTrackingState live) const;
    platform::ARPose CenterPose(const Plane& plane) const;
    const Plane* Find(platform::ARTrackableId id) const;

    const RoomGeometry& geometry_;
    std::mt19937& random_;
    std::vector<Grid> grids_;
    std::vector<Plane> planes_;  // oldest first; ids 1, 2, ...
    std::vector<platform::ARTrackableId> fresh_;
    std::vector<std::pair<platform::ARTrackableId, platform::ARTrackableId>> merges_;
};

}  // namespace sim
