#pragma once

// One modal alert: a message and up to three buttons, each running the action of its position. A click
// does not close the alert; the actions call AlertController::RemoveAlert themselves.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace zelto {

class AlertBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(AlertBehaviour)

public:
    engine::Ref<ui::Text> _messageText;
    // Inactive, outside the button parent; its label is the first text below it.
    engine::Ref<engine::GameObject> _buttonTemplate;
    engine::Ref<engine::Transform> _buttonParent;
    std::vector<std::function<void()>> _buttonActions;

    void Create(const std::string& message, const std::vector<std::string>& buttonTexts,
                std::vector<std::function<void()>> buttonActions);
    void OnButtonOneClicked() { Run(0); }
    void OnButtonTwoClicked() { Run(1); }
    void OnButtonThreeClicked() { Run(2); }

private:
    void Run(size_t index);
};

}  // namespace zelto
