/*
 * Fills an alert with its message and buttons and links each button to the action of the same
 * position. Create stores the actions, then clones the template once per text; a click goes
 * through a fixed handler to Run, which looks the action up at that moment.
 */
#include "core/AlertBehaviour.h"

#include "engine/Instantiate.h"
#include "ui/Button.h"

namespace zelto {

void AlertBehaviour::Create(const std::string& message, const std::vector<std::string>& buttonTexts,
                            std::vector<std::function<void()>> buttonActions) {
    _buttonActions = std::move(buttonActions);
    if (_messageText) _messageText->SetText(message);
    if (!_buttonTemplate || !_buttonParent) return;
    static constexpr void (AlertBehaviour::*clicks[])() = {&AlertBehaviour::OnButtonOneClicked,
                                                           &AlertBehaviour::OnButtonTwoClicked,
                                                           &AlertBehaviour::OnButtonThreeClicked};
    engine::Ref<AlertBehaviour> self(this);
    // Texts past the third get no button, as there are only three click handlers.
    for (size_t i = 0; i < buttonTexts.size() && i < 3; ++i) {
        engine::GameObject& go = engine::Instantiate(*_buttonTemplate, _buttonParent.get());
        go.SetActive(true);
        if (auto* label = go.GetComponentInChildren<ui::Text>(true)) label->SetText(buttonTexts[i]);
        if (auto* button = go.GetComponent<ui::Button>())
            button->onClick.Bind(*this, [self, click = clicks[i]] {
                if (self) (self.get()->*click)();
            });
    }
}

void AlertBehaviour::Run(size_t index) {
    // A button without an action does nothing: with two actions, index 2 is out of range.
    if (index < _buttonActions.size() && _buttonActions[index]) _buttonActions[index]();
}

}  // namespace zelto
