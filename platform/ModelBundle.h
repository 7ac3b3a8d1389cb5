#pragma once

// A model bundle: a glTF 2.0 binary file (.glb) read with tinygltf. A bundle names its assets: the models
// (each root node of the default scene that carries a mesh somewhere below it), its pictures (the flags
// bundle holds one PNG per country) and the font assets that its nodes carry in their "extras" (a
// character-set bundle). A model is built on demand as a tree of scene objects with shared meshes and
// materials; the app components on its nodes come from node "extras"."components" and are made only from
// a fixed table of known types, never run as code. A bundle never reads a file outside its own bytes:
// external URIs are refused, and so are views, accessors and pictures that reach past their buffer and
// node graphs that are not plain trees of bounded depth. Reading runs on any thread; building a model
// runs on the main thread; a bundle is used by one thread at a time.

#include "engine/Mesh.h"
#include "engine/Result.h"
#include "engine/Texture2D.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Scene;
class Transform;
}  // namespace engine

namespace platform {

class ModelBundle {
public:
    enum class AssetType { Image, FontAsset, Model };

    struct Asset {
        std::string name;
        AssetType type = AssetType::Image;
    };

    // One entry of a node's "extras"."components": its type, name and the entry's whole JSON text.
    struct ComponentEntry {
        std::string type;
        std::string name;
        std::string json;
    };
    // Adds the component described by the entry to the object; an error skips it with a log line.
    using ComponentFactory = std::function<engine::Result<void>(engine::GameObject&, const ComponentEntry&)>;

    // The known component types. "BoxCollider" ({"center":[x,y,z],"size":[x,y,z]}) is known from the
    // start; the app adds its own once at start. Any thread.
    static void RegisterComponentType(std::string type, ComponentFactory factory);
    static bool IsKnownComponentType(std::string_view type);

    // The bundle's name: the file name of its address (set by the bundle cache).
    std::string name;

    static engine::Result<std::shared_ptr<ModelBundle>> LoadFromMemory(std::span<const uint8_t> glb);
    static engine::Result<std::shared_ptr<ModelBundle>> LoadFromFile(const std::filesystem::path& file);

    // Every named asset, in bundle order: the models, the pictures, then the font assets of the nodes.
    const std::vector<Asset>& Assets() const { return assets_; }
    std::vector<std::string> GetAllAssetNames() const;
    std::optional<AssetType> TypeOf(std::string_view name) const;
    // The picture of that name, decoded; null when there is none, it is not a picture, or it was unloaded.
    std::shared_ptr<engine::Texture2D> LoadImage(std::string_view name) const;
    // Names of the font assets, in bundle order.
    std::vector<std::string> FontAssetNames() const;
    // Builds the model of that name under `parent` (a root object without one); null when there is no
    // such model or the bundle was unloaded. Main thread.
    engine::GameObject* InstantiateModel(std::string_view name, engine::Scene& scene,
                                         engine::Transform* parent = nullptr) const;

    // Drops the bundle's data; pictures and models already taken from it stay with their holders.
    void Unload(bool unloadAllLoadedObjects);
    bool unloaded() const { return unloaded_; }

    // Whether `candidate` lies inside `folder` once both are made absolute and normal (no "..", no
    // symlink tricks through the path text). Used for bundle paths below the built-in resources.
    static bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& candidate);

private:
    struct Node {
        std::string name;
        glm::vec3 translation{0.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 scale{1.f};
        int mesh = -1;
        std::vector<int> children;
        std::vector<ComponentEntry> components;
    };
    struct MeshData {
        std::shared_ptr<engine::Mesh> mesh;
        std::vector<int> materials;  // one per sub-mesh; -1 for the default material
    };

    friend class ModelBundleReader;
    engine::GameObject* Build(int node, engine::Scene& scene, engine::Transform* parent) const;
    bool HasMeshBelow(int node, int depth = 0) const;

    std::vector<Asset> assets_;
    std::map<std::string, std::vector<uint8_t>, std::less<>> imageBytes_;
    std::vector<Node> nodes_;
    std::vector<MeshData> meshes_;
    std::vector<std::shared_ptr<engine::Material>> materials_;
    std::shared_ptr<engine::Material> defaultMaterial_;
    std::map<std::string, int, std::less<>> models_;  // model name -> root node
    bool unloaded_ = false;
};

}  // namespace platform
