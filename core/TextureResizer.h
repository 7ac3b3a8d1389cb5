#pragma once

// Keeps a picture square and covering its canvas: whenever the canvas's width changes the item becomes
// a square as large as the canvas's longer side. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Canvas.h"

namespace zelto {

class TextureResizer : public engine::Behaviour {
    ENGINE_COMPONENT(TextureResizer)

public:
    engine::Ref<ui::Canvas> _c;
    float _width = -1, _height = -1;

    void Update() override;
};

}  // namespace zelto
