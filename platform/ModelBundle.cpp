/*
 * Loads a binary glTF bundle into plain data and builds scene objects from it on request.
 * LoadFromFile and LoadFromMemory parse with tinygltf, then ModelBundleReader::Read checks ranges
 * and the node tree before filling materials, meshes, nodes and models, in that order.
 * InstantiateModel later walks the stored nodes through Build, which creates the objects, attaches
 * meshes and runs component factories. Two tables are shared across bundles, each behind its own
 * mutex: component factories by type name, and weak references to meshes by content. Unload
 * empties the bundle, after which nothing more can be placed from it.
 */
#include "platform/ModelBundle.h"

#include "engine/GameObject.h"
#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "platform/Json.h"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <mutex>
#include <system_error>
#include <unordered_map>

namespace platform {
namespace {

using engine::ErrorKind;
using engine::MakeError;

// A root counts as depth 0, so a node may have 64 ancestors but not 65. CheckNodeTree,
// HasMeshBelow and Build share this bound; if they differed, a node accepted at load could be left
// out of a placement.
constexpr int kMaxDepth = 64;  // nodes nest no deeper; a bundle with deeper trees is refused

// Whether `length` bytes from `offset` lie inside a buffer of `size` bytes, without overflowing.
bool RangeInside(size_t offset, size_t length, size_t size) {
    // The first test keeps the subtraction from wrapping, and no sum is formed that could. With
    // size 100 and offset 90, a length of 10 passes (10 <= 10) and 11 fails; offset 101 fails
    // before the subtraction.
    return offset <= size && length <= size - offset;
}

// Pictures stay encoded until asked for: the bundle keeps the bytes, Texture2D decodes them. The reader
// hands over a picture's buffer view unchecked, so its range is checked here, against the model being
// read (`user`), before a byte of it is touched.
bool KeepImageBytes(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                    const unsigned char* bytes, int size, void* user) {
    // LoadFromMemory passes the address of the model being filled. The check relies on tinygltf
    // having parsed buffers and buffer views before it reaches the images.
    const auto* model = static_cast<const tinygltf::Model*>(user);
    // A negative view index means the picture came embedded in a URI, so there is no view to
    // check.
    if (image->bufferView >= 0) {
        bool inside = false;
        if (model && static_cast<size_t>(image->bufferView) < model->bufferViews.size()) {
            const auto& view = model->bufferViews[static_cast<size_t>(image->bufferView)];
            // The picture's length reaches this callback as an int, so a view longer than an int
            // can hold is refused too: its `size` could not be right. The buffer index is checked
            // before it is used to fetch the buffer's size.
            inside = view.buffer >= 0 && static_cast<size_t>(view.buffer) < model->buffers.size() &&
                     view.byteLength <= static_cast<size_t>(std::numeric_limits<int>::max()) &&
                     RangeInside(view.byteOffset, view.byteLength,
                                 model->buffers[static_cast<size_t>(view.buffer)].data.size());
        }
        if (!inside) {
            // Returning false makes the whole load fail, and this text ends up in the error that
            // LoadFromMemory returns.
            if (err) *err += "image " + std::to_string(index) + " lies outside its buffer";
            return false;
        }
    }
    // An empty picture with a null pointer is let through, since the copy below then spans
    // nothing.
    if (size < 0 || (size > 0 && !bytes)) {
        if (err) *err += "image " + std::to_string(index) + " has no readable bytes";
        return false;
    }
    image->image.assign(bytes, bytes + size);
    // The vector holds the encoded file, not pixels, so no width or height is known yet.
    image->width = -1;
    image->height = -1;
    return true;
}

// A bundle is its own bytes; a URI that points at a file is refused rather than followed.
tinygltf::FsCallbacks NoFiles() {
    // Every lookup answers "not there" and every read or write fails with a message, so parsing
    // depends on the given bytes alone. The callbacks capture nothing and need no user data.
    tinygltf::FsCallbacks fs{};
    fs.FileExists = [](const std::string&, void*) { return false; };
    fs.ExpandFilePath = [](const std::string& path, void*) { return path; };
    fs.ReadWholeFile = [](std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
        if (err) *err = "a bundle may not refer to outside files";
        return false;
    };
    fs.WriteWholeFile = [](std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
        if (err) *err = "bundles are not written";
        return false;
    };
    fs.user_data = nullptr;
    return fs;
}

// Copies a tinygltf value into JSON, recursing through arrays and objects. Integers and reals keep
// their kinds; whatever has no case here, such as binary data, becomes JSON null.
nlohmann::json ToJson(const tinygltf::Value& v) {
    switch (v.Type()) {
        case tinygltf::BOOL_TYPE:
            return v.Get<bool>();
        case tinygltf::INT_TYPE:
            return v.Get<int>();
        case tinygltf::REAL_TYPE:
            return v.Get<double>();
        case tinygltf::STRING_TYPE:
            return v.Get<std::string>();
        case tinygltf::ARRAY_TYPE: {
            auto out = nlohmann::json::array();
            for (size_t i = 0; i < v.ArrayLen(); ++i) out.push_back(ToJson(v.Get(static_cast<int>(i))));
            return out;
        }
        case tinygltf::OBJECT_TYPE: {
            auto out = nlohmann::json::object();
            for (const auto& key : v.Keys()) out[key] = ToJson(v.Get(key));
            return out;
        }
        default:
            return nullptr;
    }
}

// A value that isn't an object, a missing key and a value that isn't a string all give an empty
// string, so callers need only one test. The object test must come first, as the key lookup is
// meant for objects.
std::string StringOf(const tinygltf::Value& obj, const char* key) {
    if (!obj.IsObject() || !obj.Has(key)) return {};
    const auto& v = obj.Get(key);
    return v.IsString() ? v.Get<std::string>() : std::string();
}

// Takes integers as well as reals, so a setting written as 1 reads like 1.0. Anything else counts
// as 0 rather than failing the load.
float NumberOf(const tinygltf::Value& v) {
    return v.IsNumber() ? static_cast<float>(v.GetNumberAsDouble()) : 0.f;
}

// {"components":[{"type":"FontAsset","name":"..."}, ...]}
std::vector<ModelBundle::ComponentEntry> ComponentsOf(const tinygltf::Value& extras) {
    // Missing or oddly shaped extras give an empty list, not an error: a node without components
    // is an ordinary node.
    std::vector<ModelBundle::ComponentEntry> out;
    if (!extras.IsObject() || !extras.Has("components")) return out;
    const auto& components = extras.Get("components");
    if (!components.IsArray()) return out;
    for (size_t i = 0; i < components.ArrayLen(); ++i) {
        const auto& c = components.Get(static_cast<int>(i));
        std::string type = StringOf(c, "type");
        // Without a type no factory could be looked up, so the entry is dropped.
        if (type.empty()) continue;
        // The whole entry is kept as text, type and name included, so that each factory can parse
        // its own settings from it when a model is placed. Dumping throws on text that is not
        // valid UTF-8; LoadFromMemory turns that into a parse error.
        out.push_back({std::move(type), StringOf(c, "name"), ToJson(c).dump()});
    }
    return out;
}

// The bytes of one accessor's elements, checked against its buffer: a broken file gives false, never a
// read outside the buffer.
struct AccessorView {
    // Borrowed from the model's buffer: valid only while that tinygltf model lives and its buffers
    // are left alone.
    const unsigned char* data = nullptr;
    size_t count = 0;
    // Bytes from the start of one element to the start of the next: 12 for tightly packed float
    // triples, more when attributes are interleaved.
    size_t stride = 0;
    int componentType = 0;
    int components = 0;
};

// Resolves accessor, view and buffer by index, checking each before the next is fetched, and fills
// `out` only on success. Sparse accessors and those without a view are refused, since their values
// do not simply lie in a row. The component type is passed on unchecked: callers must test it
// before reading elements.
bool ViewOf(const tinygltf::Model& model, int index, int wantType, AccessorView& out) {
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) return false;
    const auto& a = model.accessors[static_cast<size_t>(index)];
    if (a.type != wantType || a.sparse.isSparse || a.bufferView < 0 ||
        static_cast<size_t>(a.bufferView) >= model.bufferViews.size())
        return false;
    const auto& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) return false;
    const auto& buffer = model.buffers[static_cast<size_t>(view.buffer)].data;
    int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (componentSize <= 0 || components <= 0) return false;
    size_t elementSize = static_cast<size_t>(componentSize) * static_cast<size_t>(components);
    // A stride of 0 in the file means the elements are tightly packed.
    size_t stride = view.byteStride ? view.byteStride : elementSize;
    if (stride < elementSize || !RangeInside(view.byteOffset, view.byteLength, buffer.size()) ||
        a.byteOffset > view.byteLength)
        return false;
    // One element must fit first, or the subtraction in the next check would wrap around.
    if (a.count > 0 && view.byteLength - a.byteOffset < elementSize) return false;
    // The last element needs room for itself but no padding after it, and dividing avoids a
    // product that could overflow. With 100 bytes, 12-byte elements and stride 16, (100 - 12) / 16
    // is 5, so 6 elements pass and 7 fail. A count of 0 passes both tests, and its data pointer
    // must then not be read.
    if (a.count > 0 && (a.count - 1) > (view.byteLength - a.byteOffset - elementSize) / stride) return false;
    out = {buffer.data() + view.byteOffset + a.byteOffset, a.count, stride, a.componentType, components};
    return true;
}

