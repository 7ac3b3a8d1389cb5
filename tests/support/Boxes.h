#pragma once

// A box mesh and colour conversion for the rendering tests.

#include "engine/Mesh.h"
#include "engine/Texture2D.h"

#include <glm/glm.hpp>

#include <memory>

namespace zelto::test {

// A closed box of `size` centred on its origin, its triangles facing out.
inline std::shared_ptr<engine::Mesh> BoxMesh(glm::vec3 size) {
    auto mesh = std::make_shared<engine::Mesh>();
    glm::vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) mesh->vertices.emplace_back(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    mesh->subMeshes.push_back(
        {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    mesh->RecalculateBounds();
    return mesh;
}

inline glm::vec4 ToColor(engine::Color32 c) {
    return glm::vec4(c.r, c.g, c.b, c.a) / 255.f;
}

}  // namespace zelto::test
