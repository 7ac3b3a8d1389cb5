/*
 * Holds the process-wide tables behind shader lookup: shaders by name, property names with their
 * numeric ids, and global floats, colours and textures. All of them sit in one registry that is
 * built on first use, so start-up code in other files can already fill it. Setters overwrite, and
 * getters fall back to zero or null for a name that was not set. A reset registered at start-up
 * empties the shaders and values.
 */
#include "engine/Shader.h"

#include "engine/StaticResets.h"

#include <algorithm>

namespace engine {
namespace {

// names and ids are two directions of one mapping: ids.at(names[i]) is i. An entry must go into
// both and keep its place.
struct Registry {
    std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders;
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;  // by id
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, glm::vec4, std::less<>> colors;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures;
};

Registry& R() {
    static Registry registry;
    return registry;
}

// Gives an empty string for an id that was not handed out. The reference points into the names
// list, so don't keep it across a PropertyToID call, which may move the list.
const std::string& NameOf(int id) {
    static const std::string none;
    auto& names = R().names;
    return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)] : none;
}

}  // namespace

Shader::Shader(std::string name, std::vector<std::string> properties, Program program)
    : name_(std::move(name)), properties_(std::move(properties)), program_(std::move(program)) {}

bool Shader::HasProperty(std::string_view property) const {
    return std::ranges::find(properties_, property) != properties_.end();
}

void Shader::Register(std::shared_ptr<const Shader> shader) {
    if (!shader) return;
    // The key is copied from the shader's name while the pointer still holds the shader, since
    // std::move by itself moves nothing. Whoever holds a replaced shader keeps it alive.
    R().shaders.insert_or_assign(shader->name(), std::move(shader));
}

void Shader::Unregister(std::string_view name) {
    if (auto it = R().shaders.find(name); it != R().shaders.end()) R().shaders.erase(it);
}

std::shared_ptr<const Shader> Shader::Find(std::string_view name) {
    auto it = R().shaders.find(name);
    return it == R().shaders.end() ? nullptr : it->second;
}

// Ids count up from 0 in the order names are first seen: the first new name gets 0, the next 1,
// and a known name gets its old number back.
int Shader::PropertyToID(std::string_view name) {
    auto& r = R();
    if (auto it = r.ids.find(name); it != r.ids.end()) return it->second;
    int id = static_cast<int>(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), id);
    return id;
}

void Shader::SetGlobalFloat(std::string_view name, float value) {
    R().floats.insert_or_assign(std::string(name), value);
}

void Shader::SetGlobalColor(std::string_view name, glm::vec4 value) {
    // Set for every product a pick draws: a name already known is not copied again.
    auto& colors = R().colors;
    if (auto it = colors.find(name); it != colors.end())
        it->second = value;
    else
        colors.emplace(std::string(name), value);
}

void Shader::SetGlobalColor(int id, glm::vec4 value) {
    if (const std::string& name = NameOf(id); !name.empty()) SetGlobalColor(name, value);
}

// A null texture is stored like any other and reads back the same as an unset name.
void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
    R().textures.insert_or_assign(std::string(name), std::move(texture));
}

float Shader::GetGlobalFloat(std::string_view name) {
    auto it = R().floats.find(name);
    return it == R().floats.end() ? 0.f : it->second;
}

glm::vec4 Shader::GetGlobalColor(std::string_view name) {
    auto it = R().colors.find(name);
    return it == R().colors.end() ? glm::vec4(0.f) : it->second;
}

std::shared_ptr<Texture2D> Shader::GetGlobalTexture(std::string_view name) {
    auto it = R().textures.find(name);
    return it == R().textures.end() ? nullptr : it->second;
}

// The ids stay: callers may hold one from before the reset, and it must go on meaning the same
// name.
void Shader::ResetAll() {
    auto& r = R();
    r.shaders.clear();
    r.floats.clear();
    r.colors.clear();
    r.textures.clear();
}

// Shaders and their global values belong to the scene's project, not to a process.
[[maybe_unused]] const bool kStaticsReset = StaticResets::Add([] { Shader::ResetAll(); });

}  // namespace engine
