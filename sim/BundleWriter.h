#pragma once

// Writes model bundles as glTF 2.0 binary files (.glb: a JSON chunk and one BIN chunk) for the local back
// end: the flags bundle (one PNG image per country), the character-set bundles (font assets named on
// nodes) and the products' models (named nodes with box meshes in metres). App components on a node are
// named in the node's "extras" by type, {"components":[{"type":"FontAsset","name":"NotoSans-Bold"}]}, as
// the app's bundle loader reads them. Plain data: one thread at a time.

#include "engine/Result.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class JsonWriter;
}

namespace sim {

class BundleWriter {
public:
    static constexpr uint32_t kMagic = 0x46546C67;  // "glTF"
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
    static constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

    // A root node unless a parent is given. Returns the node's index.
    int AddNode(std::string name, int parent = -1);
    void SetTransform(int node, glm::vec3 translation, glm::quat rotation = glm::quat(1, 0, 0, 0),
                      glm::vec3 scale = glm::vec3(1));

    // A material by name; adding a name again changes its colour and returns the same index.
    int AddMaterial(std::string name, glm::vec4 baseColor, float metallic = 0.0f, float roughness = 0.8f);
    // The material's "extras": a shader of its own with keywords and properties, as
    // {"shader":"Custom/Fabric","keywords":["_NORMALMAP"],"floats":{"_Bump":1},"colors":{"_Tint":[1,0,0,1]}}.
    engine::Result<void> SetMaterialExtras(int material, std::string_view jsonObject);
    // An axis-aligned box of `size` metres around `center` (node space) in the named material, which is
    // made light grey when it was not added before. A node's boxes are the primitives of its one mesh.
    void AddBox(int node, glm::vec3 size, glm::vec3 center, std::string_view material);

    // A named image stored in the BIN chunk.
    void AddImage(std::string name, std::vector<uint8_t> data, std::string mimeType = "image/png");

    // Members of a JSON object put into the node's "extras"; an error when the text is not an object.
    engine::Result<void> SetExtras(int node, std::string_view jsonObject);
    // One entry of the node's "extras"."components": {"type": type, "name": name, ...members of `more`}.
    engine::Result<void> AddComponent(int node, std::string type, std::string name, std::string_view more = {});

    int nodeCount() const { return static_cast<int>(nodes_.size()); }

    std::vector<uint8_t> ToGlb() const;
    engine::Result<void> Write(const std::filesystem::path& file) const;

private:
    struct Box {
        glm::vec3 size;
        glm::vec3 center;
        int material = 0;
    };
    struct Component {
        std::string type;
        std::string name;
        std::string more;  // a JSON object's text, or empty
    };
    struct Node {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        glm::vec3 translation{0};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1};
        std::vector<Box> boxes;
        std::string extras;  // a JSON object's text, or empty
        std::vector<Component> components;
    };
    struct Material {
        std::string name;
        glm::vec4 color;
        float metallic;
        float roughness;
        std::string extras;  // a JSON object's text, or empty
    };
    struct Image {
        std::string name;
        std::string mimeType;
        std::vector<uint8_t> data;
    };

    int FindMaterial(std::string_view name) const;
    static void WriteNode(platform::JsonWriter& w, const Node& node, int mesh);  // mesh -1: none

    std::vector<Node> nodes_;
    std::vector<Material> materials_;
    std::vector<Image> images_;
};

// The two chunks of a .glb file, checked against the header: magic, version 2, total and chunk lengths.
struct GlbChunks {
    std::string json;
    std::vector<uint8_t> bin;  // empty when the file has no BIN chunk
};
engine::Result<GlbChunks> ReadGlbChunks(std::span<const uint8_t> file);

}  // namespace sim
