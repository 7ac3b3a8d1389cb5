#pragma once

// A push button: a click on it while it is interactable raises onClick.

#include "engine/Event.h"
#include "ui/PointerEventData.h"
#include "ui/Selectable.h"

namespace ui {

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Button)

public:
    engine::Event<void()> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace ui
