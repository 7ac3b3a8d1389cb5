#pragma once

// Lowers a drawer's upper edge on screens with a cut-out (the layout registry's iPhone-X flag) when
// the drawer is enabled. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

namespace zelto {

class ApplyDrawerHeightX : public engine::Behaviour {
    ENGINE_COMPONENT(ApplyDrawerHeightX)

public:
    glm::vec2 _iphoneXAnchorMax{1, 0.925f};
    engine::Ref<ui::RectTransform> rtransofrm;

    void OnEnable() override;
};

}  // namespace zelto
