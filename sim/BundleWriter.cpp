/*
 * Builds a glTF 2.0 binary in two stages. The Add and Set calls fill plain lists of nodes,
 * materials and images that refer to each other by list index; nothing is removed, so an index
 * stays valid. ToGlb first lays box geometry and image bytes out in a BinLayout, which yields the
 * view and accessor numbers, then writes the JSON that quotes them, and Assemble joins the two.
 * Extras texts are checked when set and parsed again while the JSON is written. ReadGlbChunks goes
 * the other way and splits a file into its chunks.
 */
#include "sim/BundleWriter.h"

#include "platform/Json.h"
#include "platform/JsonCopy.h"

#include <array>
#include <string>
#include <charconv>
#include <cstring>
#include <fstream>

namespace sim {
namespace {

using engine::ErrorKind;
using engine::MakeError;
using platform::JsonValue;
using platform::JsonWriter;

// Codes fixed by the glTF format: the first two are accessor component types, the last two are
// buffer view targets for vertex data and for indices.
constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// Low byte first whatever the host's byte order, as the format demands: 0x46546C67 goes out as 67
// 6C 54 46, which reads "glTF".
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller makes sure that four bytes exist from `at`. Each byte is widened to 32 bits before
// its shift, so a high top byte never lands in the sign bit of an int.
uint32_t Get32(std::span<const uint8_t> in, size_t at) {
    return uint32_t{in[at]} | uint32_t{in[at + 1]} << 8 | uint32_t{in[at + 2]} << 16 | uint32_t{in[at + 3]} << 24;
}

// Writes the members of a JSON object's text into the object being written.
void CopyMembers(std::string_view objectText, JsonWriter& w) {
    // Empty text means that no extras were set. Otherwise the caller must have an object open in
    // `w`, since only keys and values are written here, without braces.
    if (objectText.empty()) return;
    (void)platform::ParseJson(objectText, [&](JsonValue root, platform::JsonReadError&) {
        root.ForEachMember([&](std::string_view key, JsonValue item) {
            w.Key(key);
            platform::CopyJson(item, w);
            return true;
        });
        return true;
    });
}

// Syntax errors come back as the parser's own error, while valid JSON of another type, such as
// [1], is Invalid. The setters call this before they store anything, which is why CopyMembers can
// ignore its parse result.
engine::Result<void> CheckObject(std::string_view text) {
    bool isObject = false;
    auto parsed = platform::ParseJson(text, [&](JsonValue root, platform::JsonReadError&) {
        isObject = root.type() == JsonValue::Type::Object;
        return true;
    });
    if (!parsed) return parsed.error();
    if (!isObject) return MakeError(ErrorKind::Invalid, "bundle extras: not a JSON object");
    return {};
}

// The double nearest the float's shortest text, so 0.8f is written as 0.8 and not as 0.800000011920929.
double Tidy(float f) {
    char text[32];
    // Without a precision argument to_chars gives the fewest digits that read back as the same
    // float. The text has no terminating zero, so its end is passed on to from_chars.
    auto end = std::to_chars(text, text + sizeof text, f).ptr;
    double d = f;
    std::from_chars(text, end, d);
    return d;
}

void Floats(JsonWriter& w, std::span<const float> values) {
    w.BeginArray();
    for (float f : values) w.Double(Tidy(f));
    w.EndArray();
}

// The BIN chunk and the views and accessors into it, laid out before any JSON is written.
struct BinLayout {
    // A byte range of the BIN chunk. A target of 0 means none and is left out of the JSON, as for
    // images.
    struct View {
        size_t offset, length;
        int target;
    };
    // How to read a view as typed elements. min and max count only when bounds is set, which ToGlb
    // does for positions because glTF requires them there.
    struct Accessor {
        int view, componentType;
        size_t count;
        std::string_view type;
        bool bounds = false;
        glm::vec3 min{0}, max{0};
    };
    // The first three are accessor indices, the last is an index into the materials.
    struct Primitive {
        int position, normal, indices, material;
    };

    std::vector<uint8_t> bytes;
    std::vector<View> views;
    std::vector<Accessor> accessors;

