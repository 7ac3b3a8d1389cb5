/*
 * Answers a furnishing request by a greedy search over a grid of candidate spots; a piece once
 * placed is not moved again. Route checks the headers and passes the body to Furnish, which reads
 * it into a Request, returns protocol and room-size errors early, turns the wanted types into
 * footprints and runs FurnishLayout once per variant. Each Layout holds the fixed pieces at the
 * front of its items, so counting and writing start at Layout::fixed. Rotations are in degrees,
 * and the second outline axis is called z and changes sign only in WriteItem. Furnish works on
 * locals and shares only the atomic switches with the setters.
 */
#include "sim/BackendFurnishing.h"

#include "platform/Json.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace sim {
namespace {

using platform::JsonValue;

constexpr double kPi = 3.14159265358979323846;
constexpr double kGrid = 0.1;  // metres between candidate spots
constexpr double kGap = 0.1;   // kept free between pieces
constexpr int kMaxLayouts = 3;

struct P2 {
    double x = 0, z = 0;
};

// A stretch of wall: pos is its start, measured along the outline from the first corner, and l its
// length.
struct Opening {
    double pos = 0, l = 0;
};

struct Wanted {
    std::string type;
    int count = 0;
};

struct Footprint {
    std::string shape = "box";  // "box" or "cylinder"
    // Metres along x and z at rotation 0, and the height. For a cylinder a and b both hold the
    // diameter, so the placement code can treat it as a square.
    double a = 0, b = 0, h = 0;
};

struct Placed {
    std::string type;
    Footprint fp;
    P2 centre;
    // Chairs set round a fixed table also carry 180 and 270, so that they face it.
    double rotation = 0;  // 0 or 90
    // Half the extent along the room's axes after turning, which is what the overlap tests
    // compare; fp keeps the unturned size for the answer.
    double halfX = 0, halfZ = 0;
};

// A locked piece the app keeps where it stands: its position is the corner it was measured from, turned
// by the piece's rotation about its centre.
struct Fixed {
    std::string type;
    P2 corner;
    double rotation = 0;
    double a = 0, b = 0;
};

struct Request {
    std::string id;
    std::string method;
    std::vector<P2> outline;
    double height = 2.4;
    std::vector<Opening> openings;
    std::vector<Wanted> wanted;
    std::vector<Fixed> fixed;
    int maxResults = 1;
};

// Furnishing types by the demo catalogue's types of the same kind.
const std::map<std::string, std::string>& CatalogueTypes() {
    // Built on the first call and only read afterwards, so concurrent requests can share it. A
    // type without an entry here gets no footprint and is left out of the layouts.
    static const std::map<std::string, std::string> types{
        {"dining_table", "table"}, {"dining_chair", "chair"},
        {"sideboard", "chest"},    {"shelf", "bookcase"},
        {"sofa", "sofa3"},         {"coffee_table", "coffeetable"},
        {"armchair", "armchair"},  {"free_standing_lamp", "floorlamp"},
        {"bed", "bedframe"},       {"nightstand", "bedside"},
        {"wardrobe", "chest6"},    {"task_table", "table"},
        {"task_chair", "chair"},
    };
    return types;
}

bool Member(JsonValue v, std::string_view key, JsonValue& out) {
    return v.type() == JsonValue::Type::Object && v.FindMember(key, out);
}

// A missing member and one that is not a string both give an empty string, so callers can't tell
// them apart.
std::string Text(JsonValue v, std::string_view key) {
    JsonValue m;
    std::string_view s;
    return Member(v, key, m) && m.GetString(s) ? std::string(s) : std::string();
}

// The fallback also replaces a value that is not a number or not finite, which keeps NaN and
// infinity out of the geometry.
double Number(JsonValue v, std::string_view key, double fallback) {
    JsonValue m;
    double d = 0;
    return Member(v, key, m) && m.GetDouble(d) && std::isfinite(d) ? d : fallback;
}

// Fails only when the root is not an object. Anything else that is missing or malformed leaves its
// default or is dropped, and Furnish decides what that means, for example a warning for an outline
// with fewer than three corners.
bool ReadRequest(const platform::JsonDocument& doc, Request& out) {
    JsonValue root = doc.Root();
    if (root.type() != JsonValue::Type::Object) return false;
    // Read before params, so that an unknown method can still be answered with the request's own
    // id.
    out.id = Text(root, "id");
    out.method = Text(root, "method");
    JsonValue params, room, boundary, shape, points, list;
    if (!Member(root, "params", params)) return true;
    out.maxResults = static_cast<int>(Number(params, "maxResults", 1));
    if (Member(params, "room", room) && Member(room, "boundary", boundary)) {
        if (Member(boundary, "shape", shape)) {
            out.height = Number(shape, "h", 2.4);
            if (Member(shape, "points", points)) {
                points.ForEachElement([&](JsonValue pair) {
                    std::vector<double> xz;
                    pair.ForEachElement([&](JsonValue n) {
                        double d = 0;
                        if (n.GetDouble(d) && std::isfinite(d)) xz.push_back(d);
                        return true;
                    });
                    // A point that does not give exactly two finite numbers is dropped, and its
                    // neighbours are then joined directly.
                    if (xz.size() == 2) out.outline.push_back({xz[0], xz[1]});
                    return true;
                });
            }
        }
        if (Member(boundary, "openings", list)) {
            list.ForEachElement([&](JsonValue o) {
                out.openings.push_back({Number(o, "pos", 0), Number(o, "l", 0)});
                return true;
            });
        }
    }
    if (Member(params, "furniture", list)) {
        list.ForEachElement([&](JsonValue f) {
            JsonValue custom;
            // Locked pieces are already in the room; the service keeps out of their way only roughly.
            if (Member(f, "customData", custom) && !Text(custom, "locked").empty()) {
                Fixed fixed{Text(f, "type"), {}, Number(f, "rotation", 0), 0, 0};
                JsonValue position, shape;
                std::vector<double> xyz;
                if (Member(f, "position", position)) {
                    position.ForEachElement([&](JsonValue n) {
                        double d = 0;
                        if (n.GetDouble(d) && std::isfinite(d)) xyz.push_back(d);
                        return true;
                    });
                }
                if (Member(f, "shape", shape)) {
                    double r = Number(shape, "r", 0);
                    // A round piece is kept as the square around it: r = 0.4 gives a = b = 0.8.
                    fixed.a = r > 0 ? 2 * r : Number(shape, "a", 0);
                    fixed.b = r > 0 ? 2 * r : Number(shape, "b", 0);
                }
                if (xyz.size() == 3 && fixed.a > 0 && fixed.b > 0) {
                    // The middle value, the height, plays no part in the plan. Here z is taken as
                    // sent, while WriteItem negates it on the way out.
                    fixed.corner = {xyz[0], xyz[2]};
                    out.fixed.push_back(fixed);
                }
                return true;
            }
            out.wanted.push_back({Text(f, "type"), static_cast<int>(Number(f, "targetCount", 0))});
            return true;
        });
    }
    // The outline repeats its first corner at the end.
    if (out.outline.size() > 1) {
        const P2& a = out.outline.front();
        const P2& b = out.outline.back();
        if (a.x == b.x && a.z == b.z) out.outline.pop_back();
    }
    return true;
}

// Shoelace formula: the cross products of successive corners add up to twice the signed area. The
// absolute value makes the result the same for clockwise and anticlockwise outlines.
double Area(const std::vector<P2>& poly) {
    double sum = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2& a = poly[i];
        const P2& b = poly[(i + 1) % poly.size()];
        sum += a.x * b.z - b.x * a.z;
    }
    return std::abs(sum) / 2;
}

