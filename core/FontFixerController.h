#pragma once

// Font fix-up settings held in the scene; nothing reads them at run time.

#include "engine/Component.h"
#include "ui/FontAsset.h"

#include <glm/glm.hpp>

#include <memory>

namespace zelto {

class FontFixerController : public engine::Behaviour {
    ENGINE_COMPONENT(FontFixerController)

public:
    std::shared_ptr<ui::FontAsset> _font;
    int _fontSize = 0;
    glm::vec4 _fontColor{0.f};  // fully transparent
    bool _onlyChangeAriel = true;
};

}  // namespace zelto
