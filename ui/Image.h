#pragma once

// A picture on a canvas. The headless toolkit draws nothing; the image's colour and touch catching are
// what the app reads and writes.

#include "ui/Graphic.h"

namespace ui {

class Image : public Graphic {
    ENGINE_COMPONENT(Image)

public:
    // How much of a filled image shows, 0..1.
    float fillAmount = 1;
};

}  // namespace ui