double Perimeter(const std::vector<P2>& poly) {
    double sum = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2& a = poly[i];
        const P2& b = poly[(i + 1) % poly.size()];
        sum += std::hypot(b.x - a.x, b.z - a.z);
    }
    return sum;
}

// Casts a ray from p towards larger x and flips the answer at each edge it crosses; an odd number
// of crossings means inside. Comparing with > on both ends counts a corner shared by two edges
// once, and it also skips level edges, so the division by b.z - a.z is never by zero.
bool Inside(const std::vector<P2>& poly, P2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const P2& a = poly[i];
        const P2& b = poly[j];
        if ((a.z > p.z) != (b.z > p.z) && p.x < (b.x - a.x) * (p.z - a.z) / (b.z - a.z) + a.x) in = !in;
    }
    return in;
}

double DistanceToSegment(P2 p, P2 a, P2 b) {
    double dx = b.x - a.x, dz = b.z - a.z;
    double len2 = dx * dx + dz * dz;
    // The clamp holds the nearest point between the two ends. An edge without length gives t = 0,
    // so the distance to its single point is returned.
    double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

double DistanceToWalls(const std::vector<P2>& poly, P2 p) {
    double best = 1e9;
    for (size_t i = 0; i < poly.size(); ++i)
        best = std::min(best, DistanceToSegment(p, poly[i], poly[(i + 1) % poly.size()]));
    return best;
}

// The point at a distance along the outline from its first corner.
P2 AlongOutline(const std::vector<P2>& poly, double distance) {
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2& a = poly[i];
        const P2& b = poly[(i + 1) % poly.size()];
        double len = std::hypot(b.x - a.x, b.z - a.z);
        if (distance <= len && len > 0) return {a.x + (b.x - a.x) * distance / len, a.z + (b.z - a.z) * distance / len};
        distance -= len;
    }
    return poly.front();
}

