#pragma once

// The width, depth and height labels of a size box. The box is scaled to the product's size in metres;
// each dimension has a canvas of 1000 units per metre holding its label, and every frame the holders
// move to the sides of the box that face the viewer (the main camera), so the labels never stand behind
// the box. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <glm/glm.hpp>

#include <array>
#include <string>

namespace zelto {

class SizesBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(SizesBehaviour)

public:
    engine::Ref<ui::RectTransform> _widthCanvas, _depthCanvas, _heightCanvas;
    engine::Ref<ui::RectTransform> _widthContainer, _depthContainer, _heightContainer;
    engine::Ref<ui::Text> _widthLabel, _depthLabel, _heightLabel;
    glm::vec3 _scale{1.f};  // x width, y height, z depth

    // `metric` and `imperial` in the order width, height, depth; only the metric texts are shown.
    void SetSizes(glm::vec3 scale, const std::array<std::string, 3>& metric,
                  const std::array<std::string, 3>& imperial);

    void Start() override;
    void Update() override;
};

}  // namespace zelto
