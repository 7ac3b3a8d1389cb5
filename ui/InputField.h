#pragma once

// A one-line text entry. Headless: its text and whether it holds the keyboard focus.

#include "ui/Selectable.h"

#include <string>

namespace ui {

class InputField : public Selectable {
    ENGINE_COMPONENT(InputField)

public:
    std::string text;
    bool isFocused = false;

    void ActivateInputField() { isFocused = true; }
    void DeactivateInputField() { isFocused = false; }
};

}  // namespace ui
