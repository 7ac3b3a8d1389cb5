#pragma once

// First form of the visual-search main view: the main machine can switch to it by name.

#include "core/State.h"
#include "engine/Object.h"

namespace ui {
class Image;
}

namespace zelto {

class VisualSearchView : public State {
    ENGINE_COMPONENT(VisualSearchView)

public:
    // The icon of the button that enters this view.
    static inline engine::Ref<ui::Image> EnterVSViewButton;
};

}  // namespace zelto
