#pragma once

// Meshes and materials, as model bundles bring them and the software rasteriser draws them. A mesh is
// plain data shared between the objects that show it; MeshFilter holds which mesh an object shows and
// MeshRenderer how (its materials, one per sub-mesh). Main thread.

#include "engine/Component.h"
#include "engine/Event.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An axis-aligned box by centre and half size.
struct Bounds {
    glm::vec3 center{0.f};
    glm::vec3 extents{0.f};

    glm::vec3 size() const { return extents * 2.f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    // Grows the box so that it holds the point (or the other box).
    void Encapsulate(const glm::vec3& point);
    void Encapsulate(const Bounds& other);
    static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max);
};

class Shader;
class Texture2D;

// A material by shader name, with its keywords and named properties; a material is shared by the
// renderers that use it, so changing one changes how all of them look. Copying a material copies its
// values (what a renderer's own `material()` does).
class Material {
public:
    std::string name;
    std::string shader;  // e.g. "Standard"
    std::vector<std::string> shaderKeywords;

    explicit Material(std::string shaderName = "Standard", std::string materialName = {});

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;

    // The registered shader of the material's shader name, or null.
    std::shared_ptr<const Shader> FindShader() const;

    // A registered shader's declared properties decide; a shader this build does not know (a bundle's
    // own) has the properties its materials were given.
    bool HasProperty(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;  // 0 when unset
    void SetColor(std::string_view property, glm::vec4 value);
    glm::vec4 GetColor(std::string_view property) const;  // opaque white when unset
    void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);
    std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
    void SetColorArray(std::string_view property, std::vector<glm::vec4> values);
    const std::vector<glm::vec4>& GetColorArray(std::string_view property) const;  // empty when unset
    void SetMatrix(std::string_view property, const glm::mat4& value);
    glm::mat4 GetMatrix(std::string_view property) const;  // identity when unset

    // The main colour ("_Color"), as most of the app's code reads and writes it.
    glm::vec4 color() const { return GetColor("_Color"); }
    void SetMainColor(glm::vec4 value) { SetColor("_Color", value); }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, glm::vec4, std::less<>> colors_;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
    std::map<std::string, std::vector<glm::vec4>, std::less<>> colorArrays_;
    std::map<std::string, glm::mat4, std::less<>> matrices_;
};

// Triangles in object space; each sub-mesh is one list of indices into the vertices, drawn with the
// renderer's material of the same index.
class Mesh {
public:
    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;  // empty, or one per vertex
    std::vector<glm::vec2> uv;       // empty, or one per vertex
    std::vector<std::vector<uint32_t>> subMeshes;

    int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
    size_t triangleCount() const;
    // The box of the vertices, recomputed by RecalculateBounds (empty box at the origin for no vertices).
    const Bounds& bounds() const { return bounds_; }
    // Recomputes the box, and the runs of triangles below.
    void RecalculateBounds();

    // A sub-mesh's triangles in runs of a few dozen, each with the box of its corners, as RecalculateBounds
    // last found them: a render of a few pixels passes over the runs whose box lies beside them.
    struct TriangleRun {
        uint32_t subMesh = 0;
        uint32_t first = 0, count = 0;  // in triangles
        glm::vec3 min{0.f}, max{0.f};   // corners out of the vertex range count for nothing
    };
    // The runs, in sub-mesh order; none once the vertex count or a sub-mesh's size has changed since.
    std::span<const TriangleRun> triangleRuns() const;

private:
    Bounds bounds_;
    std::vector<TriangleRun> runs_;
    size_t runsVertexCount_ = 0;
    std::vector<size_t> runsSubMeshSizes_;
};

class MeshFilter final : public Component {
    ENGINE_COMPONENT(MeshFilter)

public:
    std::shared_ptr<Mesh> sharedMesh;
};

class MeshRenderer final : public Behaviour {
    ENGINE_COMPONENT(MeshRenderer)

public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;

    const std::shared_ptr<Material>& sharedMaterial() const;  // the first, or null
    // The renderer's own copy of its first material, made on first access and kept while it stays the
    // first shared material; changing it changes this renderer only. Null without a material.
    std::shared_ptr<Material> material();
    // Own copies of every material, made as `material()` makes the first.
    std::vector<std::shared_ptr<Material>> materials();

    // Raised just before a camera render draws this renderer (the per-renderer will-render notification).
    Event<void(MeshRenderer&)> OnWillRenderObject;
    // The mesh's box moved into world space (the box around the transformed corners); none without a
    // mesh on the same object.
    std::optional<Bounds> bounds() const;

private:
    std::shared_ptr<Material> OwnCopy(size_t index);

    std::vector<std::weak_ptr<Material>> ownMaterials_;  // by index: the copy this renderer made
};

}  // namespace engine
