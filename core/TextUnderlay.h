#pragma once

// A soft shadow under a rich-text label: switches the underlay of the label's font material on with
// this component's colour, offsets, dilation and softness. The material is the font's, shared by every
// label of that font. Main thread only.

#include "engine/Component.h"

#include <glm/glm.hpp>

namespace zelto {

class TextUnderlay : public engine::Behaviour {
    ENGINE_COMPONENT(TextUnderlay)

public:
    bool IsOn = true;
    glm::vec4 _UnderlayColor{0, 0, 0, 0.5f};
    float _UnderlayOffsetX = 0, _UnderlayOffsetY = 0, _UnderlayDilate = 0, _UnderlaySoftness = 0;

    void Start() override;
    void DoOverride();
};

}  // namespace zelto
