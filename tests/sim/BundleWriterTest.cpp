/*
 * Builds small glTF bundles with BundleWriter, turns them into GLB bytes and checks what
 * ReadGlbChunks gets back out of them. Load makes that round trip, Gltf::Read parses the JSON and
 * passes its root to a test's callback, and Gltf::At walks from there to indices and byte offsets
 * that lead into the binary chunk. The last test leaves the JSON alone and overwrites header bytes
 * to see that reading refuses them.
 */
#include "sim/BundleWriter.h"

#include "platform/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::JsonValue;
using sim::BundleWriter;
using Value = std::optional<JsonValue>;

// The file's JSON, read member by member from a test's point of view.
struct Gltf {
    std::string json;
    // byteOffset values in the JSON count from the start of this data.
    std::vector<uint8_t> bin;

    // "nodes.0.name": members by name, elements by index; none when any step is missing.
    static Value At(Value from, std::string_view path) {
        size_t start = 0;
        // The last step sets start to size + 1, which ends the loop: for "a.b", start goes 0, 2, 4
        // against a size of 3.
        while (from && start <= path.size()) {
            size_t end = std::min(path.find('.', start), path.size());
            std::string_view step = path.substr(start, end - start);
            Value next;
            // A leading digit makes the step an index, so a member whose name starts with a digit
            // can't be reached.
            if (!step.empty() && std::isdigit(static_cast<unsigned char>(step[0]))) {
                size_t index = std::stoul(std::string(step)), i = 0;
                // The comma expression stores the match and yields false to stop the walk. An
                // index past the end leaves next empty.
                from->ForEachElement([&](JsonValue item) { return i++ == index ? (next = item, false) : true; });
            } else {
                // This copy only gives FindMember something to fill; it becomes next only if the
                // member is found.
                JsonValue member = *from;
                if (from->type() == JsonValue::Type::Object && from->FindMember(step, member)) next = member;
            }
            from = next;
            start = end + 1;
        }
        return from;
    }
    // An ASSERT that fails inside f leaves only f, so the test carries on after Read. The comma
    // turns a callback without a result into the true that ParseJson gets.
    template <class F>
    void Read(F&& f) const {
        auto ok = platform::ParseJson(json, [&](JsonValue root, platform::JsonReadError&) { return f(root), true; });
        ASSERT_TRUE(ok) << ok.error().message;
    }
};

// Uses EXPECT because ASSERT needs a function returning void. After a failure the test goes on
// with an empty Gltf.
Gltf Load(const BundleWriter& writer) {
    auto chunks = sim::ReadGlbChunks(writer.ToGlb());
    EXPECT_TRUE(chunks) << (chunks ? "" : chunks.error().message);
    return chunks ? Gltf{chunks->json, chunks->bin} : Gltf{};
}

std::string Text(Value v) {
    std::string_view s;
    if (v) v->GetString(s);
    return std::string(s);
}
// A missing value reads as -1, which can't be a valid index, length or offset.
int64_t Int(Value v) {
    int64_t n = -1;
    if (v) v->GetInt64(n);
    return n;
}
double Number(Value v) {
    double d = -1;
    if (v) v->GetDouble(d);
    return d;
}

