#pragma once

// Test component for the keyboard height: while its input field has the focus and the on-screen
// keyboard shows, it measures the keyboard through the activity's visible display frame, writes the
// number into the field and lifts the image to that height. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Image.h"
#include "ui/InputField.h"

namespace zelto {

class DynamicHeight : public engine::Behaviour {
    ENGINE_COMPONENT(DynamicHeight)

public:
    engine::Ref<ui::InputField> input;
    engine::Ref<ui::Image> image;
    bool focus = false;

    // Screen height less the visible display frame; 0 when the activity cannot be asked.
    static int KeyboardHeight();

    void Update() override;
};

}  // namespace zelto