std::optional<Footprint> FootprintOf(const BackendData& data, const std::string& type) {
    auto kind = CatalogueTypes().find(type);
    if (kind == CatalogueTypes().end()) return std::nullopt;
    // The first active product of the kind with three sizes wins, so the catalogue's order decides
    // the footprint. Sizes are millimetres in the order width, height, depth: 2000, 850, 900
    // becomes a = 2.0, h = 0.85, b = 0.9.
    for (const auto& product : data.catalogue().Products) {
        if (product.Type != kind->second || product.Size.size() != 3 || !product.Active) continue;
        Footprint fp;
        fp.a = product.Size[0] / 1000.0;
        fp.h = product.Size[1] / 1000.0;
        fp.b = product.Size[2] / 1000.0;
        if (type == "free_standing_lamp") {
            fp.shape = "cylinder";
            // The larger side becomes the diameter, so the circle is at least as wide as the
            // product in both directions.
            fp.a = fp.b = std::max(fp.a, fp.b);
        }
        return fp;
    }
    return std::nullopt;
}

// These types rank the spots by their distance to the nearest wall; the others rank them by their
// distance to an anchor point.
bool AgainstWall(const std::string& type) {
    static const char* kinds[] = {
        "sideboard", "shelf", "sofa", "bed", "wardrobe", "task_table", "nightstand", "free_standing_lamp", "armchair"};
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return type == k; });
}

struct Layout {
    std::vector<Placed> items;  // the fixed pieces first
    int missing = 0;
    // How many of the leading items are fixed, and so the index of the first piece that belongs in
    // the answer.
    size_t fixed = 0;
};

// The centre of a fixed piece: half its size from the corner it was measured from, turned as the piece
// stands (the app sends the negated yaw).
P2 FixedCentre(const Fixed& f) {
    // With a = 2, b = 1, rotation 90 and the corner at (0,0), t is -90 degrees and the centre
    // comes out at (-0.5, 1). The box then spans x from -1 to 0 and z from 0 to 2, with the corner
    // still on its edge.
    double t = -f.rotation * kPi / 180;
    double hx = f.a / 2, hz = f.b / 2;
    return {f.corner.x + hx * std::cos(t) + hz * std::sin(t), f.corner.z - hx * std::sin(t) + hz * std::cos(t)};
}

