#include "sim/ProductModels.h"

#include "sim/BundleWriter.h"

#include <algorithm>
#include <string_view>

namespace sim {
namespace {

// Boxes in fractions of the model's width, height and depth: x and z from -0.5 to 0.5, y from 0 to 1.
class Shape {
public:
    Shape(BundleWriter& writer, int node, glm::vec3 size, float yOffset)
        : writer_(writer), node_(node), size_(size), yOffset_(yOffset) {}

    void Box(float x0, float x1, float y0, float y1, float z0, float z1, std::string_view material) {
        glm::vec3 lo(x0, y0, z0), hi(x1, y1, z1);
        glm::vec3 extent = (hi - lo) * size_;
        glm::vec3 centre = (lo + hi) * 0.5f * size_ + glm::vec3(0, yOffset_, 0);
        writer_.AddBox(node_, extent, centre, material);
    }
    // Four square legs of side `side` (fraction of the width) at the corners, up to height `top`.
    void Legs(float side, float top, std::string_view material, float inset = 0.f) {
        float sideZ = side * size_.x / std::max(size_.z, 1e-3f);
        for (float sx : {-1.f, 1.f})
            for (float sz : {-1.f, 1.f}) {
                float x = sx * (0.5f - inset), z = sz * (0.5f - inset);
                Box(sx < 0 ? x : x - side, sx < 0 ? x + side : x, 0, top, sz < 0 ? z : z - sideZ,
                    sz < 0 ? z + sideZ : z, material);
            }
    }
    // Millimetres as a fraction of the height.
    float OfHeight(float metres) const { return std::min(1.f, metres / std::max(size_.y, 1e-3f)); }

private:
    BundleWriter& writer_;
    int node_;
    glm::vec3 size_;
    float yOffset_;
};

bool Is(std::string_view type, std::initializer_list<std::string_view> kinds) {
    return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
}

void Seat(Shape& s, std::string_view m, std::string_view legs, bool arms) {
    s.Legs(0.04f, 0.12f, legs, 0.02f);
    s.Box(-0.5f, 0.5f, 0.12f, 0.5f, -0.5f, 0.5f, m);  // seat
    s.Box(-0.5f, 0.5f, 0.5f, 1.f, 0.28f, 0.5f, m);    // back
    if (arms) {
        s.Box(-0.5f, -0.4f, 0.5f, 0.68f, -0.5f, 0.28f, m);
        s.Box(0.4f, 0.5f, 0.5f, 0.68f, -0.5f, 0.28f, m);
    }
}

void CornerSofa(Shape& s, std::string_view m, std::string_view legs) {
    s.Legs(0.03f, 0.12f, legs, 0.01f);
    s.Box(-0.5f, 0.5f, 0.12f, 0.5f, 0.05f, 0.5f, m);     // the long part along the back
    s.Box(-0.5f, -0.15f, 0.12f, 0.5f, -0.5f, 0.05f, m);  // the chaise
    s.Box(-0.5f, 0.5f, 0.5f, 1.f, 0.38f, 0.5f, m);       // back
    s.Box(-0.5f, -0.42f, 0.5f, 1.f, -0.5f, 0.38f, m);    // side back
    s.Box(0.44f, 0.5f, 0.5f, 0.68f, 0.05f, 0.38f, m);    // arm
}

void Table(Shape& s, std::string_view m, float leg) {
    float top = 1.f - s.OfHeight(0.03f);
    s.Box(-0.5f, 0.5f, top, 1.f, -0.5f, 0.5f, m);
    s.Legs(leg, top, m, 0.03f);
}

void Chair(Shape& s, std::string_view m, float seat, bool back) {
    s.Legs(0.08f, seat, m, 0.f);
    s.Box(-0.5f, 0.5f, seat, seat + s.OfHeight(0.04f), -0.5f, 0.5f, m);
    if (back) s.Box(-0.5f, 0.5f, seat, 1.f, 0.4f, 0.5f, m);
}

void Bookcase(Shape& s, std::string_view m) {
    float side = 0.03f;
    s.Box(-0.5f, -0.5f + side, 0, 1, -0.5f, 0.5f, m);
    s.Box(0.5f - side, 0.5f, 0, 1, -0.5f, 0.5f, m);
    s.Box(-0.5f + side, 0.5f - side, 0, 1, 0.45f, 0.5f, m);  // back panel
    int shelves = s.OfHeight(1.2f) < 1.f ? 5 : 3;
    for (int i = 0; i <= shelves; ++i) {
        float y = static_cast<float>(i) / static_cast<float>(shelves) * (1.f - 0.02f);
        s.Box(-0.5f + side, 0.5f - side, y, y + 0.02f, -0.5f, 0.45f, m);
    }
}

void Bed(Shape& s, std::string_view m) {
    s.Legs(0.04f, 0.15f, m, 0.f);
    s.Box(-0.5f, 0.5f, 0.15f, 0.35f, -0.5f, 0.45f, m);  // frame
    s.Box(-0.48f, 0.48f, 0.35f, 0.5f, -0.48f, 0.43f, "mattress");
    s.Box(-0.5f, 0.5f, 0.f, 1.f, 0.45f, 0.5f, m);  // headboard
}

void Drawers(Shape& s, std::string_view m, int rows, int columns) {
    s.Box(-0.5f, 0.5f, 0.f, 1.f, -0.48f, 0.5f, m);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            float x0 = -0.48f + 0.96f * static_cast<float>(c) / static_cast<float>(columns);
            float x1 = -0.48f + 0.96f * static_cast<float>(c + 1) / static_cast<float>(columns) - 0.01f;
            float y0 = 0.06f + 0.9f * static_cast<float>(r) / static_cast<float>(rows);
            float y1 = 0.06f + 0.9f * static_cast<float>(r + 1) / static_cast<float>(rows) - 0.02f;
            s.Box(x0, x1, y0, y1, -0.5f, -0.48f, "front");
        }
}

// A chest whose front is a door on a hinge at its left edge: the door swings open by 100 degrees. The
// animated part's component names its nodes: trigger A on the closed door's front, trigger B on the open
// door's, the hinge that moves and the pose it moves to.
void Cabinet(BundleWriter& writer, int root, glm::vec3 size, std::string_view m) {
    // The carcass is open at the front, where the door closes it flush between the sides.
    const float side = 0.018f, door = 0.018f;
    int body = writer.AddNode("carcass", root);
    Shape s(writer, body, size, 0.f);
    const float sx = side / size.x, sy = side / size.y, dz = door / size.z;
    s.Box(-0.5f, -0.5f + sx, 0, 1, -0.5f, 0.5f, m);
    s.Box(0.5f - sx, 0.5f, 0, 1, -0.5f, 0.5f, m);
    s.Box(-0.5f + sx, 0.5f - sx, 1 - sy, 1, -0.5f, 0.5f, m);
    s.Box(-0.5f + sx, 0.5f - sx, 0, sy, -0.5f, 0.5f, m);
    s.Box(-0.5f + sx, 0.5f - sx, sy, 1 - sy, 0.5f - dz, 0.5f, m);  // back
    const float width = size.x - 2 * side, height = size.y - 2 * side;
    const glm::vec3 hingeAt(-size.x * 0.5f + side, side, -size.z * 0.5f + door * 0.5f);
    int hinge = writer.AddNode("DoorHinge", root);
    writer.SetTransform(hinge, hingeAt);
    int leaf = writer.AddNode("door", hinge);
    writer.AddBox(leaf, {width, height, door}, {width * 0.5f, height * 0.5f, 0}, "front");
    int open = writer.AddNode("DoorOpen", root);
    writer.SetTransform(open, hingeAt, glm::angleAxis(glm::radians(100.f), glm::vec3(0, 1, 0)));
    // The buttons sit on the door's handle side, a little in front of it, at two thirds of its height.
    int a = writer.AddNode("OpenTrigger", hinge);
    writer.SetTransform(a, {width * 0.85f, height * 0.66f, -door - 0.03f});
    int b = writer.AddNode("CloseTrigger", hinge);
    writer.SetTransform(b, {width * 0.85f, height * 0.66f, door + 0.03f});
    // Last, so that every node it names exists when the model is built.
    int part = writer.AddNode("DoorAnimation", root);
    (void)writer.AddComponent(part, "ObjectAnimationController", "door",
                              R"({"triggerA":"OpenTrigger","triggerB":"CloseTrigger","animated":"DoorHinge",)"
                              R"("end":"DoorOpen","speed":1})");
}

void Lamp(Shape& s, std::string_view m, float shadeFrom) {
    s.Box(-0.5f, 0.5f, 0.f, 0.03f, -0.5f, 0.5f, m);            // foot
    s.Box(-0.04f, 0.04f, 0.03f, shadeFrom, -0.04f, 0.04f, m);  // stem
    s.Box(-0.5f, 0.5f, shadeFrom, 1.f, -0.5f, 0.5f, "shade");
}

void FloorLamp(Shape& s, std::string_view m, bool arc) {
    if (!arc) {
        Lamp(s, m, 0.8f);
        return;
    }
    // An arc lamp: a heavy foot at the back, a stem up, an arm forward and the shade hanging at its end.
    s.Box(-0.5f, 0.5f, 0.f, 0.04f, 0.3f, 0.5f, m);
    s.Box(-0.03f, 0.03f, 0.04f, 1.f, 0.38f, 0.42f, m);
    s.Box(-0.03f, 0.03f, 0.96f, 1.f, -0.4f, 0.38f, m);
    s.Box(-0.3f, 0.3f, 0.78f, 0.96f, -0.5f, -0.3f, "shade");
}

void Pendant(Shape& s, std::string_view m) {
    // Hanging: y runs from 0 (ceiling) down to -1 here, given as 1 - fraction below.
    s.Box(-0.02f, 0.02f, 0.6f, 1.f, -0.02f, 0.02f, "cord");
    s.Box(-0.5f, 0.5f, 0.f, 0.6f, -0.5f, 0.5f, m);
}

// The app's mobile lit shader family; a lamp's materials name the lamp family by keyword and carry the
// lamp values, its shade glowing most when lit.
std::string MaterialExtras(bool lamp, bool shade) {
    if (!lamp) return R"({"shader":"Dravlo/MobilePB/Standard","keywords":["MPB_ALBEDO_IS_GAMMA"]})";
    return std::string(R"({"shader":"Dravlo/MobilePB/Standard","keywords":["MPB_ALBEDO_IS_GAMMA",)") +
           R"("SHADER_Dravlo/MobilePB/Lamp"],"floats":{"_SECONDARY_LIGHTMAP":1,"_lightmap_factor":1,)" +
           R"("_lampmap_factor":1,"_LampGlow":)" + (shade ? "1" : "0.1") + "}}";
}

}  // namespace

