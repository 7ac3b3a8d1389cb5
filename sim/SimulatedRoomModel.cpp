/*
 * Turns a text description of a room into rectangles that rays can be tested against. ParseRoom
 * splits the text into lines and words and passes each non-empty line to ParseLine, which checks
 * it and adds it to one RoomDescription; the first bad line ends the parse with an error.
 * RoomGeometry copies that description and builds its surfaces once, in the constructor, after
 * finding the lowest floor and the walls' extent that the floor and wall builders read. Its const
 * queries then work on the finished list.
 */
#include "sim/SimulatedRoomModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace sim {
namespace {

using engine::ErrorKind;
using engine::MakeError;

// The words are views into `line`, so they last only as long as its text does. A carriage return
// counts as a space, which lets files with Windows line ends parse the same way.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<float> Number(std::string_view word) {
    float value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be used up, so "1.5m" stops at the "m" and fails. from_chars also
    // accepts "inf" and "nan"; a NaN would pass the range tests in ParseLine.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Reads `count` numbers from words[first...]; an error text names what the line should hold.
std::optional<std::string> Numbers(const std::vector<std::string_view>& words, size_t first, size_t count,
                                   const char* usage, std::vector<float>& out) {
    // Extra words are refused as well as missing ones; `first` skips the key, and for a box its
    // name too.
    if (words.size() != first + count) return std::string("expected ") + usage;
    for (size_t i = first; i < words.size(); ++i) {
        auto n = Number(words[i]);
        if (!n) return "\"" + std::string(words[i]) + "\" is not a number";
        out.push_back(*n);
    }
    return std::nullopt;
}

bool KnownAvailability(int v) {
    return v == 0 || v == 1 || v == 2 || v == 100 || v == 201 || v == 202 || v == 203;
}

bool KnownInstall(int v) {
    return v == 100 || v == 200 || v == 201 || v == 202;
}

// One line into the room; the answer is the problem with it, if any.
std::optional<std::string> ParseLine(const std::vector<std::string_view>& w, RoomDescription& room) {
    std::string_view key = w[0];
    std::vector<float> n;
    if (key == "seed" || key == "availability" || key == "install") {
        if (auto bad = Numbers(w, 1, 1, "one whole number", n)) return bad;
        if (n[0] < 0 || n[0] != std::floor(n[0])) return "expected one whole number";
        int value = static_cast<int>(n[0]);
        if (key == "seed") {
            room.seed = static_cast<uint32_t>(n[0]);
        } else if (key == "availability") {
            if (!KnownAvailability(value)) return "unknown availability answer " + std::to_string(value);
            room.availability = static_cast<platform::ARAvailability>(value);
        } else {
            if (!KnownInstall(value)) return "unknown install answer " + std::to_string(value);
            room.install = static_cast<platform::ARInstallStatus>(value);
        }
    } else if (key == "light" || key == "texture") {
        if (auto bad = Numbers(w, 1, 1, "one number from 0 to 1", n)) return bad;
        if (n[0] < 0 || n[0] > 1) return std::string(key) + " must lie between 0 and 1";
        (key == "light" ? room.light : room.texture) = n[0];
    } else if (key == "temperature") {
        if (auto bad = Numbers(w, 1, 1, "one colour temperature in kelvin", n)) return bad;
        if (n[0] < 1000 || n[0] > 20000) return std::string("temperature must lie between 1000 and 20000 kelvin");
        room.temperature = n[0];
    } else if (key == "floor") {
        if (w.size() != 2 && w.size() != 6) return std::string("expected floor HEIGHT [X0 Z0 X1 Z1]");
        if (auto bad = Numbers(w, 1, w.size() - 1, "floor HEIGHT [X0 Z0 X1 Z1]", n)) return bad;
        if (n[0] >= 0) return std::string("a floor lies below the phone: its height must be negative");
        RoomFloor floor{n[0], w.size() == 6, {}, {}};
        if (floor.bounded) {
            // The corners may come in any order: "floor -1.2 2 1 0 3" gives min (0, 1) and max (2,
            // 3).
            floor.min = {std::min(n[1], n[3]), std::min(n[2], n[4])};
            floor.max = {std::max(n[1], n[3]), std::max(n[2], n[4])};
            if (floor.max.x - floor.min.x <= 0 || floor.max.y - floor.min.y <= 0)
                return std::string("the floor's rectangle is empty");
        }
        room.floors.push_back(floor);
    } else if (key == "wall") {
        if (auto bad = Numbers(w, 1, 5, "wall X0 Z0 X1 Z1 HEIGHT", n)) return bad;
        RoomWall wall{{n[0], n[1]}, {n[2], n[3]}, n[4]};
        // AddWalls normalizes b - a, which has no direction when both ends coincide.
        if (glm::distance(wall.a, wall.b) <= 0 || wall.height <= 0)
            return std::string("a wall needs a length and a height");
        room.walls.push_back(wall);
    } else if (key == "box") {
        // A name that reads as a number is refused even when the word count is right: "box 7 0 0 0
        // 1 1 1" fails here.
        if (w.size() < 2 || Number(w[1])) return std::string("expected box NAME CX CY CZ SX SY SZ");
        if (auto bad = Numbers(w, 2, 6, "box NAME CX CY CZ SX SY SZ", n)) return bad;
        RoomBox box{std::string(w[1]), {n[0], n[1], n[2]}, {n[3], n[4], n[5]}};
        if (box.size.x <= 0 || box.size.y <= 0 || box.size.z <= 0) return std::string("a box needs a size");
        room.boxes.push_back(std::move(box));
    } else {
        return "unknown item \"" + std::string(key) + "\"";
    }
    return std::nullopt;
}

}  // namespace