// Copies the bytes because a file offset need not be aligned for a float. The caller must have
// checked that the components are floats, that `i` is below the count and that `c` is below the
// components per element.
float FloatAt(const AccessorView& v, size_t i, int c) {
    float f;
    std::memcpy(&f, v.data + i * v.stride + static_cast<size_t>(c) * sizeof(float), sizeof f);
    return f;
}

// Widens 8-bit and 16-bit indices to 32 bits. The default branch reads four bytes whatever the
// type is, so callers must first rule out all but the three unsigned types, as ReadMesh does.
uint32_t IndexAt(const AccessorView& v, size_t i) {
    const unsigned char* p = v.data + i * v.stride;
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, sizeof s);
            return s;
        }
        default: {
            uint32_t u;
            std::memcpy(&u, p, sizeof u);
            return u;
        }
    }
}

// There are two routes: with a shader named in the extras, keywords, floats and colours come from
// there; without one, the material is "Standard" and takes its metallic and smoothness values from
// the glTF fields. Settings of the wrong shape are passed over, so a material never fails the load
// by itself.
std::shared_ptr<engine::Material> MaterialOf(const tinygltf::Material& m) {
    const auto& extras = m.extras;
    std::string shader = StringOf(extras, "shader");
    auto material = std::make_shared<engine::Material>(shader.empty() ? "Standard" : shader, m.name);
    // The base colour is the material's colour under any shader; the extras may set it again.
    const auto& pbr = m.pbrMetallicRoughness;
    // Starts as opaque white, so channels the file leaves out stay at 1.
    glm::vec4 colour(1.f);
    for (size_t i = 0; i < 4 && i < pbr.baseColorFactor.size(); ++i)
        colour[static_cast<int>(i)] = static_cast<float>(pbr.baseColorFactor[i]);
    material->SetColor("_Color", colour);
    if (!shader.empty()) {
        // The bundle names the shader and its settings itself.
        if (extras.Has("keywords") && extras.Get("keywords").IsArray()) {
            const auto& k = extras.Get("keywords");
            for (size_t i = 0; i < k.ArrayLen(); ++i)
                if (k.Get(static_cast<int>(i)).IsString())
                    material->EnableKeyword(k.Get(static_cast<int>(i)).Get<std::string>());
        }
        // A non-empty shader name proves the extras are an object, which is why keys can be looked
        // up here without testing that again.
        if (extras.Has("floats") && extras.Get("floats").IsObject()) {
            const auto& f = extras.Get("floats");
            for (const auto& key : f.Keys()) material->SetFloat(key, NumberOf(f.Get(key)));
        }
        if (extras.Has("colors") && extras.Get("colors").IsObject()) {
            const auto& c = extras.Get("colors");
            for (const auto& key : c.Keys()) {
                const auto& v = c.Get(key);
                // Three numbers are enough, with alpha then 1: [1, 0, 0] becomes opaque red.
                // Shorter arrays are skipped and leave the colour as it was.
                if (!v.IsArray() || v.ArrayLen() < 3) continue;
                glm::vec4 colour(NumberOf(v.Get(0)), NumberOf(v.Get(1)), NumberOf(v.Get(2)),
                                 v.ArrayLen() > 3 ? NumberOf(v.Get(3)) : 1.f);
                material->SetColor(key, colour);
            }
        }
        return material;
    }
    material->SetFloat("_Metallic", static_cast<float>(pbr.metallicFactor));
    // Glossiness is the inverse of roughness: a roughness of 0.25 gives 0.75.
    material->SetFloat("_Glossiness", 1.f - static_cast<float>(pbr.roughnessFactor));
    return material;
}

