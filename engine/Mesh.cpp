/*
 * Implements boxes, material properties, a mesh's triangle runs and a renderer's own material
 * copies. Material keeps one map per value type, where setting replaces and reading an absent name
 * gives a default. RecalculateBounds computes the mesh's box and runs together and records the
 * sizes it saw, which triangleRuns compares before giving the runs out. MeshRenderer puts its own
 * copies into sharedMaterials itself, so whoever reads that list afterwards gets the copy.
 */
#include "engine/Mesh.h"

#include "engine/GameObject.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"

#include <algorithm>

namespace engine {

Bounds Bounds::FromMinMax(const glm::vec3& min, const glm::vec3& max) {
    // Min 2 and max 6 on an axis give centre 4 and half size 2.
    return Bounds{(min + max) * 0.5f, (max - min) * 0.5f};
}

// A default box is the point at the origin, not an empty one, so growing it keeps the origin
// inside. Start from a first point, as MeshRenderer::bounds does.
void Bounds::Encapsulate(const glm::vec3& point) {
    *this = FromMinMax(glm::min(min(), point), glm::max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    *this = FromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

Material::Material(std::string shaderName, std::string materialName)
    : name(std::move(materialName)), shader(std::move(shaderName)) {}

void Material::EnableKeyword(std::string_view keyword) {
    if (!IsKeywordEnabled(keyword)) shaderKeywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    // Erases every match, since the public list can be filled with duplicates directly.
    std::erase_if(shaderKeywords, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::ranges::find(shaderKeywords, keyword) != shaderKeywords.end();
}

std::shared_ptr<const Shader> Material::FindShader() const {
    return Shader::Find(shader);
}

bool Material::HasProperty(std::string_view property) const {
    // With a registered shader, a value set here under an undeclared name is still stored and
    // readable but reported as absent.
    if (auto known = FindShader()) return known->HasProperty(property);
    return floats_.contains(property) || colors_.contains(property) || textures_.contains(property) ||
           colorArrays_.contains(property) || matrices_.contains(property);
}

void Material::SetFloat(std::string_view property, float value) {
    floats_.insert_or_assign(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.f : it->second;
}

void Material::SetColor(std::string_view property, glm::vec4 value) {
    colors_.insert_or_assign(std::string(property), value);
}

glm::vec4 Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? glm::vec4(1.f) : it->second;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
    // A null texture is stored as an entry too, so with an unregistered shader HasProperty answers
    // true while GetTexture returns null.
    textures_.insert_or_assign(std::string(property), std::move(texture));
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetColorArray(std::string_view property, std::vector<glm::vec4> values) {
    colorArrays_.insert_or_assign(std::string(property), std::move(values));
}

const std::vector<glm::vec4>& Material::GetColorArray(std::string_view property) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<glm::vec4> none;
    auto it = colorArrays_.find(property);
    return it == colorArrays_.end() ? none : it->second;
}

void Material::SetMatrix(std::string_view property, const glm::mat4& value) {
    matrices_.insert_or_assign(std::string(property), value);
}

glm::mat4 Material::GetMatrix(std::string_view property) const {
    auto it = matrices_.find(property);
    return it == matrices_.end() ? glm::mat4(1.f) : it->second;
}

size_t Mesh::triangleCount() const {
    size_t n = 0;
    // Whole triangles only: 7 indices count as 2.
    for (auto& s : subMeshes) n += s.size() / 3;
    return n;
}

void Mesh::RecalculateBounds() {
    // The old runs and sizes go before the early return, so a mesh emptied of vertices keeps no
    // stale runs.
    runs_.clear();
    runsVertexCount_ = vertices.size();
    runsSubMeshSizes_.clear();
    if (vertices.empty()) {
        bounds_ = Bounds{};
        return;
    }
    glm::vec3 lo = vertices.front(), hi = vertices.front();
    for (auto& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
    // Runs of neighbouring triangles in index order, which a model's exporter keeps close together.
    constexpr uint32_t kRun = 32;
    const size_t count = vertices.size();
    for (size_t s = 0; s < subMeshes.size(); ++s) {
        const auto& indices = subMeshes[s];
        runsSubMeshSizes_.push_back(indices.size());
        const auto triangles = static_cast<uint32_t>(indices.size() / 3);
        for (uint32_t first = 0; first < triangles; first += kRun) {
            // The box starts turned inside out, min at the mesh's highest corner and max at its
            // lowest, so the first valid corner sets both. 70 triangles make runs of 32, 32 and 6.
            TriangleRun run{static_cast<uint32_t>(s), first, std::min(kRun, triangles - first), hi, lo};
            for (size_t i = size_t{first} * 3; i < (size_t{first} + run.count) * 3; ++i) {
                // An index past the vertices would read out of bounds.
                if (indices[i] >= count) continue;
                run.min = glm::min(run.min, vertices[indices[i]]);
                run.max = glm::max(run.max, vertices[indices[i]]);
            }
            runs_.push_back(run);
        }
    }
}

std::span<const Mesh::TriangleRun> Mesh::triangleRuns() const {
    // Only sizes are compared: vertices moved or indices rewritten in place go unnoticed until
    // RecalculateBounds is called again.
    bool current = runsVertexCount_ == vertices.size() && runsSubMeshSizes_.size() == subMeshes.size();
    for (size_t s = 0; current && s < subMeshes.size(); ++s) current = runsSubMeshSizes_[s] == subMeshes[s].size();
    if (!current) return {};
    return runs_;
}

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() const {
    static const std::shared_ptr<Material> none;
    return sharedMaterials.empty() ? none : sharedMaterials.front();
}

std::shared_ptr<Material> MeshRenderer::OwnCopy(size_t index) {
    if (index >= sharedMaterials.size() || !sharedMaterials[index]) return nullptr;
    if (ownMaterials_.size() < sharedMaterials.size()) ownMaterials_.resize(sharedMaterials.size());
    auto& current = sharedMaterials[index];
    // The weak pointer locks to null if no copy was made or it has died, and differs if another
    // material was put in the slot; either way a new copy is made. Otherwise the slot already
    // holds this renderer's copy.
    if (ownMaterials_[index].lock() != current) {
        auto copy = std::make_shared<Material>(*current);
        copy->name = current->name + " (Instance)";
        // A reference into sharedMaterials, so this replaces the shared material in the slot;
        // other renderers keep the original.
        current = copy;
        ownMaterials_[index] = copy;
    }
    return current;
}

std::shared_ptr<Material> MeshRenderer::material() {
    return OwnCopy(0);
}

std::vector<std::shared_ptr<Material>> MeshRenderer::materials() {
    std::vector<std::shared_ptr<Material>> out;
    // Empty slots give null entries, so positions still match the sub-meshes.
    for (size_t i = 0; i < sharedMaterials.size(); ++i) out.push_back(OwnCopy(i));
    return out;
}

std::optional<Bounds> MeshRenderer::bounds() const {
    auto* filter = gameObject().GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh) return std::nullopt;
    const Bounds& local = filter->sharedMesh->bounds();
    glm::mat4 m = transform().localToWorldMatrix();
    std::optional<Bounds> world;
    // All eight corners are needed, as rotation can make any of them the outermost: a box of half
    // size 1 turned 45 degrees about z reaches about 1.41 along x.
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks a side on one axis: 5 is binary 101, so +x, -y, +z.
        glm::vec3 corner = local.center + local.extents * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        glm::vec3 p = glm::vec3(m * glm::vec4(corner, 1.f));
        if (!world)
            world = Bounds{p, glm::vec3(0.f)};
        else
            world->Encapsulate(p);
    }
    return world;
}

}  // namespace engine
