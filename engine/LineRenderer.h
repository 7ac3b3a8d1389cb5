#pragma once

// A line drawn through a list of world points (the guide lines of room design): the points, a width and a
// colour. Pictures of the screen draw it (engine::RenderLines); nothing else reads it.

#include "engine/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class LineRenderer : public Behaviour {
    ENGINE_COMPONENT(LineRenderer)

public:
    float startWidth = 0.01f;
    float endWidth = 0.01f;
    glm::vec4 color{1.f};  // the line material's colour

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Growing keeps the points there are and adds points at the origin.
    void SetPositionCount(int count) { positions_.resize(count > 0 ? static_cast<size_t>(count) : 0, glm::vec3{0.f}); }
    void SetPosition(int index, const glm::vec3& p) {
        if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = p;
    }
    glm::vec3 GetPosition(int index) const {
        return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : glm::vec3{0.f};
    }

private:
    std::vector<glm::vec3> positions_;
};

}  // namespace engine