// Component factories by type name. `factories` may be touched only with `lock` held; the
// transparent comparison lets a string_view be looked up without making a string.
struct Registry {
    std::mutex lock;
    std::map<std::string, ModelBundle::ComponentFactory, std::less<>> factories;
};

// Created on first use and never freed, so it is still valid for code that runs while other
// statics are being destroyed. The built-in entry is in place before anyone gets the reference, so
// a later registration under the same name replaces it.
Registry& TheRegistry() {
    static Registry* registry = [] {
        auto* r = new Registry;
        r->factories["BoxCollider"] = [](engine::GameObject& go, const ModelBundle::ComponentEntry& entry) {
            // Parses without exceptions: bad text gives a discarded value that is no object, and
            // the collider keeps its default centre and size.
            auto j = nlohmann::json::parse(entry.json, nullptr, false);
            auto* box = go.AddComponent<engine::BoxCollider>();
            auto vec = [&](const char* key, glm::vec3& out) {
                // Only an array of exactly three entries counts, and within it an entry that is
                // not a number leaves that axis at its default.
                if (!j.is_object() || !j.contains(key) || !j[key].is_array() || j[key].size() != 3) return;
                for (int i = 0; i < 3; ++i)
                    if (j[key][static_cast<size_t>(i)].is_number())
                        out[i] = j[key][static_cast<size_t>(i)].get<float>();
            };
            vec("center", box->center);
            vec("size", box->size);
            return engine::Result<void>{};
        };
        return r;
    }();
    return *registry;
}

