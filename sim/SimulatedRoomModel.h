#pragma once

// The simulated room as data: what a room file describes (floors, walls, boxes, texture, light, the AR
// service's answers) and the geometry built from it, which the simulated AR service looks through.
//
// Room file: plain text, one item a line, "#" starts a comment. Heights are metres from the phone's
// starting position, so floors are negative.
//   seed 42                       random seed of everything the room makes up (feature points, noise)
//   light 0.6                     the room's light level, 0..1 (the camera's average pixel brightness)
//   temperature 6500              the light's colour temperature in kelvin, as the light estimate reports it
//   texture 0.3                   how textured the floors are, 0 (plain) .. 1
//   floor -1.25                   the floor, over the walls' extent (10 m square without walls)
//   floor -1.20 X0 Z0 X1 Z1       a raised floor-level area over that rectangle: a rug, a low platform
//   wall X0 Z0 X1 Z1 HEIGHT       a wall standing on the lowest floor
//   box NAME CX CY CZ SX SY SZ    furniture: an upright box by centre and size
//   availability 203              what the availability check answers (platform::ARAvailability)
//   install 100                   what an install request answers (platform::ARInstallStatus)

#include "engine/Result.h"
#include "platform/ARService.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace sim {

struct RoomFloor {
    float height = 0;
    bool bounded = false;          // false: the whole room
    glm::vec2 min{0.f}, max{0.f};  // x, z
};

struct RoomWall {
    glm::vec2 a{0.f}, b{0.f};  // x, z
    float height = 0;
};

struct RoomBox {
    std::string name;
    glm::vec3 center{0.f}, size{0.f};
};

struct RoomDescription {
    uint32_t seed = 1;
    float light = 0.6f;
    float temperature = 6500;
    float texture = 0.5f;
    std::vector<RoomFloor> floors;
    std::vector<RoomWall> walls;
    std::vector<RoomBox> boxes;
    platform::ARAvailability availability = platform::ARAvailability::SupportedInstalled;
    platform::ARInstallStatus install = platform::ARInstallStatus::Success;
};

// `name` is what the errors call the text ("room file demo.room line 3: ...").
engine::Result<RoomDescription> ParseRoom(std::string_view text, std::string_view name);
engine::Result<RoomDescription> LoadRoomFile(const std::filesystem::path& path);

enum class SurfaceKind { Floor, Wall, BoxTop, BoxSide, BoxBottom };

// A rectangle of the room: centre, two unit axes in it and its normal (towards the room for walls).
struct RoomSurface {
    SurfaceKind kind = SurfaceKind::Floor;
    glm::vec3 center{0.f}, u{1, 0, 0}, v{0, 0, 1}, normal{0, 1, 0};
    float halfU = 0, halfV = 0;
    float texture = 0;    // 0..1: how many features it shows
    int owner = -1;       // index of its floor, wall or box
    bool raised = false;  // a bounded floor area
};

class RoomGeometry {
public:
    explicit RoomGeometry(const RoomDescription& room);

    struct Hit {
        float distance = 0;
        int surface = -1;
    };

    const std::vector<RoomSurface>& surfaces() const { return surfaces_; }
    const RoomDescription& room() const { return room_; }
    float lowestFloor() const { return lowestFloor_; }

    // The nearest surface along a unit direction, closer than maxDistance.
    std::optional<Hit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance) const;
    // Nothing stands between the eye and the point on `surface`.
    bool Unblocked(glm::vec3 eye, glm::vec3 point, int surface) const;
    // The point of a surface lies under a raised floor or inside furniture, so no camera ever sees it.
    bool Hidden(int surface, glm::vec3 point) const;
    // What the camera sees at a point of a surface, before the room's light.
    glm::vec3 Color(int surface, glm::vec3 point) const;

private:
    void AddFloors();
    void AddWalls();
    void AddBox(int index);

    RoomDescription room_;
    std::vector<RoomSurface> surfaces_;
    float lowestFloor_ = 0;
    glm::vec2 boundsMin_{-5.f}, boundsMax_{5.f};
};

// Where a ray meets the surface's rectangle, if ahead of the origin.
std::optional<float> IntersectSurface(const RoomSurface& s, glm::vec3 origin, glm::vec3 direction);

}  // namespace sim
