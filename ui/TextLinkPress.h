#pragma once

// Put beside a rich-text label that carries links: a finger that goes down on the label raises the link
// under it (its number and id), or none when it lands beside every link, before the label's own press
// handler sees the click. Only labels that carry it take part, so the presses of other labels still
// reach their parents.

#include "engine/Component.h"
#include "engine/Event.h"
#include "ui/PointerEventData.h"
#include "ui/Text.h"

#include <optional>

namespace ui {

class TextLinkPress : public engine::Behaviour, public IPointerDownHandler {
    ENGINE_COMPONENT(TextLinkPress)

public:
    engine::Event<void(const std::optional<Text::Link>&)> onLinkPressed;

    void OnPointerDown(PointerEventData& eventData) override {
        auto* label = gameObject().GetComponent<Text>();
        std::optional<Text::Link> link = label ? label->FindIntersectingLink(eventData.position) : std::nullopt;
        onLinkPressed.Raise(link);
    }
};

}  // namespace ui
