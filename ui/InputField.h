#pragma once

// A one-line text entry. Headless: its text and whether it holds the keyboard focus.

#include "engine/Event.h"
#include "ui/Selectable.h"

#include <string>

namespace ui {

class InputField : public Selectable {
    ENGINE_COMPONENT(InputField)

public:
    // The keyboard the field asks for.
    enum class ContentType { Standard, EmailAddress };

    std::string text;
    bool isFocused = false;
    ContentType contentType = ContentType::Standard;

    // Raised with the text when editing ends (the keyboard closes or the field loses focus).
    engine::Event<void(const std::string&)> onEndEdit;

    void ActivateInputField() { isFocused = true; }
    void DeactivateInputField() { isFocused = false; }
};

}  // namespace ui
