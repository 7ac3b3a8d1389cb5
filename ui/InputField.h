#pragma once

// A one-line text entry. Headless: its text and whether it holds the keyboard focus. Typing goes through
// TypeText, which raises onValueChanged as a key on the keyboard would; setting `text` directly (as code
// does) raises nothing. Taking the focus raises onSelect, losing it onDeselect; Submit ends editing.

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

    engine::Event<void(const std::string&)> onValueChanged;
    // Raised with the text when editing ends (the keyboard closes or the field loses focus).
    engine::Event<void(const std::string&)> onEndEdit;
    engine::Event<void(const std::string&)> onSelect;
    engine::Event<void(const std::string&)> onDeselect;

    void ActivateInputField() {
        if (isFocused) return;
        isFocused = true;
        onSelect.Raise(text);
    }
    void DeactivateInputField() {
        if (!isFocused) return;
        isFocused = false;
        onDeselect.Raise(text);
    }
    // The user's edit: the new text, raised when it differs.
    void TypeText(const std::string& value) {
        if (value == text) return;
        text = value;
        onValueChanged.Raise(text);
    }
    // The keyboard's done key: editing ends and the keyboard closes.
    void Submit() {
        onEndEdit.Raise(text);
        DeactivateInputField();
    }
};

}  // namespace ui