// Meshes read from bundles, by content. Placing a product again loads its bundle again; its meshes are
// then the ones already in memory, so every placement of a product draws one mesh (its memory held once,
// and a pick that meets copies standing in one place knows them for copies). Materials are not shared:
// the app changes them placement by placement.
class SharedMeshes {
public:
    // Returns the mesh already in memory with the same content, or records this one and returns
    // it. The result may be in use by other bundles, so it must not be altered afterwards: the
    // change would show in their placements, and the stored key would no longer match the content.
    std::shared_ptr<engine::Mesh> Intern(std::shared_ptr<engine::Mesh> mesh) {
        const uint64_t key = ContentHash(*mesh);
        std::lock_guard guard(lock_);
        // Several entries may share a key, since different meshes can hash alike. Expired ones met
        // on the way are erased, and `erase` supplies the iterator to go on from.
        auto [first, last] = meshes_.equal_range(key);
        for (auto it = first; it != last;) {
            auto known = it->second.lock();
            if (!known) {
                it = meshes_.erase(it);
                continue;
            }
            if (SameContent(*known, *mesh)) return known;
            ++it;
        }
        meshes_.emplace(key, mesh);
        // Meshes no placement holds any more are let go now and then, not looked for on every load.
        if (meshes_.size() >= 2 * sweptSize_) {
            // With the starting size of 64 the first sweep comes at 128 entries. If 100 survive,
            // the next comes at 200; if 10 survive, the floor of 64 puts it at 128 again. Doubling
            // keeps the cost per load small on average.
            std::erase_if(meshes_, [](const auto& entry) { return entry.second.expired(); });
            sweptSize_ = std::max<size_t>(64, meshes_.size());
        }
        return mesh;
    }

private:
    // A key to find candidates by, which the full comparison then confirms.
    static uint64_t ContentHash(const engine::Mesh& m) {
        // Each length goes in ahead of its data, so that where one array ends matters: index lists
        // {1,2},{3} and {1},{2,3} feed different bytes to the hash.
        auto mix = [](uint64_t h, const auto& values) {
            const size_t n = values.size();
            h = engine::Fnv1a(&n, sizeof n, h);
            return engine::Fnv1a(values.data(), n * sizeof(values[0]), h);
        };
        uint64_t h = mix(engine::kFnvOffset, m.name);
        h = mix(h, m.vertices);
        h = mix(h, m.normals);
        h = mix(h, m.uv);
        for (const auto& indices : m.subMeshes) h = mix(h, indices);
        return h;
    }
    // Bit for bit: a mesh that is merely close draws otherwise.
    template <class T>
    static bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
        // The empty test keeps null pointers away from memcmp. Comparing bytes means 0.0 and -0.0
        // count as different, and a NaN matches the same NaN.
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }
    // Covers the same fields as ContentHash, and the two must stay in step: a field hashed but not
    // compared, or left out of both, would let differing meshes be merged or equal ones be missed.
    // Materials are no part of this, as MeshData keeps its list apart from the mesh.
    static bool SameContent(const engine::Mesh& a, const engine::Mesh& b) {
        if (a.name != b.name || !SameBytes(a.vertices, b.vertices) || !SameBytes(a.normals, b.normals) ||
            !SameBytes(a.uv, b.uv) || a.subMeshes.size() != b.subMeshes.size())
            return false;
        for (size_t i = 0; i < a.subMeshes.size(); ++i)
            if (!SameBytes(a.subMeshes[i], b.subMeshes[i])) return false;
        return true;
    }

    std::mutex lock_;
    // Weak references, so the table never keeps a mesh alive: it goes when the last bundle or
    // placement holding it does.
    std::unordered_multimap<uint64_t, std::weak_ptr<engine::Mesh>> meshes_;
    // Entries left after the last sweep, never below 64; Intern sweeps when the table reaches
    // twice this.
    size_t sweptSize_ = 64;
};

// Never freed, like the registry, so loads and placements can use it at any time in the process.
SharedMeshes& TheSharedMeshes() {
    static auto* meshes = new SharedMeshes;
    return *meshes;
}

// Hands back a copy, so the lock is released before the factory runs. A factory may therefore
// register or look up types itself without locking the mutex twice.
std::optional<ModelBundle::ComponentFactory> FactoryFor(std::string_view type) {
    auto& r = TheRegistry();
    std::lock_guard guard(r.lock);
    auto it = r.factories.find(type);
    if (it == r.factories.end()) return std::nullopt;
    return it->second;
}

}  // namespace

