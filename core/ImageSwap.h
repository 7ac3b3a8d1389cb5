#pragma once

// A button with two looks: of the first two active images on the item and below it, the one that is the
// button's target graphic shows and the other is hidden; Swap() exchanges them. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Image.h"

#include <vector>

namespace zelto {

class ImageSwap : public engine::Behaviour {
    ENGINE_COMPONENT(ImageSwap)

public:
    void Awake() override;
    void Swap();

private:
    std::vector<engine::Ref<ui::Image>> images_;
};

}  // namespace zelto