TEST(BundleWriterTest, WritesNamedNodesWithTheirHierarchyBoxesAndComponents) {
    BundleWriter writer;
    int root = writer.AddNode("Lundra");
    // The ids returned by AddNode are expected to be positions in the JSON's nodes array, so the
    // paths below depend on the order of these calls.
    int seat = writer.AddNode("Seat", root);
    writer.SetTransform(seat, {0, 0.4f, 0});
    writer.AddMaterial("fabric", {0.7f, 0.7f, 0.75f, 1});
    writer.AddBox(seat, {2.0f, 0.4f, 0.9f}, {0, 0.2f, 0}, "fabric");
    ASSERT_TRUE(writer.SetExtras(root, R"({"series":"Lundra","seats":3})"));
    ASSERT_TRUE(writer.AddComponent(root, "FontAsset", "NotoSans-Bold", R"({"weight":700})"));

    Gltf g = Load(writer);
    g.Read([&](JsonValue top) {
        Value doc = top;
        EXPECT_EQ(Text(g.At(doc, "asset.version")), "2.0");
        EXPECT_EQ(Int(g.At(doc, "scenes.0.nodes.0")), root);
        EXPECT_EQ(Text(g.At(doc, "nodes.0.name")), "Lundra");
        EXPECT_EQ(Int(g.At(doc, "nodes.0.children.0")), seat);
        // 0.4f widened to double is about 6e-9 away from 0.4, hence the tolerance.
        EXPECT_NEAR(Number(g.At(doc, "nodes.1.translation.1")), 0.4, 1e-6);
        EXPECT_EQ(Text(g.At(doc, "nodes.0.extras.series")), "Lundra");
        EXPECT_EQ(Int(g.At(doc, "nodes.0.extras.seats")), 3);
        // Components share the extras object with the keys given to SetExtras, and a component's
        // own fields sit beside its type and name.
        EXPECT_EQ(Text(g.At(doc, "nodes.0.extras.components.0.type")), "FontAsset");
        EXPECT_EQ(Text(g.At(doc, "nodes.0.extras.components.0.name")), "NotoSans-Bold");
        EXPECT_EQ(Int(g.At(doc, "nodes.0.extras.components.0.weight")), 700);

        // The box's accessor bounds are the box, and every view lies inside the BIN chunk.
        int64_t mesh = Int(g.At(doc, "nodes.1.mesh"));
        Value prim = g.At(doc, "meshes." + std::to_string(mesh) + ".primitives.0");
        EXPECT_EQ(Text(g.At(doc, "materials." + std::to_string(Int(g.At(prim, "material"))) + ".name")), "fabric");
        Value position = g.At(doc, "accessors." + std::to_string(Int(g.At(prim, "attributes.POSITION"))));
        // Size 2.0 x 0.4 x 0.9 centred on (0, 0.2, 0) spans x -1 to 1, y 0 to 0.4 and z -0.45 to
        // 0.45. The seat's translation of 0.4 isn't in these bounds, since positions are local to
        // the node.
        EXPECT_NEAR(Number(g.At(position, "min.0")), -1.0, 1e-6);
        EXPECT_NEAR(Number(g.At(position, "max.1")), 0.4, 1e-6);
        EXPECT_NEAR(Number(g.At(position, "max.2")), 0.45, 1e-6);
        EXPECT_EQ(Int(g.At(doc, "buffers.0.byteLength")), static_cast<int64_t>(g.bin.size()));
        ASSERT_TRUE(g.At(doc, "bufferViews"));
        g.At(doc, "bufferViews")->ForEachElement([&](JsonValue view) {
            // The offset must be written out even when it is zero: a missing one reads as -1, and
            // -1 % 4 is -1.
            EXPECT_EQ(Int(g.At(view, "byteOffset")) % 4, 0);
            EXPECT_LE(Int(g.At(view, "byteOffset")) + Int(g.At(view, "byteLength")),
                      static_cast<int64_t>(g.bin.size()));
            return true;
        });
    });
}

// A renderer culls back faces: a face wound the wrong way is a hole in the model.
TEST(BundleWriterTest, BoxFacesAreWoundOutwardsAndMatchTheirNormals) {
    BundleWriter writer;
    writer.AddBox(writer.AddNode("box"), {1.0f, 2.0f, 3.0f}, {0.5f, 1.0f, -1.0f}, "plain");
    Gltf g = Load(writer);
    g.Read([&](JsonValue top) {
        Value doc = top;
        // Goes from accessor to buffer view to bytes. Only the view's offset is added, so each
        // accessor has to start at the beginning of its view.
        auto view = [&](int64_t accessor) {
            Value v =
                g.At(doc, "bufferViews." +
                              std::to_string(Int(g.At(doc, "accessors." + std::to_string(accessor) + ".bufferView"))));
            return g.bin.data() + Int(g.At(v, "byteOffset"));
        };
        Value prim = g.At(doc, "meshes.0.primitives.0");
        ASSERT_TRUE(prim);
        const uint8_t* positions = view(Int(g.At(prim, "attributes.POSITION")));
        const uint8_t* normals = view(Int(g.At(prim, "attributes.NORMAL")));
        const uint8_t* indices = view(Int(g.At(prim, "indices")));
        // Vectors are packed as three floats, 12 bytes apart; memcpy reads them whatever the
        // alignment of base.
        auto vec = [](const uint8_t* base, int i) {
            glm::vec3 v;
            std::memcpy(&v, base + i * 12, 12);
            return v;
        };
        glm::vec3 center(0.5f, 1.0f, -1.0f);
        // Six faces of two triangles each; a triangle is three 16-bit indices, so triangle 2
        // starts at byte 12.
        for (int t = 0; t < 12; ++t) {
            uint16_t idx[3];
            std::memcpy(idx, indices + t * 6, 6);
            glm::vec3 a = vec(positions, idx[0]), b = vec(positions, idx[1]), c = vec(positions, idx[2]);
            // This cross product points to the side from which a, b, c run counter-clockwise,
            // which is the front in glTF.
            glm::vec3 wound = glm::normalize(glm::cross(b - a, c - a));
            glm::vec3 stored = vec(normals, idx[0]);
            EXPECT_GT(glm::dot(wound, stored), 0.99f) << "triangle " << t;
            // The check above would also pass if winding and normal both pointed inwards, so this
            // one compares with the direction from the centre. On the face at x = 0 the normal is
            // -1 and the offset 0 - 0.5, giving 0.5; without subtracting the centre it would be 0.
            EXPECT_GT(glm::dot(stored, (a + b + c) / 3.0f - center), 0.0f) << "triangle " << t;
        }
    });
}

