#pragma once

// A picture on a canvas. The headless toolkit draws nothing; the image's colour and touch catching are
// what the app reads and writes.

#include "engine/Texture2D.h"
#include "ui/Graphic.h"

#include <memory>

namespace ui {

class Image : public Graphic {
    ENGINE_COMPONENT(Image)

public:
    // How much of a filled image shows, 0..1.
    float fillAmount = 1;
    // The picture shown whole; none for a plain rectangle of the colour.
    std::shared_ptr<engine::Texture2D> sprite;
};

}  // namespace ui