// Chairs round a fixed table: one at the middle of each side in turn (the long sides first), then the
// sides' thirds, each facing the table and kept inside the outline.
bool PlaceChairRound(const Request& r, const Placed& table, const Footprint& fp, Layout& layout) {
    double chairDepth = fp.b, chairWidth = fp.a;
    bool wide = table.halfX >= table.halfZ;
    struct Side {
        double nx, nz, rotation;
    };
    // A side is given by its outward direction and the rotation of a chair there. A table at least
    // as wide in x as in z has its long sides facing z, so those two come first.
    std::vector<Side> sides = wide ? std::vector<Side>{{0, -1, 0}, {0, 1, 180}, {-1, 0, 90}, {1, 0, 270}}
                                   : std::vector<Side>{{-1, 0, 90}, {1, 0, 270}, {0, -1, 0}, {0, 1, 180}};
    // All four middles are tried before any third. The offset is along * 2 * span from the middle:
    // for a side 1.8 long, span is 0.9 and the thirds lie 0.6 to either side.
    for (double along : {0.0, -1.0 / 3, 1.0 / 3}) {
        for (const Side& side : sides) {
            double reach = side.nx != 0 ? table.halfX : table.halfZ;
            double span = side.nx != 0 ? table.halfZ : table.halfX;
            // Half the chair's depth beyond the table's edge, so the chair touches the table
            // without the gap kept between other pieces.
            P2 c{table.centre.x + side.nx * (reach + chairDepth / 2) + (side.nx == 0 ? along * 2 * span : 0),
                 table.centre.z + side.nz * (reach + chairDepth / 2) + (side.nz == 0 ? along * 2 * span : 0)};
            bool turned = side.rotation == 90 || side.rotation == 270;
            double hx = (turned ? chairDepth : chairWidth) / 2, hz = (turned ? chairWidth : chairDepth) / 2;
            bool ok = Inside(r.outline, c);
            for (const Placed& other : layout.items) {
                // The table is recognised by its address, so it has to be the element inside
                // layout.items and not a copy.
                if (&other == &table) continue;
                if (std::abs(other.centre.x - c.x) < other.halfX + hx &&
                    std::abs(other.centre.z - c.z) < other.halfZ + hz)
                    ok = false;
            }
            if (!ok) continue;
            // This may move the items in memory and leave the table reference dangling, so nothing
            // may read table after it.
            layout.items.push_back({"dining_chair", fp, c, side.rotation, hx, hz});
            return true;
        }
    }
    return false;
}

Layout FurnishLayout(const Request& r, const std::vector<std::pair<std::string, Footprint>>& pieces, int variant) {
    Layout layout;
    // Fixed pieces first, as the app keeps them; they are not part of the answer.
    size_t fixedCount = 0;
    // An index and not a pointer, because items grows while the pieces are placed.
    std::optional<size_t> fixedTable;
    for (const Fixed& f : r.fixed) {
        double t = f.rotation * kPi / 180;
        // The half extents of the upright box around the turned piece. At 90 degrees a 2 by 1
        // piece gives hx = 0.5 and hz = 1; at angles in between the box is larger than the piece.
        double hx = (std::abs(std::cos(t)) * f.a + std::abs(std::sin(t)) * f.b) / 2;
        double hz = (std::abs(std::sin(t)) * f.a + std::abs(std::cos(t)) * f.b) / 2;
        // The rotation is stored as 0 because the turn is already in hx and hz, and fixed pieces
        // are not written to the answer.
        layout.items.push_back({f.type, {"box", f.a, f.b, 0}, FixedCentre(f), 0, hx, hz});
        if (!fixedTable && (f.type == "dining_table" || f.type == "task_table")) fixedTable = layout.items.size() - 1;
        ++fixedCount;
    }
    layout.fixed = fixedCount;
    double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9, cx = 0, cz = 0;
    for (const P2& p : r.outline) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        // The average of the corners, used as the anchor for pieces that stand free of the walls.
        cx += p.x / r.outline.size(), cz += p.z / r.outline.size();
    }
    std::vector<P2> windows;
    std::vector<double> windowReach;
    for (const Opening& o : r.openings) {
        // An opening is reduced to its midpoint and a radius. With pos = 1 and l = 1.2 the
        // midpoint lies 1.6 along the outline and the reach is 0.9, so a piece 2.0 by 0.9 needs
        // its centre at least 1.9 away.
        windows.push_back(AlongOutline(r.outline, o.pos + o.l / 2));
        windowReach.push_back(o.l / 2 + 0.3);
    }
    std::vector<P2> spots;
    // Starts half a step in, so that the spots are the middles of the grid's cells and none lies
    // on the lowest edge of the outline.
    for (double x = minX + kGrid / 2; x < maxX; x += kGrid) {
        for (double z = minZ + kGrid / 2; z < maxZ; z += kGrid) spots.push_back({x, z});
    }
    // The seed depends on the variant alone, so a repeated request gets the same layouts from the
    // same build.
    std::mt19937 random(static_cast<unsigned>(variant * 7919 + 1));
    // Variant 0 has no jitter and takes the best-ranked spots. Variants 1 and 2 add up to 0.25 and
    // 0.5 metres to each key, which reorders spots of similar rank and so varies the layout.
    std::uniform_real_distribution<double> jitter(0, 0.25 * variant);
    std::optional<P2> table;  // the first table placed: chairs gather round it
    for (const auto& [type, fp] : pieces) {
        if (type == "dining_chair" && fixedTable) {
            // With a fixed table, a chair that finds no seat there is left out; it is not tried
            // elsewhere in the room.
            if (!PlaceChairRound(r, layout.items[*fixedTable], fp, layout)) ++layout.missing;
            continue;
        }
        P2 anchor{cx, cz};
        if (type == "dining_chair" && table) anchor = *table;
        std::vector<std::pair<double, P2>> ranked;
        for (const P2& s : spots) {
            double key = AgainstWall(type) ? DistanceToWalls(r.outline, s) : std::hypot(s.x - anchor.x, s.z - anchor.z);
            // Drawn once per spot and piece, so adding or removing a piece also changes the jitter
            // of those after it.
            ranked.push_back({key + jitter(random), s});
        }
        // Stable, so that without jitter spots at equal distance keep their grid order.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        bool done = false;
        for (const auto& [key, s] : ranked) {
            for (double rotation : {0.0, 90.0}) {
                double hx = (rotation == 0 ? fp.a : fp.b) / 2, hz = (rotation == 0 ? fp.b : fp.a) / 2;
                bool ok = true;
                for (P2 c :
                     {P2{s.x - hx, s.z - hz}, P2{s.x + hx, s.z - hz}, P2{s.x + hx, s.z + hz}, P2{s.x - hx, s.z + hz}}) {
                    if (!Inside(r.outline, c)) ok = false;
                }
                for (const Placed& other : layout.items) {
                    // Boxes overlap only when they are too close on both axes, so being clear on
                    // one is enough. With kGap added, neighbours stay 0.1 apart.
                    if (std::abs(other.centre.x - s.x) < other.halfX + hx + kGap &&
                        std::abs(other.centre.z - s.z) < other.halfZ + hz + kGap) {
                        ok = false;
                    }
                }
                for (size_t w = 0; ok && w < windows.size(); ++w) {
                    if (std::hypot(windows[w].x - s.x, windows[w].z - s.z) < windowReach[w] + std::max(hx, hz))
                        ok = false;
                }
                if (!ok) continue;
                // The first fit is final. The spot is the piece's centre, so a piece along a wall
                // ends up about half its depth away from it.
                layout.items.push_back({type, fp, s, rotation, hx, hz});
                done = true;
                break;
            }
            if (done) break;
        }
        if (!done) {
            ++layout.missing;
        } else if ((type == "dining_table" || type == "task_table") && !table) {
            // Only the first table counts, and only for chairs handled after it. Furnish sorts by
            // footprint, which puts a table ahead of smaller chairs.
            table = layout.items.back().centre;
        }
    }
    return layout;
}