// Turns tinygltf's model into the bundle's own plain data, so nothing of tinygltf outlives the load.
class ModelBundleReader {
public:
    // The order matters. The checks come first because the later steps index and walk on their
    // strength; meshes come before nodes, whose mesh index is tested against the list; nodes come
    // before models, because HasMeshBelow walks them. On an error the bundle is left half filled,
    // and LoadFromMemory drops it.
    static engine::Result<void> Read(tinygltf::Model& model, ModelBundle& bundle) {
        if (auto checked = CheckBufferViews(model); !checked) return checked.error();
        if (auto checked = CheckNodeTree(model); !checked) return checked.error();
        bundle.defaultMaterial_ = std::make_shared<engine::Material>("Standard", "Default");
        for (const auto& m : model.materials) bundle.materials_.push_back(MaterialOf(m));
        for (const auto& mesh : model.meshes) {
            auto read = ReadMesh(model, mesh);
            if (!read) return read.error();
            // Only the geometry is swapped for a shared copy. The material list stays with this
            // bundle, so two products can share a mesh and still look different.
            read->mesh = TheSharedMeshes().Intern(std::move(read->mesh));
            bundle.meshes_.push_back(std::move(read.value()));
        }
        for (const auto& n : model.nodes) {
            ModelBundle::Node node;
            node.name = n.name;
            if (n.matrix.size() == 16) return MakeError(ErrorKind::Parse, "bundle: node matrices are not supported");
            if (n.translation.size() == 3)
                node.translation = glm::vec3(n.translation[0], n.translation[1], n.translation[2]);
            // glTF stores a rotation as x, y, z, w, while this glm constructor takes w first,
            // hence element 3 in front: [0, 0, 0, 1] is no rotation. Normalising removes rounding
            // in the file, which would otherwise scale the object slightly.
            if (n.rotation.size() == 4)
                node.rotation =
                    glm::normalize(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                             static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
            if (n.scale.size() == 3) node.scale = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
            if (n.mesh >= 0 && static_cast<size_t>(n.mesh) < bundle.meshes_.size()) node.mesh = n.mesh;
            // Children outside the node list are dropped here, so HasMeshBelow and Build can index
            // the nodes without checking again.
            for (int c : n.children)
                if (c >= 0 && static_cast<size_t>(c) < model.nodes.size()) node.children.push_back(c);
            node.components = ComponentsOf(n.extras);
            bundle.nodes_.push_back(std::move(node));
        }
        // A root becomes a placeable model only if it has a name and a mesh somewhere in its tree.
        // Of two roots with the same name the first wins.
        for (int root : Roots(model)) {
            if (!bundle.HasMeshBelow(root)) continue;
            const auto& name = bundle.nodes_[static_cast<size_t>(root)].name;
            if (name.empty() || bundle.models_.contains(name)) continue;
            bundle.models_.emplace(name, root);
            bundle.assets_.push_back({name, ModelBundle::AssetType::Model});
        }
        return {};
    }

private:
    // Every buffer view lies inside its buffer, and every accessor on a view inside that view, whether or
    // not a mesh uses it: a bundle that points past its own bytes is broken as a whole.
    static engine::Result<void> CheckBufferViews(const tinygltf::Model& model) {
        for (size_t i = 0; i < model.bufferViews.size(); ++i) {
            const auto& view = model.bufferViews[i];
            if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size() ||
                !RangeInside(view.byteOffset, view.byteLength,
                             model.buffers[static_cast<size_t>(view.buffer)].data.size()))
                return MakeError(ErrorKind::Parse,
                                 "bundle: buffer view " + std::to_string(i) + " lies outside its buffer");
        }
        for (size_t i = 0; i < model.accessors.size(); ++i) {
            const auto& a = model.accessors[i];
            // An accessor with no view or no elements has no bytes in the file to check. ReadMesh
            // still refuses positions or indices whose accessor has no view.
            if (a.bufferView < 0 || a.count == 0) continue;
            AccessorView ignored;
            if (a.sparse.isSparse || !ViewOf(model, static_cast<int>(i), a.type, ignored))
                return MakeError(ErrorKind::Parse,
                                 "bundle: accessor " + std::to_string(i) + " lies outside its buffer view");
        }
        return {};
    }

    // The nodes form trees: no node is the child of two nodes (or twice of one), none is its own
    // ancestor, and none lies deeper than kMaxDepth. Anything else would make every walk below
    // exponential or endless.
    static engine::Result<void> CheckNodeTree(const tinygltf::Model& model) {
        const size_t count = model.nodes.size();
        // The parent of each node, or -1 for none. A second parent is refused while this is
        // filled, so the walk up from a node has a single path.
        std::vector<int> parent(count, -1);
        for (size_t i = 0; i < count; ++i) {
            for (int c : model.nodes[i].children) {
                if (c < 0 || static_cast<size_t>(c) >= count) continue;  // dropped when read
                if (static_cast<size_t>(c) == i)
                    return MakeError(ErrorKind::Parse, "bundle: node " + std::to_string(i) + " is its own child");
                if (parent[static_cast<size_t>(c)] != -1)
                    return MakeError(ErrorKind::Parse,
                                     "bundle: node " + std::to_string(c) + " is a child more than once");
                parent[static_cast<size_t>(c)] = static_cast<int>(i);
            }
        }
        for (size_t i = 0; i < count; ++i) {
            int depth = 0;
            // Climbs from each node to its root. For 0 -> 1 -> 0 the climb from node 0 reaches 1,
            // then 0 again, and is refused. The depth limit also ends every climb after at most 65
            // steps.
            for (int up = parent[i]; up != -1; up = parent[static_cast<size_t>(up)]) {
                if (static_cast<size_t>(up) == i)
                    return MakeError(ErrorKind::Parse, "bundle: node " + std::to_string(i) + " is its own ancestor");
                if (++depth > kMaxDepth)
                    return MakeError(ErrorKind::Parse, "bundle: nodes nest deeper than " + std::to_string(kMaxDepth));
            }
        }
        return {};
    }

