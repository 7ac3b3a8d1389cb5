#include "platform/ModelBundle.h"

#include <tiny_gltf.h>

#include <exception>
#include <fstream>
#include <limits>

namespace platform {
namespace {

using engine::ErrorKind;
using engine::MakeError;

// Pictures stay encoded until asked for: the bundle keeps the bytes, Texture2D decodes them.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                    int size, void*) {
    image->image.assign(bytes, bytes + size);
    image->width = -1;
    image->height = -1;
    return true;
}

// A bundle is its own bytes; a URI that points at a file is refused rather than followed.
tinygltf::FsCallbacks NoFiles() {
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

// {"components":[{"type":"FontAsset","name":"..."}]}
void CollectFontAssets(const tinygltf::Value& extras, std::vector<ModelBundle::Asset>& out) {
    if (!extras.IsObject() || !extras.Has("components")) return;
    const auto& components = extras.Get("components");
    if (!components.IsArray()) return;
    for (size_t i = 0; i < components.ArrayLen(); ++i) {
        const auto& c = components.Get(static_cast<int>(i));
        if (!c.IsObject() || !c.Has("type") || !c.Has("name")) continue;
        const auto& type = c.Get("type");
        const auto& name = c.Get("name");
        if (!type.IsString() || !name.IsString() || type.Get<std::string>() != "FontAsset") continue;
        out.push_back({name.Get<std::string>(), ModelBundle::AssetType::FontAsset});
    }
}

}  // namespace

engine::Result<std::shared_ptr<ModelBundle>> ModelBundle::LoadFromMemory(std::span<const uint8_t> glb) {
    if (glb.size() > std::numeric_limits<unsigned int>::max()) return MakeError(ErrorKind::Parse, "bundle too large");
    tinygltf::Model model;
    std::string err, warn;
    try {
        tinygltf::TinyGLTF loader;
        loader.SetFsCallbacks(NoFiles());
        loader.SetImageLoader(&KeepImageBytes, nullptr);
        if (!loader.LoadBinaryFromMemory(&model, &err, &warn, glb.data(), static_cast<unsigned int>(glb.size()))) {
            return MakeError(ErrorKind::Parse, "bundle: " + (err.empty() ? std::string("not a glTF binary") : err));
        }
    } catch (const std::exception& e) {
        return MakeError(ErrorKind::Parse, std::string("bundle: ") + e.what());
    }

    auto bundle = std::make_shared<ModelBundle>();
    for (auto& image : model.images) {
        if (image.name.empty()) continue;
        if (!bundle->imageBytes_.contains(image.name)) bundle->assets_.push_back({image.name, AssetType::Image});
        bundle->imageBytes_.emplace(image.name, std::move(image.image));
    }
    for (const auto& node : model.nodes) CollectFontAssets(node.extras, bundle->assets_);
    return bundle;
}

engine::Result<std::shared_ptr<ModelBundle>> ModelBundle::LoadFromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError(ErrorKind::Io, "bundle file could not be read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return MakeError(ErrorKind::Io, "bundle file could not be read");
    return LoadFromMemory(bytes);
}

std::vector<std::string> ModelBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& a : assets_) names.push_back(a.name);
    return names;
}

std::optional<ModelBundle::AssetType> ModelBundle::TypeOf(std::string_view name) const {
    for (const auto& a : assets_) {
        if (a.name == name) return a.type;
    }
    return std::nullopt;
}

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

void ModelBundle::Unload(bool unloadAllLoadedObjects) {
    (void)unloadAllLoadedObjects;  // pictures handed out are shared and stay with their holders either way
    imageBytes_.clear();
    assets_.clear();
    unloaded_ = true;
}

}  // namespace platform