// Rounds to three decimals: millimetres for lengths, and a thousandth for the density.
double Mm(double v) {
    return std::round(v * 1000) / 1000;
}

void WriteShape(platform::JsonWriter& w, const Footprint& fp) {
    w.BeginObject();
    if (fp.shape == "cylinder") {
        w.Key("r"), w.Double(Mm(fp.a / 2));
    } else {
        w.Key("a"), w.Double(Mm(fp.a));
        w.Key("b"), w.Double(Mm(fp.b));
    }
    w.Key("type"), w.String(fp.shape);
    w.Key("h"), w.Double(Mm(fp.h));
    w.EndObject();
}

// The holder's position that puts the piece's centre where it was placed: the app offsets a product by
// half its width and minus half its depth, turned with the holder.
void WriteItem(platform::JsonWriter& w, const Placed& p) {
    double t = p.rotation * kPi / 180;
    double ox = p.fp.a / 2, oz = -p.fp.b / 2;
    // At rotation 0 a 2 by 1 piece centred on (3,2) has the offset (1,-0.5) and is written at x =
    // 2, z = -2.5. At 90 the offset becomes (-0.5,-1), giving x = 3.5, z = -3.
    double rx = ox * std::cos(t) + oz * std::sin(t), rz = -ox * std::sin(t) + oz * std::cos(t);
    w.BeginObject();
    w.Key("type"), w.String(p.type);
    w.Key("position");
    w.BeginArray();
    w.Double(Mm(p.centre.x - rx));
    w.Double(0);
    w.Double(Mm(-(p.centre.z - rz)));
    w.EndArray();
    w.Key("shape");
    WriteShape(w, p.fp);
    w.Key("rotation"), w.Double(p.rotation);
    w.EndObject();
}

