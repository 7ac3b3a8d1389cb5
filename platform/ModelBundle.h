#pragma once

// A model bundle: a glTF 2.0 binary file (.glb) read with tinygltf. This first form lists what the
// start-up load needs of a bundle: its named pictures (the flags bundle holds one PNG per country) and the
// font assets that its nodes carry in their "extras" (a character-set bundle), read from the fixed list of
// known component types, never as code. A bundle never reads a file outside its own bytes: external URIs
// are refused. Reading runs on any thread; a bundle is used by one thread at a time.

#include "engine/Result.h"
#include "engine/Texture2D.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ModelBundle {
public:
    enum class AssetType { Image, FontAsset };

    struct Asset {
        std::string name;
        AssetType type = AssetType::Image;
    };

    static engine::Result<std::shared_ptr<ModelBundle>> LoadFromMemory(std::span<const uint8_t> glb);
    static engine::Result<std::shared_ptr<ModelBundle>> LoadFromFile(const std::filesystem::path& file);

    // Every named asset, in bundle order: the pictures, then the font assets of the nodes.
    const std::vector<Asset>& Assets() const { return assets_; }
    std::vector<std::string> GetAllAssetNames() const;
    std::optional<AssetType> TypeOf(std::string_view name) const;
    // The picture of that name, decoded; null when there is none, it is not a picture, or it was unloaded.
    std::shared_ptr<engine::Texture2D> LoadImage(std::string_view name) const;
    // Names of the font assets, in bundle order.
    std::vector<std::string> FontAssetNames() const;

    // Drops the bundle's data; pictures already taken from it stay with their holders.
    void Unload(bool unloadAllLoadedObjects);
    bool unloaded() const { return unloaded_; }

private:
    std::vector<Asset> assets_;
    std::map<std::string, std::vector<uint8_t>, std::less<>> imageBytes_;
    bool unloaded_ = false;
};

}  // namespace platform
