#pragma once

// The text of a chat bubble: writes the message into the bubble's text element. Main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/Text.h"

#include <string>

namespace zelto {

class Chat : public engine::Behaviour {
    ENGINE_COMPONENT(Chat)

public:
    void Create(const std::string& message) {
        if (auto* text = GetComponent<ui::Text>()) text->SetText(message);
    }
    void SetTextColorToWhite() {
        if (auto* text = GetComponent<ui::Text>()) text->color = {1, 1, 1, text->color.a};
    }
};

}  // namespace zelto
