#pragma once

// The AR screen's two button families: the live buttons, shown while nothing is being placed, and the
// floating-state buttons, shown while a product floats. The sets move in and out together; the hub
// reaches them as ButtonScript and wraps most calls. Every operation skips empty entries. Scene
// component; main thread.

#include "core/App.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

#include <vector>

namespace zelto {

class AnimationAndSound;
class PressHandler;

class Buttons : public engine::Behaviour {
    ENGINE_COMPONENT(Buttons)

public:
    // Scene settings.
    std::vector<engine::Ref<engine::GameObject>> _floating;
    std::vector<engine::Ref<AnimationAndSound>> _nonFloating;
    std::vector<engine::Ref<engine::GameObject>> _hideOnRecord;
    std::vector<engine::Ref<engine::GameObject>> _vsList;
    engine::Ref<AnimationAndSound> _smartSuggestionButton;
    // The animation of each floating-state button, built when the component starts.
    std::vector<engine::Ref<AnimationAndSound>> _floatAnim;

    const std::vector<engine::Ref<engine::GameObject>>& Floating() const { return _floating; }
    const std::vector<engine::Ref<AnimationAndSound>>& NonFloating() const { return _nonFloating; }
    std::vector<engine::Ref<engine::GameObject>>& VSList() { return _vsList; }
    AnimationAndSound* SmartSuggestionButton() const { return _smartSuggestionButton.get(); }

    void Start() override;

    // Floating-state buttons in when `b`, out when not; live buttons the other way.
    void EnableFloatingStateButtons(bool b, bool reset);
    // Floating-state buttons in when `b`, out when not; live buttons untouched.
    void EnableOnlyFloatingButtons(bool b, bool reset);
    void EnableOnlyFloatingButtons(bool b) { EnableOnlyFloatingButtons(b, true); }
    // Live buttons OUT when `b` ("animate out"), in when not: the opposite sense of the floating flag.
    void EnableOnlyLiveButtons(bool b, bool reset);
    // Every floating-state and live button out at once.
    void HideAll();
    void ResetAll();
    // Activates the live buttons at these list positions.
    void ShowNF(const std::vector<int>& panels);
    void HideOnRecord();
    // A floating-state button, or else a live button, whose object is active is moving in or out.
    bool AreButtonsAnimating() const;
    // The first press handler of that group on the sets' object or below it, inactive ones included.
    PressHandler* GetButtonByPressHandler(BUTTONENUM functionality) const;
};

}  // namespace zelto