TEST(BundleWriterTest, ImagesAreStoredWholeUnderTheirNames) {
    BundleWriter writer;
    // Lengths 7 and 5 aren't multiples of 4, so a byteLength that counted alignment padding would
    // show up as extra bytes.
    std::vector<uint8_t> us = {0x89, 'P', 'N', 'G', 1, 2, 3}, de = {0x89, 'P', 'N', 'G', 9};
    writer.AddImage("us", us);
    writer.AddImage("de", de);
    Gltf g = Load(writer);
    g.Read([&](JsonValue top) {
        Value doc = top;
        EXPECT_FALSE(g.At(doc, "nodes"));  // glTF allows no empty arrays
        for (int i = 0; i < 2; ++i) {
            Value image = g.At(doc, "images." + std::to_string(i));
            EXPECT_EQ(Text(g.At(image, "mimeType")), "image/png");
            Value v = g.At(doc, "bufferViews." + std::to_string(Int(g.At(image, "bufferView"))));
            auto first = g.bin.begin() + Int(g.At(v, "byteOffset"));
            std::vector<uint8_t> stored(first, first + Int(g.At(v, "byteLength")));
            EXPECT_EQ(stored, i == 0 ? us : de);
            EXPECT_EQ(Text(g.At(image, "name")), i == 0 ? "us" : "de");
        }
    });
}

TEST(BundleWriterTest, RefusesExtrasThatAreNotAJsonObject) {
    BundleWriter writer;
    int node = writer.AddNode("n");
    EXPECT_FALSE(writer.SetExtras(node, "[1,2]"));
    EXPECT_FALSE(writer.SetExtras(node, "{broken"));
    EXPECT_FALSE(writer.AddComponent(node, "FontAsset", "x", "\"text\""));
    // The same node still takes a component after the refusals, here without any fields of its
    // own.
    EXPECT_TRUE(writer.AddComponent(node, "FontAsset", "x"));
}

TEST(BundleWriterTest, ReadingChecksTheHeaderAndChunkLengths) {
    BundleWriter writer;
    writer.AddBox(writer.AddNode("box"), {1, 1, 1}, {0, 0.5f, 0}, "plain");
    const std::vector<uint8_t> good = writer.ToGlb();
    // The untouched bytes must read well, so that each refusal below comes from the one change
    // made.
    ASSERT_TRUE(sim::ReadGlbChunks(good));
    ASSERT_EQ(good.size() % 4, 0u);

    // Copies the good bytes and overwrites four of them in little-endian order: with(4, 1) writes
    // 1, 0, 0, 0 over the version.
    auto with = [&](size_t at, uint32_t value) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    const auto size = static_cast<uint32_t>(good.size());
    // The JSON chunk's length follows the 12-byte file header.
    const uint32_t jsonLength = good[12] | good[13] << 8 | good[14] << 16 | good[15] << 24;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // size + 4 and size are both multiples of 4, so those cases test the lengths themselves and
    // not alignment. A chunk of size bytes can't fit, as the headers before it already take up
    // part of the file.
    const Case cases[] = {
        {"magic", with(0, 0x12345678)},         {"version", with(4, 1)},
        {"total length", with(8, size + 4)},    {"chunk length not a multiple of 4", with(12, jsonLength + 1)},
        {"chunk past the end", with(12, size)}, {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
    };
    for (const auto& c : cases) EXPECT_FALSE(sim::ReadGlbChunks(c.bytes)) << c.what;
}

}  // namespace