engine::Result<RoomDescription> ParseRoom(std::string_view text, std::string_view name) {
    // Settings without a line keep their defaults; a repeated one takes the last value, while
    // floors, walls and boxes add up.
    RoomDescription room;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        // On a last line without a newline, find gives npos and the min turns it into the text's
        // end; start then passes the end and the loop stops.
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++number;
        auto words = Words(raw.substr(0, raw.find('#')));
        // ParseLine reads the first word without checking that there is one.
        if (words.empty()) continue;
        if (auto bad = ParseLine(words, room))
            return MakeError(ErrorKind::Parse,
                             "room file " + std::string(name) + " line " + std::to_string(number) + ": " + *bad);
    }
    if (room.floors.empty()) return MakeError(ErrorKind::Parse, "room file " + std::string(name) + ": no floor");
    return room;
}

engine::Result<RoomDescription> LoadRoomFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return MakeError(ErrorKind::Io, "cannot read the room file " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    // The temporary string lives until ParseRoom returns, and the result owns its box names, so no
    // view outlives the text. An empty file ends as the "no floor" error.
    return ParseRoom(text.str(), path.filename().string());
}

// The result is in lengths of `direction`, so it is a distance for a unit vector. Both sides of
// the rectangle count, as the sign of denom is not tested. From (0, 0, 0) straight down to a floor
// at -1.25, denom is -1, the other dot product -1.25 and t 1.25.
std::optional<float> IntersectSurface(const RoomSurface& s, glm::vec3 origin, glm::vec3 direction) {
    float denom = glm::dot(direction, s.normal);
    if (std::abs(denom) < 1e-7f) return std::nullopt;
    float t = glm::dot(s.center - origin, s.normal) / denom;
    if (t <= 1e-4f) return std::nullopt;
    glm::vec3 d = origin + direction * t - s.center;
    // d lies in the plane, so its parts along the unit axes u and v compare directly with the half
    // sizes.
    if (std::abs(glm::dot(d, s.u)) > s.halfU || std::abs(glm::dot(d, s.v)) > s.halfV) return std::nullopt;
    return t;
}

