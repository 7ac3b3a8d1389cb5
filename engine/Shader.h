#pragma once

// Shaders by name, as the app's materials and render passes find them. A shader declares the properties
// its materials have (so `HasProperty` answers by the shader, not by what was set) and may carry a
// per-pixel program that the software rasteriser runs in place of its flat lit shading: for meshes once
// per triangle (the rasteriser shades flat), for full-target passes (`Graphics::Blit`) once per pixel.
// Global properties are read by every program whose material does not set the same name. Main thread.

#include "engine/Texture2D.h"

#include <glm/glm.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Material;

// What a per-pixel program sees of the thing it colours.
struct PixelInput {
    const Material* material = nullptr;  // may be null (a pass without a material)
    glm::vec2 uv{0.f};                   // 0..1 across a full-target pass, the mesh's uv (0 without) otherwise
    glm::vec3 normal{0.f};               // world-space face normal of a mesh triangle; 0 in a full-target pass
    glm::vec4 source{0.f};               // the pass's source texture at uv ("_MainTex"), 0 without a source
};

class Shader {
public:
    using Program = std::function<glm::vec4(const PixelInput&)>;

    Shader(std::string name, std::vector<std::string> properties = {}, Program program = nullptr);

    const std::string& name() const { return name_; }
    const std::vector<std::string>& properties() const { return properties_; }
    const Program& program() const { return program_; }
    bool HasProperty(std::string_view property) const;

    // A program's result is written as it is, alpha included, unless the shader blends (source over).
    bool blend = false;

    // The shaders this build knows; registering a name again replaces the shader under it.
    static void Register(std::shared_ptr<const Shader> shader);
    static void Unregister(std::string_view name);
    // The shader of that name, or null when none is known.
    static std::shared_ptr<const Shader> Find(std::string_view name);

    static int PropertyToID(std::string_view name);
    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalColor(std::string_view name, glm::vec4 value);
    static void SetGlobalColor(int id, glm::vec4 value);
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture2D> texture);
    static float GetGlobalFloat(std::string_view name);      // 0 when unset
    static glm::vec4 GetGlobalColor(std::string_view name);  // transparent black when unset
    static std::shared_ptr<Texture2D> GetGlobalTexture(std::string_view name);
    // Forgets every registered shader and global value (a fresh engine starts without them).
    static void ResetAll();

private:
    std::string name_;
    std::vector<std::string> properties_;
    Program program_;
};

}  // namespace engine
