#pragma once

// Small per-element adjustments for screens with cut-outs (the layout registry's IsIphoneX switch):
// UIAlign fits an outer rectangle to the safe area, UIAlignExtraPadding widens and shifts an element.
// Both act once, when they start.

#include "engine/Component.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

namespace zelto {

class UIAlign : public engine::Behaviour {
    ENGINE_COMPONENT(UIAlign)

public:
    engine::Ref<ui::RectTransform> outterRect;
    glm::vec2 FactorScale{1, 1};

    void Start() override;
};

class UIAlignExtraPadding : public engine::Behaviour {
    ENGINE_COMPONENT(UIAlignExtraPadding)

public:
    float extraPaddingX = 0;
    float extraSizeX = 0;
    glm::vec2 extraPrefferedSizeX{0.f};

    void Start() override;
};

}  // namespace zelto