RoomGeometry::RoomGeometry(const RoomDescription& room) : room_(room) {
    lowestFloor_ = 0;
    for (auto& f : room_.floors) lowestFloor_ = std::min(lowestFloor_, f.height);
    // Without walls the bounds keep their defaults of -5 to 5. A single wall from (0, 0) to (4, 0)
    // gives x 0 to 4 and widens z to -5 to 5.
    if (!room_.walls.empty()) {
        boundsMin_ = glm::vec2(1e9f), boundsMax_ = glm::vec2(-1e9f);
        for (auto& w : room_.walls) {
            boundsMin_ = glm::min(boundsMin_, glm::min(w.a, w.b));
            boundsMax_ = glm::max(boundsMax_, glm::max(w.a, w.b));
        }
        // A room with one straight wall still needs floor on both sides of it.
        for (int axis = 0; axis < 2; ++axis)
            if (boundsMax_[axis] - boundsMin_[axis] < 1) boundsMin_[axis] -= 5, boundsMax_[axis] += 5;
    }
    AddFloors();
    AddWalls();
    for (int i = 0; i < static_cast<int>(room_.boxes.size()); ++i) AddBox(i);
}

void RoomGeometry::AddFloors() {
    for (int i = 0; i < static_cast<int>(room_.floors.size()); ++i) {
        auto& f = room_.floors[i];
        glm::vec2 lo = f.bounded ? f.min : boundsMin_, hi = f.bounded ? f.max : boundsMax_;
        RoomSurface s;
        s.kind = SurfaceKind::Floor;
        s.center = {(lo.x + hi.x) / 2, f.height, (lo.y + hi.y) / 2};
        s.halfU = (hi.x - lo.x) / 2, s.halfV = (hi.y - lo.y) / 2;
        s.texture = room_.texture;
        s.owner = i;
        s.raised = f.bounded;
        surfaces_.push_back(s);
    }
}

void RoomGeometry::AddWalls() {
    glm::vec2 middle = (boundsMin_ + boundsMax_) * 0.5f;
    for (int i = 0; i < static_cast<int>(room_.walls.size()); ++i) {
        auto& w = room_.walls[i];
        glm::vec2 along = glm::normalize(w.b - w.a);
        glm::vec2 mid = (w.a + w.b) * 0.5f;
        glm::vec2 inward(-along.y, along.x);
        // Turns the perpendicular towards the middle of the bounds. In a 4 by 3 room the wall at z
        // = 3, running from x = 0 to 4, starts with (0, 1); middle - mid is (0, -1.5), so it flips
        // to (0, -1). A wall through the middle gives 0 and keeps the side set by the order of its
        // ends.
        if (glm::dot(middle - mid, inward) < 0) inward = -inward;
        RoomSurface s;
        s.kind = SurfaceKind::Wall;
        s.center = {mid.x, lowestFloor_ + w.height / 2, mid.y};
        s.u = {along.x, 0, along.y};
        s.v = {0, 1, 0};
        s.normal = {inward.x, 0, inward.y};
        s.halfU = glm::distance(w.a, w.b) / 2, s.halfV = w.height / 2;
        s.texture = 0.3f;  // painted walls show few features
        s.owner = i;
        surfaces_.push_back(s);
    }
}

void RoomGeometry::AddBox(int index) {
    auto& b = room_.boxes[index];
    glm::vec3 h = b.size * 0.5f;
    auto face = [&](SurfaceKind kind, glm::vec3 normal, glm::vec3 u, glm::vec3 v, float hu, float hv) {
        RoomSurface s;
        s.kind = kind;
        // The dot product picks the half size along this axis-aligned normal, and abs leaves the
        // direction to the normal: for h.x = 0.5 and normal (-1, 0, 0) the centre moves by -0.5 in
        // x.
        s.center = b.center + normal * glm::abs(glm::dot(normal, h));
        s.u = u, s.v = v, s.normal = normal;
        s.halfU = hu, s.halfV = hv;
        s.texture = 0.7f;  // fabric and wood grain
        s.owner = index;
        surfaces_.push_back(s);
    };
    face(SurfaceKind::BoxTop, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, h.x, h.z);
    face(SurfaceKind::BoxSide, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, h.z, h.y);
    face(SurfaceKind::BoxSide, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, h.z, h.y);
    face(SurfaceKind::BoxSide, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, h.x, h.y);
    face(SurfaceKind::BoxSide, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, h.x, h.y);
    face(SurfaceKind::BoxBottom, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, h.x, h.z);
}