std::vector<uint8_t> ProductModels::Build(const ProductModelSpec& model) {
    BundleWriter writer;
    glm::vec3 size(model.sizeMm.size() > 0 ? model.sizeMm[0] / 1000 : 0.5f,
                   model.sizeMm.size() > 1 ? model.sizeMm[1] / 1000 : 0.5f,
                   model.sizeMm.size() > 2 ? model.sizeMm[2] / 1000 : 0.5f);
    const std::string& m = model.material.empty() ? std::string("plain") : model.material;
    glm::vec4 darker(model.colour.r * 0.5f, model.colour.g * 0.5f, model.colour.b * 0.5f, 1.f);
    const bool lamp = Is(model.type, {"pendant", "floorlamp", "tablelamp"});
    const int shade = writer.AddMaterial("shade", glm::vec4(0.98f, 0.96f, 0.9f, 1.f));
    for (int material : {writer.AddMaterial(m, model.colour), writer.AddMaterial("legs", darker, 0.1f, 0.6f),
                         writer.AddMaterial("mattress", glm::vec4(0.95f, 0.95f, 0.93f, 1.f)),
                         writer.AddMaterial("front", glm::min(model.colour * 1.1f, glm::vec4(1.f))), shade,
                         writer.AddMaterial("cord", glm::vec4(0.1f, 0.1f, 0.1f, 1.f))})
        (void)writer.SetMaterialExtras(material, MaterialExtras(lamp, material == shade));
    // The model's parts are its children, as the app's placement expects of a bundle's model: the body,
    // and for a standing product its shadow on the floor ("groundplane", a bit larger than the product).
    int root = writer.AddNode(model.name);
    if (model.type == "cabinet") {
        Cabinet(writer, root, size, m);
        return writer.ToGlb();
    }
    int node = writer.AddNode("body", root);
    if (!model.hanging) {
        int shadow = writer.AddMaterial("groundplane", glm::vec4(0.1f, 0.1f, 0.1f, 0.5f));
        (void)writer.SetMaterialExtras(shadow,
                                       R"({"shader":"Shadow","floats":{"_AlphaMult":0.5,"_AlphaThreshold":0.8}})");
        int ground = writer.AddNode("groundplane", root);
        writer.AddBox(ground, {size.x * 1.2f, 0.001f, size.z * 1.2f}, {0, 0.0005f, 0}, "groundplane");
    }
    Shape s(writer, node, size, model.hanging ? -size.y : 0.f);
    const std::string& t = model.type;
    if (Is(t, {"sofa3", "sofa2", "armchair", "rocking", "daybed"})) {
        Seat(s, m, "legs", t != "daybed");
    } else if (t == "cornersofa") {
        CornerSofa(s, m, "legs");
    } else if (t == "footstool") {
        s.Legs(0.06f, 0.2f, "legs", 0.02f);
        s.Box(-0.5f, 0.5f, 0.2f, 1.f, -0.5f, 0.5f, m);
    } else if (Is(t, {"coffeetable", "sidetable", "table", "exttable"})) {
        Table(s, m, t == "table" || t == "exttable" ? 0.04f : 0.07f);
    } else if (t == "chair") {
        Chair(s, m, 0.53f, true);
    } else if (t == "barstool") {
        Chair(s, m, 1.f - s.OfHeight(0.04f), false);
    } else if (t == "bookcase") {
        Bookcase(s, m);
    } else if (t == "bedframe") {
        Bed(s, m);
    } else if (t == "chest") {
        Drawers(s, m, 3, 1);
    } else if (t == "chest6") {
        Drawers(s, m, 3, 2);
    } else if (t == "bedside") {
        Drawers(s, m, 2, 1);
    } else if (t == "pendant") {
        Pendant(s, m);
    } else if (t == "floorlamp") {
        FloorLamp(s, m, size.z > size.x * 2);
    } else if (t == "tablelamp") {
        Lamp(s, m, 0.55f);
    } else {
        s.Box(-0.5f, 0.5f, 0.f, 1.f, -0.5f, 0.5f, m);  // rugs, shelves, cushions, throws, parts
    }
    return writer.ToGlb();
}

}  // namespace sim
