#pragma once

// A rich-text label whose line height is given in pixels: when created it sets the line spacing that
// makes the font's line height come out at `_lineheightPx`. Main thread only.

#include "ui/Text.h"

namespace zelto {

class MyTextExtender : public ui::Text {
    ENGINE_COMPONENT(MyTextExtender)

public:
    float _lineheightPx = 0;

    void Awake() override;
};

}  // namespace zelto