    // Uses the default scene, or the first one when the default is unset or out of range. Only a
    // file with no scenes at all falls back to the nodes that are nobody's child.
    static std::vector<int> Roots(const tinygltf::Model& model) {
        std::vector<int> roots;
        if (!model.scenes.empty()) {
            size_t scene = model.defaultScene >= 0 && static_cast<size_t>(model.defaultScene) < model.scenes.size()
                               ? static_cast<size_t>(model.defaultScene)
                               : 0;
            for (int n : model.scenes[scene].nodes)
                if (n >= 0 && static_cast<size_t>(n) < model.nodes.size()) roots.push_back(n);
            return roots;
        }
        std::vector<bool> isChild(model.nodes.size(), false);
        for (const auto& n : model.nodes)
            for (int c : n.children)
                if (c >= 0 && static_cast<size_t>(c) < isChild.size()) isChild[static_cast<size_t>(c)] = true;
        for (size_t i = 0; i < isChild.size(); ++i)
            if (!isChild[i]) roots.push_back(static_cast<int>(i));
        return roots;
    }

    // Joins a mesh's triangle primitives into one vertex array with one submesh each. Other kinds
    // of primitive are skipped, while unreadable positions or indices fail the load.
    static engine::Result<ModelBundle::MeshData> ReadMesh(const tinygltf::Model& model, const tinygltf::Mesh& m) {
        ModelBundle::MeshData out;
        out.mesh = std::make_shared<engine::Mesh>();
        out.mesh->name = m.name;
        auto& mesh = *out.mesh;
        // Normals and texture coordinates run parallel to the vertices, so they are all or
        // nothing: one primitive without a matching set clears the flag, and the whole mesh goes
        // without.
        bool withNormals = true, withUv = true;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uv;
        for (const auto& p : m.primitives) {
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;
            auto pos = p.attributes.find("POSITION");
            AccessorView positions;
            if (pos == p.attributes.end() || !ViewOf(model, pos->second, TINYGLTF_TYPE_VEC3, positions) ||
                positions.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
                return MakeError(ErrorKind::Parse, "bundle: a primitive has no readable positions");
            // Indices in the file count from the primitive's own first vertex and are shifted by
            // this. If the first primitive has 4 vertices, index 2 of the second becomes 6.
            auto base = static_cast<uint32_t>(mesh.vertices.size());
            for (size_t i = 0; i < positions.count; ++i)
                mesh.vertices.emplace_back(FloatAt(positions, i, 0), FloatAt(positions, i, 1),
                                           FloatAt(positions, i, 2));

            AccessorView v;
            auto nrm = p.attributes.find("NORMAL");
            if (withNormals && nrm != p.attributes.end() && ViewOf(model, nrm->second, TINYGLTF_TYPE_VEC3, v) &&
                v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && v.count == positions.count) {
                for (size_t i = 0; i < v.count; ++i)
                    normals.emplace_back(FloatAt(v, i, 0), FloatAt(v, i, 1), FloatAt(v, i, 2));
            } else {
                withNormals = false;
            }
            auto tex = p.attributes.find("TEXCOORD_0");
            if (withUv && tex != p.attributes.end() && ViewOf(model, tex->second, TINYGLTF_TYPE_VEC2, v) &&
                v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && v.count == positions.count) {
                for (size_t i = 0; i < v.count; ++i) uv.emplace_back(FloatAt(v, i, 0), FloatAt(v, i, 1));
            } else {
                withUv = false;
            }

            std::vector<uint32_t> indices;
            if (p.indices >= 0) {
                if (!ViewOf(model, p.indices, TINYGLTF_TYPE_SCALAR, v) ||
                    (v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                     v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                     v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
                    return MakeError(ErrorKind::Parse, "bundle: a primitive has no readable indices");
                for (size_t i = 0; i < v.count; ++i) {
                    uint32_t index = IndexAt(v, i);
                    // Tested before the shift; afterwards a bad index could land on another
                    // primitive's vertex and go unnoticed.
                    if (index >= positions.count)
                        return MakeError(ErrorKind::Parse, "bundle: an index is out of range");
                    indices.push_back(base + index);
                }
            } else {
                // Without indices the vertices are taken in order, three to a triangle.
                for (size_t i = 0; i < positions.count; ++i) indices.push_back(base + static_cast<uint32_t>(i));
            }
            // Drops a trailing incomplete triangle: 8 indices become 6.
            indices.resize(indices.size() - indices.size() % 3);
            mesh.subMeshes.push_back(std::move(indices));
            // Pushed together with the submesh, so entry i of one belongs to entry i of the other.
            // A missing or invalid material is stored as -1, for which Build uses the default
            // material.
            out.materials.push_back(
                p.material >= 0 && static_cast<size_t>(p.material) < model.materials.size() ? p.material : -1);
        }
        if (withNormals) mesh.normals = std::move(normals);
        if (withUv) mesh.uv = std::move(uv);
        mesh.RecalculateBounds();
        return out;
    }
};

// Replaces an earlier factory of the same type. Factories are looked up when a model is placed, so
// registering must precede InstantiateModel, not the load.
void ModelBundle::RegisterComponentType(std::string type, ComponentFactory factory) {
    auto& r = TheRegistry();
    std::lock_guard guard(r.lock);
    r.factories[std::move(type)] = std::move(factory);
}

bool ModelBundle::IsKnownComponentType(std::string_view type) {
    return FactoryFor(type).has_value();
}

// Copies what it needs out of `glb`, so the caller may release those bytes once this returns.
// Failures come back as a Parse error with no bundle.
engine::Result<std::shared_ptr<ModelBundle>> ModelBundle::LoadFromMemory(std::span<const uint8_t> glb) {
    // The reader takes its length as an unsigned int, so a larger size would be cut short by the
    // cast below.
    if (glb.size() > std::numeric_limits<unsigned int>::max()) return MakeError(ErrorKind::Parse, "bundle too large");
    tinygltf::Model model;
    std::string err, warn;
    auto bundle = std::make_shared<ModelBundle>();
    // Turns exceptions from parsing, JSON conversion or allocation into an ordinary error, so none
    // of those types leaves the load.
    try {
        tinygltf::TinyGLTF loader;
        loader.SetFsCallbacks(NoFiles());
        loader.SetImageLoader(&KeepImageBytes, &model);
        if (!loader.LoadBinaryFromMemory(&model, &err, &warn, glb.data(), static_cast<unsigned int>(glb.size()))) {
            return MakeError(ErrorKind::Parse, "bundle: " + (err.empty() ? std::string("not a glTF binary") : err));
        }
        if (auto read = ModelBundleReader::Read(model, *bundle); !read) return read.error();
    } catch (const std::exception& e) {
        return MakeError(ErrorKind::Parse, std::string("bundle: ") + e.what());
    }

    for (auto& image : model.images) {
        // Pictures are fetched by name, so an unnamed one could not be asked for and its bytes are
        // let go with the model.
        if (image.name.empty()) continue;
        // Tested before the emplace, which leaves an existing entry alone: the first picture of a
        // name is kept and the name is listed once.
        if (!bundle->imageBytes_.contains(image.name)) bundle->assets_.push_back({image.name, AssetType::Image});
        bundle->imageBytes_.emplace(image.name, std::move(image.image));
    }
    // Font assets come from component entries and are listed last, after models and pictures.
    for (const auto& node : bundle->nodes_)
        for (const auto& c : node.components)
            if (c.type == "FontAsset" && !c.name.empty()) bundle->assets_.push_back({c.name, AssetType::FontAsset});
    return bundle;
}

// Reads the whole file into memory first. Failing to open or read it gives an Io error, while bad
// content gives the Parse error of LoadFromMemory.
engine::Result<std::shared_ptr<ModelBundle>> ModelBundle::LoadFromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError(ErrorKind::Io, "bundle file could not be read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return MakeError(ErrorKind::Io, "bundle file could not be read");
    return LoadFromMemory(bytes);
}

// In load order: models, pictures, font assets. A name can occur more than once, as different
// kinds may share it.
std::vector<std::string> ModelBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& a : assets_) names.push_back(a.name);
    return names;
}

// The first match wins, so a name shared by a model and a picture is reported as the model.
std::optional<ModelBundle::AssetType> ModelBundle::TypeOf(std::string_view name) const {
    for (const auto& a : assets_) {
        if (a.name == name) return a.type;
    }
    return std::nullopt;
}

// Decodes anew on each call and returns a separate texture, so callers that need it often should
// keep it. An unknown name and bytes that cannot be decoded both give null.
std::shared_ptr<engine::Texture2D> ModelBundle::LoadImage(std::string_view name) const {
    auto it = imageBytes_.find(name);
    if (it == imageBytes_.end()) return nullptr;
    auto texture = std::make_shared<engine::Texture2D>();
    if (!texture->LoadImage(it->second)) return nullptr;
    texture->name = std::string(name);
    return texture;
}

std::vector<std::string> ModelBundle::FontAssetNames() const {
    std::vector<std::string> names;
    for (const auto& a : assets_) {
        if (a.type == AssetType::FontAsset) names.push_back(a.name);
    }
    return names;
}

// The node itself counts, and the search stops at the first mesh found. The recursion is bounded
// by the depth, and `node` must be a valid index.
bool ModelBundle::HasMeshBelow(int node, int depth) const {
    if (depth > kMaxDepth) return false;
    const auto& n = nodes_[static_cast<size_t>(node)];
    if (n.mesh >= 0) return true;
    for (int c : n.children)
        if (HasMeshBelow(c, depth + 1)) return true;
    return false;
}

// Returns the root of the new objects, or null for an unknown name or after Unload.
engine::GameObject* ModelBundle::InstantiateModel(std::string_view name, engine::Scene& scene,
                                                  engine::Transform* parent) const {
    auto it = models_.find(name);
    if (unloaded_ || it == models_.end()) return nullptr;
    return Build(it->second, scene, parent);
}

// Placing twice from one bundle hands out the same material pointers; a separate load makes new
// ones.
engine::GameObject* ModelBundle::Build(int index, engine::Scene& scene, engine::Transform* parent) const {
    // Depth-first with an explicit stack, bounded, so a looping or very deep file cannot recurse away.
    struct Pending {
        int node;
        engine::Transform* parent;
        int depth;
    };
    engine::GameObject* root = nullptr;
    std::vector<Pending> stack{{index, parent, 0}};
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        const Node& n = nodes_[static_cast<size_t>(p.node)];
        // The first node taken from the stack is the model's root, so it hangs below the caller's
        // parent and is the object returned.
        auto& go = scene.CreateGameObject(n.name, p.parent);
        if (!root) root = &go;
        auto& t = go.transform();
        t.SetLocalPosition(n.translation);
        t.SetLocalRotation(n.rotation);
        t.SetLocalScale(n.scale);
        if (n.mesh >= 0) {
            const auto& data = meshes_[static_cast<size_t>(n.mesh)];
            go.AddComponent<engine::MeshFilter>()->sharedMesh = data.mesh;
            auto* renderer = go.AddComponent<engine::MeshRenderer>();
            // One material per submesh in the same order, with the default standing in where there
            // is none; skipping an entry would shift the later ones onto the wrong submesh.
            for (int m : data.materials) {
                if (m >= 0) {
                    renderer->sharedMaterials.push_back(materials_[static_cast<size_t>(m)]);
                } else {
                    renderer->sharedMaterials.push_back(defaultMaterial_);
                }
            }
        }
        for (const auto& entry : n.components) {
            if (entry.type == "FontAsset") continue;  // an asset of the bundle, not a component
            auto factory = FactoryFor(entry.type);
            // An unknown type or a failing factory only logs a warning, and the rest of the model
            // is still built.
            if (!factory) {
                engine::PlatformLog::Warning("bundle: unknown component type skipped: " + entry.type);
                continue;
            }
            if (auto made = (*factory)(go, entry); !made)
                engine::PlatformLog::Warning("bundle: component " + entry.type + " skipped: " + made.error().message);
        }
        if (p.depth >= kMaxDepth) continue;
        // Pushed in reverse because the stack gives back the last one first: children A, B are
        // pushed as B, A, so A and its whole subtree are built before B. The stored pointer needs
        // the parent's transform to stay at its address while more objects are created.
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.push_back({*c, &t, p.depth + 1});
    }
    return root;
}

// Clears names and node data together, so no index is left pointing into an emptied list. Later
// lookups find nothing and InstantiateModel returns null; there is no way back but a new load.
void ModelBundle::Unload(bool unloadAllLoadedObjects) {
    (void)unloadAllLoadedObjects;  // meshes, materials and pictures handed out are shared and stay with their holders
    imageBytes_.clear();
    assets_.clear();
    nodes_.clear();
    meshes_.clear();
    materials_.clear();
    models_.clear();
    unloaded_ = true;
}

// Both paths are made absolute and resolved, links and ".." included, as far as they exist, so the
// comparison sees real locations. An error while resolving counts as not inside.
bool ModelBundle::IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& candidate) {
    std::error_code ec;
    auto base = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    if (ec) return false;
    auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(candidate, ec), ec);
    if (ec) return false;
    auto rel = full.lexically_relative(base);
    if (rel.empty()) return false;
    // Compares whole path elements, not text: from /a/b, the path /a/b/c gives "c" and is inside,
    // /a/bc gives "../bc" and is not, and the folder itself gives "." and is not.
    auto first = *rel.begin();
    return first != ".." && first != "." && !rel.is_absolute();
}

}  // namespace platform