    // Starts each view on a multiple of 4, which suits both floats and 16-bit indices. The padding
    // belongs to no view: after a 5-byte image at offset 648 the next view starts at 656, and the
    // image's length stays 5. Returns the index by which accessors and images name the view.
    int AddView(const void* data, size_t size, int target) {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
        size_t offset = bytes.size();
        bytes.resize(offset + size);
        std::memcpy(bytes.data() + offset, data, size);
        views.push_back({offset, size, target});
        return static_cast<int>(views.size() - 1);
    }
    int AddAccessor(Accessor a) {
        accessors.push_back(a);
        return static_cast<int>(accessors.size() - 1);
    }
};

// 24 vertices (four per face, so each face has its own normal) and 36 indices, faces wound
// counter-clockwise seen from outside.
struct BoxMesh {
    std::array<float, 72> positions;
    std::array<float, 72> normals;
    std::array<uint16_t, 36> indices;
};

// Each face centre lies at n, and its corners are reached by adding or subtracting u and v in a
// cube from -1 to 1, which half then scales. For size (2, 4, 6) around the origin, half is (1, 2,
// 3) and the first corner of the +x face is (1, -2, -3).
BoxMesh MakeBox(glm::vec3 size, glm::vec3 center) {
    BoxMesh mesh{};
    glm::vec3 half = size * 0.5f;
    int vertex = 0, index = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 n(0), u(0), v(0);
            n[axis] = sign;
            // u x v must equal n: the next two axes in turn, swapped for the negative side.
            int a = (axis + 1) % 3, b = (axis + 2) % 3;
            if (sign < 0) std::swap(a, b);
            u[a] = 1, v[b] = 1;
            // Counter-clockwise in the u, v plane. Since u x v points along n, they are also
            // counter-clockwise seen from outside.
            const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            auto first = static_cast<uint16_t>(vertex);
            for (const auto& c : corners) {
                glm::vec3 p = center + (n + u * c.x + v * c.y) * half;
                for (int k = 0; k < 3; ++k) {
                    mesh.positions[vertex * 3 + k] = p[k];
                    mesh.normals[vertex * 3 + k] = n[k];
                }
                ++vertex;
            }
            // Two triangles share the diagonal from corner 0 to corner 2. The second face starts
            // at vertex 4 and so gets 4, 5, 6, 4, 6, 7.
            for (int k : {0, 1, 2, 0, 2, 3}) mesh.indices[index++] = static_cast<uint16_t>(first + k);
        }
    }
    return mesh;
}

// Chunks are padded to 4 bytes: the JSON with blanks, the BIN with zeros.
std::vector<uint8_t> Assemble(std::string json, std::vector<uint8_t> binChunk) {
    while (json.size() % 4 != 0) json.push_back(' ');
    while (binChunk.size() % 4 != 0) binChunk.push_back(0);

    std::vector<uint8_t> out;
    // The 12-byte file header, then 8 bytes of length and type before each chunk. It must be
    // computed after the padding, as the lengths written include it: 101 bytes of JSON become 104,
    // and with 648 bytes of BIN the total is 12 + 8 + 104 + 8 + 648 = 780. An empty BIN chunk is
    // left out altogether.
    size_t total = 12 + 8 + json.size() + (binChunk.empty() ? 0 : 8 + binChunk.size());
    out.reserve(total);
    Put32(out, BundleWriter::kMagic);
    Put32(out, BundleWriter::kVersion);
    Put32(out, static_cast<uint32_t>(total));
    Put32(out, static_cast<uint32_t>(json.size()));
    Put32(out, BundleWriter::kJsonChunk);
    out.insert(out.end(), json.begin(), json.end());
    if (!binChunk.empty()) {
        Put32(out, static_cast<uint32_t>(binChunk.size()));
        Put32(out, BundleWriter::kBinChunk);
        out.insert(out.end(), binChunk.begin(), binChunk.end());
    }
    return out;
}

}  // namespace

int BundleWriter::AddNode(std::string name, int parent) {
    int index = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    nodes_.back().name = std::move(name);
    // A parent must already exist, so links point from older to newer nodes and cannot form a
    // cycle. An index out of range, like the default -1, makes the node a root.
    if (parent >= 0 && parent < index) {
        nodes_.back().parent = parent;
        nodes_[parent].children.push_back(index);
    }
    return index;
}