// Used for both errors and warnings. With data, the parameter path names the outline's points
// whatever the code is.
void WriteError(platform::JsonWriter& w, const std::string& code, const std::string& message, bool withData) {
    w.BeginObject();
    w.Key("code"), w.String(code);
    w.Key("message"), w.String(message);
    if (withData) {
        w.Key("data");
        w.BeginArray();
        w.BeginObject();
        w.Key("message"), w.String(message);
        w.Key("parameterPath");
        w.BeginArray();
        for (const char* part : {"room", "boundary", "shape", "points"}) w.String(part);
        w.EndArray();
        w.Key("code"), w.String(code);
        w.EndObject();
        w.EndArray();
    }
    w.EndObject();
}

// For failures of the call itself, with a numeric code where WriteError has a text one. An empty
// id is written as null, as when the body could not be parsed.
std::string ProtocolError(const std::string& id, int code, const std::string& message) {
    platform::JsonWriter w;
    w.BeginObject();
    w.Key("id"), id.empty() ? w.Null() : w.String(id);
    w.Key("jsonrpc"), w.String("2.0");
    w.Key("error");
    w.BeginObject();
    w.Key("code"), w.Int(code);
    w.Key("message"), w.String(message);
    w.EndObject();
    w.EndObject();
    return w.Dump();
}

// Furnish itself finds only 3 and 6, from the area; the others appear when set through SetError.
const char* ErrorMessage(int code) {
    switch (code) {
        case 1:
            return "Internal error while furnishing";
        case 2:
            return "Invalid request parameter";
        case 3:
            return "Room is too large";
        case 4:
            return "Minimum area of fixed furniture is too large";
        case 5:
            return "Area ratio of fixed furniture is too large";
        case 6:
            return "Room is too small";
        default:
            return "Error";
    }
}

// Furnish itself raises 1, 2, 3 and 7; the codes 4 to 6 appear only when set through SetWarning.
const char* WarningMessage(int code) {
    switch (code) {
        case 1:
            return "No furnishings found";
        case 2:
            return "Found fewer furnishings than asked for";
        case 3:
            return "Not enough walls";
        case 4:
            return "Fixed furniture too close";
        case 5:
            return "Fixed furniture overlaps";
        case 6:
            return "Fixed furniture outside the room";
        case 7:
            return "Opening position exceeds the room size";
        default:
            return "Warning";
    }
}

