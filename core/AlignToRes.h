#pragma once

// Places its item at a fixed fraction of the screen's width and height, every frame, so it keeps its
// place on any resolution. Main thread only.

#include "engine/Component.h"

namespace zelto {

class AlignToRes : public engine::Behaviour {
    ENGINE_COMPONENT(AlignToRes)

public:
    float percentageResX = 0, percentageResY = 0;
    int screenWidth = 0, screenHeight = 0;
    float offsetValueX = 0, offsetValueY = 0;

    void Update() override;
};

}  // namespace zelto