void BundleWriter::SetTransform(int node, glm::vec3 translation, glm::quat rotation, glm::vec3 scale) {
    // A bad index throws std::out_of_range; a negative one does too, because it turns into a huge
    // unsigned value.
    auto& n = nodes_.at(node);
    n.translation = translation;
    n.rotation = rotation;
    n.scale = scale;
}

int BundleWriter::FindMaterial(std::string_view name) const {
    for (size_t i = 0; i < materials_.size(); ++i) {
        if (materials_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int BundleWriter::AddMaterial(std::string name, glm::vec4 baseColor, float metallic, float roughness) {
    int found = FindMaterial(name);
    if (found >= 0) {
        // Everything but the extras is replaced. They are copied from the old entry into the new
        // one before the assignment, so recolouring a material keeps its shader settings.
        materials_[found] = {std::move(name), baseColor, metallic, roughness, materials_[found].extras};
        return found;
    }
    materials_.push_back({std::move(name), baseColor, metallic, roughness, {}});
    return static_cast<int>(materials_.size() - 1);
}

void BundleWriter::AddBox(int node, glm::vec3 size, glm::vec3 center, std::string_view material) {
    // The box stores the material's index, not its name, so a later AddMaterial with the same name
    // also recolours boxes added earlier.
    int m = FindMaterial(material);
    if (m < 0) m = AddMaterial(std::string(material), glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
    nodes_.at(node).boxes.push_back({size, center, m});
}

void BundleWriter::AddImage(std::string name, std::vector<uint8_t> data, std::string mimeType) {
    images_.push_back({std::move(name), std::move(mimeType), std::move(data)});
}

engine::Result<void> BundleWriter::SetMaterialExtras(int material, std::string_view jsonObject) {
    // Checked first, so a rejected text leaves the extras set before in place. An accepted one
    // replaces them whole; the two are not merged.
    if (auto ok = CheckObject(jsonObject); !ok) return ok;
    materials_.at(static_cast<size_t>(material)).extras = std::string(jsonObject);
    return {};
}

engine::Result<void> BundleWriter::SetExtras(int node, std::string_view jsonObject) {
    if (auto ok = CheckObject(jsonObject); !ok) return ok;
    nodes_.at(node).extras = std::string(jsonObject);
    return {};
}

engine::Result<void> BundleWriter::AddComponent(int node, std::string type, std::string name, std::string_view more) {
    // Empty text is the default and stands for no further members, so it skips the check for an
    // object.
    if (!more.empty()) {
        if (auto ok = CheckObject(more); !ok) return ok;
    }
    nodes_.at(node).components.push_back({std::move(type), std::move(name), std::string(more)});
    return {};
}

// Writes one element of the "nodes" array. Transform parts equal to glTF's defaults (no shift, no
// turn, scale 1) are left out, as are empty children, since the format allows no empty arrays.
void BundleWriter::WriteNode(platform::JsonWriter& w, const Node& node, int mesh) {
    w.BeginObject();
    w.Key("name"), w.String(node.name);
    if (!node.children.empty()) {
        w.Key("children");
        w.BeginArray();
        for (int c : node.children) w.Int(c);
        w.EndArray();
    }
    if (node.translation != glm::vec3(0)) w.Key("translation"), Floats(w, {&node.translation.x, 3});
    if (node.rotation != glm::quat(1, 0, 0, 0)) {
        // glTF stores a quaternion as x, y, z, w, while the glm constructor used above takes w
        // first.
        const float xyzw[4] = {node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w};
        w.Key("rotation"), Floats(w, xyzw);
    }
    if (node.scale != glm::vec3(1)) w.Key("scale"), Floats(w, {&node.scale.x, 3});
    if (mesh >= 0) w.Key("mesh"), w.Int(mesh);
    // Both sources share one "extras" object: the node's own members come first, then the
    // components array.
    if (!node.extras.empty() || !node.components.empty()) {
        w.Key("extras");
        w.BeginObject();
        CopyMembers(node.extras, w);
        if (!node.components.empty()) {
            w.Key("components");
            w.BeginArray();
            for (const auto& c : node.components) {
                w.BeginObject();
                w.Key("type"), w.String(c.type);
                w.Key("name"), w.String(c.name);
                CopyMembers(c.more, w);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndObject();
    }
    w.EndObject();
}

std::vector<uint8_t> BundleWriter::ToGlb() const {
    BinLayout bin;
    // Indexed by node, with an empty list for a node without boxes. The accessor numbers are kept
    // here until the meshes are written.
    std::vector<std::vector<BinLayout::Primitive>> meshes(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
        for (const auto& box : nodes_[i].boxes) {
            BoxMesh mesh = MakeBox(box.size, box.center);
            int pv = bin.AddView(mesh.positions.data(), sizeof mesh.positions, kArrayBuffer);
            int nv = bin.AddView(mesh.normals.data(), sizeof mesh.normals, kArrayBuffer);
            int iv = bin.AddView(mesh.indices.data(), sizeof mesh.indices, kElementArrayBuffer);
            // The bounds repeat MakeBox's arithmetic, so they match the outermost corners it
            // produced.
            BinLayout::Accessor position{
                pv, kFloat, 24, "VEC3", true, box.center - box.size * 0.5f, box.center + box.size * 0.5f};
            // Braces evaluate from left to right, so the first box gets accessors 0, 1 and 2 for
            // positions, normals and indices, and the next one 3, 4 and 5.
            meshes[i].push_back({bin.AddAccessor(position), bin.AddAccessor({nv, kFloat, 24, "VEC3"}),
                                 bin.AddAccessor({iv, kUnsignedShort, 36, "SCALAR"}), box.material});
        }
    }
    std::vector<int> imageViews;
    // One view per image in the same order, so imageViews[i] belongs to images_[i] when the
    // "images" array is written.
    for (const auto& image : images_) imageViews.push_back(bin.AddView(image.data.data(), image.data.size(), 0));

    JsonWriter w;
    w.BeginObject();
    w.Key("asset");
    w.BeginObject();
    w.Key("version"), w.String("2.0");
    w.Key("generator"), w.String("Ruvo Zelto local back end");
    w.EndObject();

    // glTF allows no empty arrays, so a bundle of images alone has a scene without nodes.
    w.Key("scene"), w.Int(0);
    w.Key("scenes");
    w.BeginArray();
    w.BeginObject();
    if (!nodes_.empty()) {
        w.Key("nodes");
        w.BeginArray();
        for (size_t i = 0; i < nodes_.size(); ++i) {
            // Only roots are listed in the scene; the others are reached through their parents'
            // children.
            if (nodes_[i].parent < 0) w.Int(static_cast<int64_t>(i));
        }
        w.EndArray();
    }
    w.EndObject();
    w.EndArray();

    int meshIndex = 0;
    if (!nodes_.empty()) {
        w.Key("nodes");
        w.BeginArray();
        // Mesh numbers count only nodes with boxes: if nodes 0 and 2 have some and node 1 has
        // none, they get 0, -1 and 1. The loop over meshes below must skip the same nodes in the
        // same order, or nodes would show each other's shapes.
        for (const auto& node : nodes_) WriteNode(w, node, node.boxes.empty() ? -1 : meshIndex++);
        w.EndArray();
    }

    if (meshIndex > 0) {
        w.Key("meshes");
        w.BeginArray();
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (meshes[i].empty()) continue;
            w.BeginObject();
            w.Key("name"), w.String(nodes_[i].name);
            w.Key("primitives");
            w.BeginArray();
            for (const auto& p : meshes[i]) {
                w.BeginObject();
                w.Key("attributes");
                w.BeginObject();
                w.Key("POSITION"), w.Int(p.position);
                w.Key("NORMAL"), w.Int(p.normal);
                w.EndObject();
                w.Key("indices"), w.Int(p.indices);
                w.Key("material"), w.Int(p.material);
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
    }
    if (!materials_.empty()) {
        w.Key("materials");
        w.BeginArray();
        for (const auto& m : materials_) {
            w.BeginObject();
            w.Key("name"), w.String(m.name);
            w.Key("pbrMetallicRoughness");
            w.BeginObject();
            // Relies on the four colour components lying next to each other in memory, as the
            // three-component spans do for vectors.
            w.Key("baseColorFactor"), Floats(w, {&m.color.x, 4});
            w.Key("metallicFactor"), w.Double(Tidy(m.metallic));
            w.Key("roughnessFactor"), w.Double(Tidy(m.roughness));
            w.EndObject();
            if (!m.extras.empty()) {
                w.Key("extras");
                w.BeginObject();
                CopyMembers(m.extras, w);
                w.EndObject();
            }
            w.EndObject();
        }
        w.EndArray();
    }
    if (!images_.empty()) {
        w.Key("images");
        w.BeginArray();
        for (size_t i = 0; i < images_.size(); ++i) {
            w.BeginObject();
            w.Key("name"), w.String(images_[i].name);
            w.Key("mimeType"), w.String(images_[i].mimeType);
            w.Key("bufferView"), w.Int(imageViews[i]);
            w.EndObject();
        }
        w.EndArray();
    }
    if (!bin.accessors.empty()) {
        w.Key("accessors");
        w.BeginArray();
        for (const auto& a : bin.accessors) {
            w.BeginObject();
            w.Key("bufferView"), w.Int(a.view);
            w.Key("componentType"), w.Int(a.componentType);
            w.Key("count"), w.UInt(a.count);
            w.Key("type"), w.String(a.type);
            if (a.bounds) {
                w.Key("min"), Floats(w, {&a.min.x, 3});
                w.Key("max"), Floats(w, {&a.max.x, 3});
            }
            w.EndObject();
        }
        w.EndArray();
    }
    if (!bin.views.empty()) {
        w.Key("bufferViews");
        w.BeginArray();
        for (const auto& v : bin.views) {
            w.BeginObject();
            w.Key("buffer"), w.Int(0);
            w.Key("byteOffset"), w.UInt(v.offset);
            w.Key("byteLength"), w.UInt(v.length);
            if (v.target != 0) w.Key("target"), w.Int(v.target);
            w.EndObject();
        }
        w.EndArray();
        w.Key("buffers");
        w.BeginArray();
        w.BeginObject();
        // The size before Assemble pads the chunk. glTF lets the BIN chunk be up to 3 bytes longer
        // than the buffer it holds.
        w.Key("byteLength"), w.UInt(bin.bytes.size());
        w.EndObject();
        w.EndArray();
    }
    w.EndObject();

    return Assemble(w.Dump(), std::move(bin.bytes));
}

engine::Result<void> BundleWriter::Write(const std::filesystem::path& file) const {
    std::vector<uint8_t> bytes = ToGlb();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state in which write does nothing, so this one
    // check covers both steps.
    if (!out) return MakeError(ErrorKind::Io, "cannot write bundle " + file.string());
    return {};
}

engine::Result<GlbChunks> ReadGlbChunks(std::span<const uint8_t> file) {
    auto bad = [](std::string what) { return MakeError(ErrorKind::Parse, "glb: " + std::move(what)); };
    // 20 bytes are the 12-byte header and one chunk header, the least that the fixed reads below
    // need.
    if (file.size() < 20) return bad("shorter than its header");
    if (Get32(file, 0) != BundleWriter::kMagic) return bad("no glTF magic");
    if (Get32(file, 4) != BundleWriter::kVersion) return bad("not version 2");
    if (Get32(file, 8) != file.size()) return bad("length field differs from the file size");
    GlbChunks chunks;
    size_t at = 12;
    bool first = true;
    while (at < file.size()) {
        if (file.size() - at < 8) return bad("truncated chunk header");
        uint32_t length = Get32(file, at), type = Get32(file, at + 4);
        at += 8;
        if (length % 4 != 0) return bad("chunk length not a multiple of 4");
        // Compared with what is left rather than by adding to `at`, so a huge length cannot wrap
        // around. `at` never exceeds the file size, so the subtraction cannot either.
        if (length > file.size() - at) return bad("chunk runs past the end");
        auto body = file.subspan(at, length);
        if (first && type != BundleWriter::kJsonChunk) return bad("first chunk is not JSON");
        // Bodies keep their padding, so the JSON may end in blanks and the BIN in zeros. Chunks of
        // other types are stepped over, as glTF asks of readers.
        if (type == BundleWriter::kJsonChunk) {
            chunks.json.assign(body.begin(), body.end());
        } else if (type == BundleWriter::kBinChunk) {
            chunks.bin.assign(body.begin(), body.end());
        }
        first = false;
        at += length;
    }
    if (first) return bad("no JSON chunk");
    return chunks;
}

}  // namespace sim