std::optional<RoomGeometry::Hit> RoomGeometry::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance) const {
    std::optional<Hit> best;
    for (int i = 0; i < static_cast<int>(surfaces_.size()); ++i) {
        auto t = IntersectSurface(surfaces_[i], origin, direction);
        if (t && *t < maxDistance && (!best || *t < best->distance)) best = Hit{*t, i};
    }
    return best;
}

bool RoomGeometry::Unblocked(glm::vec3 eye, glm::vec3 point, int surface) const {
    glm::vec3 d = point - eye;
    float length = glm::length(d);
    if (length < 1e-4f) return true;
    d /= length;
    for (int i = 0; i < static_cast<int>(surfaces_.size()); ++i) {
        if (i == surface) continue;
        auto t = IntersectSurface(surfaces_[i], eye, d);
        // The 1 cm margin keeps a surface that touches the point, such as a wall at the floor's
        // edge, from blocking it.
        if (t && *t < length - 0.01f) return false;
    }
    return true;
}

bool RoomGeometry::Hidden(int surface, glm::vec3 p) const {
    const RoomSurface& s = surfaces_[surface];
    bool horizontal = s.kind == SurfaceKind::Floor || s.kind == SurfaceKind::BoxTop;
    if (s.kind == SurfaceKind::Floor) {
        // A bounded floor hides what is below it inside its rectangle; the 1 mm slack keeps it
        // from hiding itself. A rug at -1.20 hides a floor point at -1.25, but not its own points.
        for (auto& f : room_.floors)
            if (f.bounded && f.height > p.y + 1e-3f && p.x > f.min.x && p.x < f.max.x && p.z > f.min.y && p.z < f.max.y)
                return true;
    }
    for (int i = 0; i < static_cast<int>(room_.boxes.size()); ++i) {
        // The owner is an index into floors, walls or boxes depending on the kind, so it is
        // compared with a box index just for box faces.
        bool own = s.kind != SurfaceKind::Floor && s.kind != SurfaceKind::Wall && s.owner == i;
        if (own) continue;
        glm::vec3 lo = room_.boxes[i].center - room_.boxes[i].size * 0.5f;
        glm::vec3 hi = room_.boxes[i].center + room_.boxes[i].size * 0.5f;
        if (horizontal) {
            bool inside = p.x > lo.x && p.x < hi.x && p.z > lo.z && p.z < hi.z;
            // The box has to start less than 5 cm above the point and reach more than 1 cm over
            // it. For a floor at -1.25, a bottom at -1.22 hides the point, while a table top
            // starting at -0.55 leaves it in view.
            if (inside && lo.y < p.y + 0.05f && hi.y > p.y + 0.01f) return true;  // standing on it
        } else {
            // Furniture pushed against a wall rarely touches it exactly.
            glm::vec3 m(0.05f);
            if (glm::all(glm::greaterThan(p, lo - m)) && glm::all(glm::lessThan(p, hi + m))) return true;
        }
    }
    return false;
}

glm::vec3 RoomGeometry::Color(int surface, glm::vec3 p) const {
    const RoomSurface& s = surfaces_[surface];
    switch (s.kind) {
        case SurfaceKind::Floor: {
            glm::vec3 base = s.raised ? glm::vec3(0.55f, 0.3f, 0.28f) : glm::vec3(0.6f, 0.48f, 0.35f);
            // Squares are 25 cm wide. floor, unlike a plain cast, keeps the pattern regular across
            // zero: x = 0.3 and z = -0.1 give 1 and -1, an even sum.
            bool odd = (int(std::floor(p.x * 4)) + int(std::floor(p.z * 4))) & 1;
            return base * (odd ? 1.f - 0.4f * s.texture : 1.f);
        }
        case SurfaceKind::Wall:
            return {0.86f, 0.84f, 0.78f};
        default: {
            // A steady colour per piece of furniture, from its name.
            uint32_t h = 2166136261u;
            for (unsigned char c : room_.boxes[s.owner].name) h = (h ^ c) * 16777619u;
            glm::vec3 c(float(h & 255), float((h >> 8) & 255), float((h >> 16) & 255));
            return 0.25f + c / 255.f * 0.6f;
        }
    }
}

}  // namespace sim
