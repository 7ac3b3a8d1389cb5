#pragma once

// A graphic that shows a texture as it is (a camera picture, a render target). Headless: which texture
// it shows is what the app writes and tests read.

#include "engine/Texture2D.h"
#include "ui/Graphic.h"

#include <memory>

namespace ui {

class RawImage : public Graphic {
    ENGINE_COMPONENT(RawImage)

public:
    std::shared_ptr<engine::Texture2D> texture;
};

}  // namespace ui