// Backslashes are left alone, so a quote that was already escaped comes out as two backslashes and
// a quote.
std::string Escaped(const std::string& json) {
    std::string out;
    for (char c : json) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// The catalogue data is held by reference and has to outlive the service.
FurnishingService::FurnishingService(const BackendData& data, std::string publishableKey, std::string secret)
    : data_(data), key_(std::move(publishableKey)), secret_(std::move(secret)) {}

std::optional<HttpServerReply> FurnishingService::Route(const HttpServerRequest& request) {
    // An empty result means the path belongs to something else; every other outcome is a reply.
    if (request.path != kPath) return std::nullopt;
    if (request.method != "POST") return HttpServerReply::Text(405, "POST only");
    if (request.Header("X-Publishable-Key") != key_ || request.Header("x-api-key") != secret_) {
        return HttpServerReply::Text(401, R"({"message":"Unauthorized"})", "application/json");
    }
    // A prefix test, so that a charset after the media type is accepted.
    if (!request.Header("Content-Type").starts_with("application/json")) {
        return HttpServerReply::Text(415, "application/json only");
    }
    std::string body = Furnish(request.body);
    if (escaped_) body = Escaped(body);
    // Protocol and furnishing errors also go out with status 200; they show only in the body.
    return HttpServerReply::Text(200, std::move(body), "application/json; charset=utf-8");
}

std::string FurnishingService::Furnish(const std::string& body) const {
    auto doc = platform::JsonDocument::Parse(body);
    Request r;
    if (!doc || !ReadRequest(doc.value(), r)) return ProtocolError("", -32700, "Parse error");
    if (r.method != "HomeStaging.furnish") return ProtocolError(r.id, -32601, "Method not found");

    // Each switch is read once, so a change from another thread during the request can't mix two
    // settings in one answer.
    int warning = warning_;
    int error = error_;
    // An error that was set wins over the room's size. An outline with fewer than three corners
    // skips the area test and gets warning_3 further down.
    if (!error && r.outline.size() >= 3) {
        double area = Area(r.outline);
        if (area < 2.0) error = 6;
        if (area > 250.0) error = 3;
    }
    platform::JsonWriter w;
    w.BeginObject();
    w.Key("id"), w.String(r.id);
    w.Key("jsonrpc"), w.String("2.0");
    if (error) {
        w.Key("error");
        WriteError(w, "error_" + std::to_string(error), ErrorMessage(error), true);
        w.EndObject();
        return w.Dump();
    }

    std::vector<Layout> layouts;
    std::vector<std::string> warnings;
    if (warning) warnings.push_back("warning_" + std::to_string(warning));
    if (r.outline.size() < 3) {
        warnings.push_back("warning_3");
    } else if (warning != 1) {
        double perimeter = Perimeter(r.outline);
        for (const Opening& o : r.openings) {
            if (o.pos + o.l > perimeter) {
                warnings.push_back("warning_7");
                break;
            }
        }
        std::vector<std::pair<std::string, Footprint>> pieces;
        int wantedCount = 0;
        // Big pieces first, so that the small ones fill what is left.
        std::vector<Wanted> wanted = r.wanted;
        std::stable_sort(wanted.begin(), wanted.end(), [&](const Wanted& a, const Wanted& b) {
            auto fa = FootprintOf(data_, a.type), fb = FootprintOf(data_, b.type);
            return (fa ? fa->a * fa->b : 0) > (fb ? fb->a * fb->b : 0);
        });
        for (const Wanted& want : wanted) {
            auto fp = FootprintOf(data_, want.type);
            // Types without a footprint and pieces taller than the room are not counted as wanted,
            // so leaving them out raises no warning. If nothing remains, the result has neither
            // furnishings nor a warning for it.
            if (!fp || fp->h > r.height) continue;
            for (int i = 0; i < want.count; ++i) pieces.emplace_back(want.type, *fp), ++wantedCount;
        }
        int count = std::clamp(r.maxResults, 1, kMaxLayouts);
        int fewest = wantedCount;
        for (int k = 0; k < count; ++k) {
            Layout layout = FurnishLayout(r, pieces, k);
            size_t placed = layout.items.size() - layout.fixed;
            // The poorest layout decides the warning: with 5 wanted and layouts of 5 and 4 pieces,
            // fewest is 4 and warning_2 is added. A layout without any placed piece also counts
            // here, though it is not returned.
            fewest = std::min(fewest, static_cast<int>(placed));
            if (placed > 0) layouts.push_back(std::move(layout));
        }
        if (wantedCount > 0 && layouts.empty()) {
            warnings.push_back("warning_1");
        } else if (fewest < wantedCount) {
            warnings.push_back("warning_2");
        }
    }
    if (warning == 1) layouts.clear();

    w.Key("result");
    w.BeginObject();
    if (!layouts.empty()) {
        w.Key("furnishings");
        w.BeginArray();
        for (size_t k = 0; k < layouts.size(); ++k) {
            double used = 0;
            for (size_t i = layouts[k].fixed; i < layouts[k].items.size(); ++i)
                used += layouts[k].items[i].fp.a * layouts[k].items[i].fp.b;
            w.BeginObject();
            // The share of the floor covered by the placed pieces, fixed ones excluded. The area
            // can't be zero, since rooms under 2 square metres were already answered with error 6.
            w.Key("density"), w.Double(r.outline.size() >= 3 ? Mm(used / Area(r.outline)) : 0);
            w.Key("id"), w.String("layout-" + std::to_string(k + 1));
            w.Key("furniture");
            w.BeginArray();
            for (size_t i = layouts[k].fixed; i < layouts[k].items.size(); ++i) WriteItem(w, layouts[k].items[i]);
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
    }
    if (!warnings.empty()) {
        w.Key("warnings");
        w.BeginArray();
        for (const auto& code : warnings) {
            // Takes the number back out of the code, so "warning_7" gives 7 for the message
            // lookup.
            int n = std::stoi(code.substr(code.find('_') + 1));
            // Quotes inside the text, as the service writes them: escaped.
            WriteError(w, code, std::string(WarningMessage(n)) + " for \"" + r.id.substr(0, 8) + "\"", false);
        }
        w.EndArray();
    }
    w.EndObject();
    w.EndObject();
    return w.Dump();
}

}  // namespace sim
